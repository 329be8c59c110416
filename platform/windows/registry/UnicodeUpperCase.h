// The upper case of one character beyond ASCII, from the system's Unicode tables (chosen by the
// build: the C library's on Linux, Windows' own on Windows).
#pragma once

namespace kavex::platform::windows {

// A character without an upper case, or whose upper case is not a valid character, stays as it is.
char32_t UnicodeUpperCase(char32_t c);

}  // namespace kavex::platform::windows
