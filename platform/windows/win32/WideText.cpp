// wchar_t is a UTF-16 unit on Windows, so the runtime's UTF-16 conversions serve.
#include "platform/windows/win32/WideText.h"

#include "runtime/Utf16.h"

namespace kavex::platform::windows {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "the Windows build has 16-bit wchar_t");

std::wstring WideText(std::string_view utf8) {
  const std::u16string units = Utf8ToUtf16(utf8);
  return std::wstring(units.begin(), units.end());
}

std::string Utf8Text(std::wstring_view wide) {
  return Utf16ToUtf8(std::u16string(wide.begin(), wide.end()));
}

std::wstring WidePath(const std::filesystem::path& path) { return path.wstring(); }

}  // namespace kavex::platform::windows
