// Export tables standing in for loaded libraries.
#include "platform/windows/system/FakeLibraryLoader.h"

#include <algorithm>
#include <cctype>

namespace kavex::platform::windows {
namespace {

// Letters are lower-cased and a trailing ".dll" is dropped only when a name precedes it.
// "WDAPI32.DLL" and "wdapi32" give the same key "wdapi32", while ".dll" alone stays ".dll".
std::string Key(std::string_view windowsName) {
  std::string key(windowsName);
  std::transform(key.begin(), key.end(), key.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (key.size() > 4 && key.ends_with(".dll")) key.resize(key.size() - 4);
  return key;
}

// All handles loaded under one key share that entry's Loaded counter. The constructor adds one and
// the destructor takes one away, so the counter follows the live handles.
class FakeLibrary final : public ILibrary {
 public:
  FakeLibrary(std::string name, FakeLibraryLoader::ExportTable exports, std::shared_ptr<int> loaded)
      : FName(std::move(name)), FExports(std::move(exports)), FLoaded(std::move(loaded)) {
    ++*FLoaded;
  }
  ~FakeLibrary() override { --*FLoaded; }
  FakeLibrary(const FakeLibrary&) = delete;
  FakeLibrary& operator=(const FakeLibrary&) = delete;

  // Export names are matched exactly, with case.
  void* GetProcAddress(std::string_view exportName) const override {
    const auto it = FExports.find(std::string(exportName));
    return it == FExports.end() ? nullptr : it->second;
  }
  // The name is returned as the caller wrote it, not as its key.
  std::filesystem::path FileName() const override { return FName; }

 private:
  std::string FName;
  FakeLibraryLoader::ExportTable FExports;
  std::shared_ptr<int> FLoaded;
};

}  // namespace

void FakeLibraryLoader::AddLibrary(std::string_view windowsName, ExportTable exports) {
  // operator[] keeps an existing entry, so adding a name again replaces only its exports and keeps
  // both counters. Libraries already loaded keep the table they copied.
  FLibraries[Key(windowsName)].Exports = std::move(exports);
}

std::unique_ptr<ILibrary> FakeLibraryLoader::LoadLibrary(std::string_view windowsName) {
  const auto it = FLibraries.find(Key(windowsName));
  if (it == FLibraries.end()) {
    throw LibraryLoadError("Cannot load library " + std::string(windowsName) + ": not found");
  }
  // Loads only grows. It counts successful loads, not live handles.
  ++it->second.Loads;
  return std::make_unique<FakeLibrary>(std::string(windowsName), it->second.Exports,
                                       it->second.Loaded);
}

const FakeLibraryLoader::Entry* FakeLibraryLoader::Find(std::string_view windowsName) const {
  const auto it = FLibraries.find(Key(windowsName));
  return it == FLibraries.end() ? nullptr : &it->second;
}

int FakeLibraryLoader::LoadedCount(std::string_view windowsName) const {
  const Entry* entry = Find(windowsName);
  // A name that was never added counts as 0.
  return entry == nullptr ? 0 : *entry->Loaded;
}

int FakeLibraryLoader::LoadCount(std::string_view windowsName) const {
  const Entry* entry = Find(windowsName);
  return entry == nullptr ? 0 : entry->Loads;
}

}  // namespace kavex::platform::windows
