// A library loader for tests: libraries are tables of exports registered by the test.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/windows/system/Library.h"

namespace kavex::platform::windows {

class FakeLibraryLoader final : public ILibraryLoader {
 public:
  using ExportTable = std::map<std::string, void*>;

  // Makes a library loadable under this Windows name (compared without case, ".dll" optional).
  void AddLibrary(std::string_view windowsName, ExportTable exports);

  std::unique_ptr<ILibrary> LoadLibrary(std::string_view windowsName) override;

  // How many libraries of this name are loaded now, and were ever loaded.
  int LoadedCount(std::string_view windowsName) const;
  int LoadCount(std::string_view windowsName) const;

 private:
  struct Entry {
    ExportTable Exports;
    std::shared_ptr<int> Loaded = std::make_shared<int>(0);
    int Loads = 0;
  };
  const Entry* Find(std::string_view windowsName) const;

  std::map<std::string, Entry> FLibraries;  // by the lower-case name without ".dll"
};

}  // namespace kavex::platform::windows
