// A fresh folder with a short path (under /tmp on Linux, the user's temp folder on Windows),
// removed with the object. For paths a format caps
// (Worldox's 150-byte INI folder, the 250 characters of a trace-file switch), which a test sandbox
// deep in a clone could exceed.
#pragma once

#include <filesystem>
#include <system_error>

namespace kavex::test {

// Makes a new folder of this user's alone; throws std::runtime_error when it cannot.
std::filesystem::path MakeShortTempFolder();

class ShortTempFolder {
 public:
  ShortTempFolder() : path_(MakeShortTempFolder()) {}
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
