// Libraries as shared objects opened with dlopen.
#include <dlfcn.h>

#include "platform/windows/system/LibraryFile.h"

namespace kavex::platform::windows {
namespace {

// Owns one dlopen handle and closes it once when destroyed, so addresses from GetProcAddress are
// only usable while this object lives. Copying is deleted so that no second dlclose can happen.
class DynamicLibrary final : public ILibrary {
 public:
  DynamicLibrary(void* handle, std::filesystem::path file)
      : FHandle(handle), FFile(std::move(file)) {}
  ~DynamicLibrary() override { dlclose(FHandle); }
  DynamicLibrary(const DynamicLibrary&) = delete;
  DynamicLibrary& operator=(const DynamicLibrary&) = delete;

  void* GetProcAddress(std::string_view exportName) const override {
    return dlsym(FHandle, std::string(exportName).c_str());
  }
  std::filesystem::path FileName() const override { return FFile; }

 private:
  void* FHandle;
  std::filesystem::path FFile;
};

}  // namespace

const char kLibraryPathSeparator = ':';

std::vector<std::string> LibraryFileCandidates(const std::string& base) {
  // For base "foo" this tries "libfoo.so" first, then "foo.so".
  return {"lib" + base + ".so", base + ".so"};
}

std::unique_ptr<ILibrary> OpenLibraryFile(const std::filesystem::path& file) {
  // RTLD_NOW binds every undefined symbol at open time, so a missing dependency fails here rather
  // than at the first call. RTLD_LOCAL keeps this library's symbols from resolving symbols in
  // libraries opened later.
  void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    // dlerror can return null, so the message falls back to "unknown error".
    const char* reason = dlerror();
    throw LibraryLoadError("Cannot load library " + file.string() + ": " +
                           (reason != nullptr ? reason : "unknown error"));
  }
  return std::make_unique<DynamicLibrary>(handle, file);
}

}  // namespace kavex::platform::windows
