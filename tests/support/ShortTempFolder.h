// A fresh folder with a short path under /tmp, removed with the object. For paths a format caps
// (Worldox's 150-byte INI folder, the 250 characters of a trace-file switch), which a test sandbox
// deep in a clone could exceed.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace kavex::test {

class ShortTempFolder {
 public:
  ShortTempFolder() {
    std::string name = "/tmp/kavex-XXXXXX";
    if (::mkdtemp(name.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = name;
  }
  ~ShortTempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ShortTempFolder(const ShortTempFolder&) = delete;
  ShortTempFolder& operator=(const ShortTempFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace kavex::test
