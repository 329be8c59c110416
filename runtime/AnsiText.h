// Conversion between the system's UTF-8 strings and "ANSI" text: bytes in Windows code page 1252.
#pragma once

#include <string>
#include <string_view>

namespace kavex {

// Characters that code page 1252 cannot hold (and ill-formed UTF-8 sequences) become '?'.
std::string Utf8ToAnsi(std::string_view utf8);

// Every byte converts; the five bytes 1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) become
// the C1 controls of the same value, as Windows converts them, so they survive a round trip.
std::string AnsiToUtf8(std::string_view ansi);

}  // namespace kavex
