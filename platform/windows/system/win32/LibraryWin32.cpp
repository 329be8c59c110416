// Libraries as DLLs opened with LoadLibraryExW; their own imports are looked for beside them.
#include <windows.h>

#include <system_error>

#include "platform/windows/system/LibraryFile.h"
#include "platform/windows/win32/WideText.h"
#include "runtime/Utf8Path.h"

namespace kavex::platform::windows {
namespace {

// Owns one loaded module handle and frees it when destroyed; copying is forbidden so FreeLibrary
// cannot run twice on it.
class Win32Library final : public ILibrary {
 public:
  Win32Library(HMODULE module, std::filesystem::path file)
      : FModule(module), FFile(std::move(file)) {}
  ~Win32Library() override { ::FreeLibrary(FModule); }
  Win32Library(const Win32Library&) = delete;
  Win32Library& operator=(const Win32Library&) = delete;

  // The export name is copied into a std::string to get the zero-ended text GetProcAddress needs;
  // an unknown name gives null.
  void* GetProcAddress(std::string_view exportName) const override {
    return reinterpret_cast<void*>(::GetProcAddress(FModule, std::string(exportName).c_str()));
  }
  std::filesystem::path FileName() const override { return FFile; }

 private:
  HMODULE FModule;
  std::filesystem::path FFile;
};

}  // namespace

const char kLibraryPathSeparator = ';';

// Only the base name plus .dll is tried.
std::vector<std::string> LibraryFileCandidates(const std::string& base) { return {base + ".dll"}; }

std::unique_ptr<ILibrary> OpenLibraryFile(const std::filesystem::path& file) {
  // With a path, LOAD_WITH_ALTERED_SEARCH_PATH makes the DLL's own imports be searched for in its
  // folder first.
  HMODULE module = ::LoadLibraryExW(WidePath(file).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (module == nullptr) {
    const int error = static_cast<int>(::GetLastError());
    throw LibraryLoadError("Cannot load library " + Utf8FromPath(file) + ": " +
                           std::system_category().message(error));
  }
  return std::make_unique<Win32Library>(module, file);
}

}  // namespace kavex::platform::windows
