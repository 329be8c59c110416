// The user's name from GetUserNameW, the logon domain from the environment Windows sets at logon.
#include <windows.h>

#include <optional>
#include <vector>

#include "platform/windows/system/UserNames.h"
#include "platform/windows/win32/WideText.h"

namespace kavex::platform::windows {
namespace {

// Returns nullopt only when the first call reports 0, so the variable is unset and the caller
// falls back. If the value changes between the two calls, the result is an empty string rather
// than nullopt, and that empty value still takes precedence.
std::optional<std::string> Environment(const wchar_t* name) {
  const DWORD needed = ::GetEnvironmentVariableW(name, nullptr, 0);
  if (needed == 0) return std::nullopt;
  std::vector<wchar_t> buffer(needed);
  const DWORD length = ::GetEnvironmentVariableW(name, buffer.data(), needed);
  if (length == 0 || length >= needed) return std::string();
  return Utf8Text(std::wstring_view(buffer.data(), length));
}

}  // namespace

std::string SystemUserNames::UserName() const {
  // A set KAVEX_USERNAME is used even when it is empty, and the system is then not asked.
  if (auto name = Environment(L"KAVEX_USERNAME")) return *name;
  DWORD size = 257;  // UNLEN + 1
  std::vector<wchar_t> buffer(size);
  if (!::GetUserNameW(buffer.data(), &size)) {
    // On ERROR_INSUFFICIENT_BUFFER the first call has stored the needed length, terminator
    // included, in size. The buffer is grown to it and the call is retried once.
    if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER) return {};
    buffer.resize(size);
    if (!::GetUserNameW(buffer.data(), &size)) return {};
  }
  // size counts the terminating zero.
  return Utf8Text(std::wstring_view(buffer.data(), size > 0 ? size - 1 : 0));
}

// Order of precedence: KAVEX_USERDOMAIN, then USERDOMAIN, then an empty string.
std::string SystemUserNames::LogonDomain() const {
  if (auto domain = Environment(L"KAVEX_USERDOMAIN")) return *domain;
  return Environment(L"USERDOMAIN").value_or("");
}

}  // namespace kavex::platform::windows
