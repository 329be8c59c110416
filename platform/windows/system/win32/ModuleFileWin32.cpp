// Module file names through GetModuleHandleExW and GetModuleFileNameW.
#include <windows.h>

#include <sstream>
#include <vector>

#include "platform/windows/system/ModuleFile.h"
#include "platform/windows/system/SystemError.h"
#include "platform/windows/win32/WideText.h"
#include "runtime/Utf8Path.h"

namespace kavex::platform::windows {
namespace {

std::filesystem::path FileOfModule(HMODULE module) {
  std::vector<wchar_t> buffer(MAX_PATH);
  while (true) {
    const DWORD length =
        ::GetModuleFileNameW(module, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) throw SystemError("Cannot find the module's file");
    // A full buffer means the name was cut off.
    if (length < buffer.size()) {
      return PathFromUtf8(Utf8Text(std::wstring_view(buffer.data(), length)));
    }
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace

std::filesystem::path ProgramFileName() { return FileOfModule(nullptr); }

std::filesystem::path ModuleFileName(const void* addressInModule) {
  HMODULE module = nullptr;
  // Wine answers a null address with the program's module; no module holds address 0.
  if (addressInModule == nullptr ||
      !::GetModuleHandleExW(
          GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
          static_cast<LPCWSTR>(addressInModule), &module)) {
    std::ostringstream text;
    text << "No loaded module holds the address " << addressInModule;
    throw SystemError(text.str());
  }
  return FileOfModule(module);
}

}  // namespace kavex::platform::windows
