// Resources read with the resource API from a module mapped as data: its code is never run, so a
// module of any kind can be looked into.
#include <windows.h>

#include <string>

#include "platform/windows/system/RawResources.h"
#include "platform/windows/win32/WideText.h"

namespace kavex::platform::windows {
namespace {

class DataModule {
 public:
  explicit DataModule(const std::filesystem::path& file)
      : FModule(::LoadLibraryExW(WidePath(file).c_str(), nullptr,
                                 LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE)),
        FError(FModule == nullptr ? ::GetLastError() : ERROR_SUCCESS) {}
  ~DataModule() {
    if (FModule != nullptr) ::FreeLibrary(FModule);
  }
  DataModule(const DataModule&) = delete;
  DataModule& operator=(const DataModule&) = delete;

  HMODULE Get() const { return FModule; }
  // Why it could not be mapped.
  ResourceLookup Failure() const {
    switch (FError) {
      case ERROR_FILE_NOT_FOUND:
      case ERROR_PATH_NOT_FOUND:
      case ERROR_ACCESS_DENIED:
      case ERROR_SHARING_VIOLATION:
        return ResourceLookup::NoFile;
      default:
        return ResourceLookup::NotAModule;
    }
  }

 private:
  HMODULE FModule;
  DWORD FError;
};

// RT_RCDATA and RT_STRING, in their wide form whatever UNICODE says.
const LPCWSTR kRawData = MAKEINTRESOURCEW(10);
const LPCWSTR kStrings = MAKEINTRESOURCEW(6);

bool IsReadableFile(const std::filesystem::path& file) {
  const DWORD attributes = ::GetFileAttributesW(WidePath(file).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// FindResourceW's failures: a module with no resources of the type, or none of the name.
ResourceLookup NotFound() {
  switch (::GetLastError()) {
    case ERROR_RESOURCE_DATA_NOT_FOUND:
    case ERROR_RESOURCE_TYPE_NOT_FOUND:
      return ResourceLookup::NoResourceSection;
    case ERROR_RESOURCE_NAME_NOT_FOUND:
    case ERROR_RESOURCE_LANG_NOT_FOUND:
      return ResourceLookup::NoSuchResource;
    default:
      return ResourceLookup::Damaged;
  }
}

}  // namespace

RawResource ReadRawResource(const std::filesystem::path& moduleFile, std::string_view name) {
  if (!IsReadableFile(moduleFile)) return {ResourceLookup::NoFile, {}};
  const DataModule module(moduleFile);
  if (module.Get() == nullptr) return {module.Failure(), {}};
  // A name starting with '#' would be read as a number.
  if (name.empty() || name.front() == '#') return {ResourceLookup::NoSuchResource, {}};
  const HRSRC found = ::FindResourceW(module.Get(), WideText(name).c_str(), kRawData);
  if (found == nullptr) return {NotFound(), {}};
  const DWORD size = ::SizeofResource(module.Get(), found);
  const HGLOBAL loaded = ::LoadResource(module.Get(), found);
  const void* bytes = loaded != nullptr ? ::LockResource(loaded) : nullptr;
  if (bytes == nullptr && size != 0) return {ResourceLookup::Damaged, {}};
  return {ResourceLookup::Found, std::string(static_cast<const char*>(bytes), size)};
}

RawResource ReadStringResource(const std::filesystem::path& moduleFile, unsigned id) {
  if (id > 0xFFFF) return {ResourceLookup::NoSuchResource, {}};
  if (!IsReadableFile(moduleFile)) return {ResourceLookup::NoFile, {}};
  const DataModule module(moduleFile);
  if (module.Get() == nullptr) return {module.Failure(), {}};
  // Strings are kept in blocks of 16; the block tells a module without strings from a missing one.
  if (::FindResourceW(module.Get(), MAKEINTRESOURCEW(id / 16 + 1), kStrings) == nullptr) {
    return {NotFound(), {}};
  }
  const wchar_t* text = nullptr;
  // With a length of 0, LoadStringW gives the text in place (not ended by a zero).
  const int length = ::LoadStringW(module.Get(), id, reinterpret_cast<LPWSTR>(&text), 0);
  if (length <= 0 || text == nullptr) return {ResourceLookup::NoSuchResource, {}};
  return {ResourceLookup::Found,
          Utf8Text(std::wstring_view(text, static_cast<std::size_t>(length)))};
}

}  // namespace kavex::platform::windows
