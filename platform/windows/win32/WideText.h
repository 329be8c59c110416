// UTF-8 text and paths as the wide (UTF-16) strings of the Win32 API. Windows build only.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace kavex::platform::windows {

// Ill-formed UTF-8 and unpaired surrogates become U+FFFD.
std::wstring WideText(std::string_view utf8);
std::string Utf8Text(std::wstring_view wide);

// The path as the wide string the W functions take; make paths from UTF-8 text with PathFromUtf8.
std::wstring WidePath(const std::filesystem::path& path);

}  // namespace kavex::platform::windows
