// Loading a library by its Windows name through a search path, resolving exports, unloading.
#pragma once

#include <bit>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/windows/system/SystemError.h"

namespace kavex::platform::windows {

// A loaded library; destroying it unloads the library (FreeLibrary).
class ILibrary {
 public:
  virtual ~ILibrary() = default;
  // The export's address, or nullptr when the library has none of that name (GetProcAddress).
  virtual void* GetProcAddress(std::string_view exportName) const = 0;
  virtual std::filesystem::path FileName() const = 0;

  // The export as a function pointer of type F, or nullptr.
  template <typename F>
  F GetProc(std::string_view exportName) const {
    return std::bit_cast<F>(GetProcAddress(exportName));
  }
};

class ILibraryLoader {
 public:
  virtual ~ILibraryLoader() = default;
  // Loads a library by its Windows name ("WDAPI32.DLL"); throws LibraryLoadError when it cannot.
  virtual std::unique_ptr<ILibrary> LoadLibrary(std::string_view windowsName) = 0;
};

// $KAVEX_LIBRARY_PATH (separated by ':' on Linux, ';' on Windows; empty entries skipped, relative
// ones never searched), then the running program's folder.
std::vector<std::filesystem::path> DefaultLibrarySearchPath();

// The file a Windows library name stands for: a ".dll" extension (any case) is dropped, then
// "lib<base>.so" or "<base>.so" on Linux, "<base>.dll" on Windows, is looked for, without case, in
// each absolute folder in order. A
// name with a folder part is refused (LibraryLoadError): libraries come from the search path only.
std::optional<std::filesystem::path> FindLibraryFile(
    std::string_view windowsName, const std::vector<std::filesystem::path>& searchPath);

// The real loader (dlopen; LoadLibraryEx on Windows). Without a search path it reads the default
// one at each load.
class DynamicLibraryLoader final : public ILibraryLoader {
 public:
  DynamicLibraryLoader() = default;
  explicit DynamicLibraryLoader(std::vector<std::filesystem::path> searchPath);

  std::unique_ptr<ILibrary> LoadLibrary(std::string_view windowsName) override;

  // Loads exactly this file; throws LibraryLoadError with the loader's reason when it cannot, and
  // for a relative path or a file that is not trusted (CheckTrustedPath, the user's or the
  // system's).
  static std::unique_ptr<ILibrary> LoadFile(const std::filesystem::path& file);

 private:
  std::optional<std::vector<std::filesystem::path>> FSearchPath;
};

}  // namespace kavex::platform::windows
