// The temporary folder from GetTempPathW.
#include <vector>

#include "platform/windows/system/TempPath.h"
#include "platform/windows/win32/WideText.h"

// After our headers: the system's macro must not rename our function.
#include <windows.h>

#undef GetTempPath

namespace kavex::platform::windows {

std::string GetTempPath() {
  std::vector<wchar_t> buffer(MAX_PATH + 1);
  DWORD length = ::GetTempPathW(static_cast<DWORD>(buffer.size()), buffer.data());
  if (length > buffer.size()) {
    buffer.resize(length);
    length = ::GetTempPathW(static_cast<DWORD>(buffer.size()), buffer.data());
  }
  if (length == 0 || length > buffer.size()) return {};
  return Utf8Text(std::wstring_view(buffer.data(), length));
}

}  // namespace kavex::platform::windows
