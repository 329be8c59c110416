// Counting, cutting and converting UTF-8 text in UTF-16 code units, where Windows measures text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kavex {

// Ill-formed UTF-8 counts and converts as U+FFFD (one unit per ill-formed sequence); unpaired
// surrogates in UTF-16 input convert to U+FFFD.

// Number of UTF-16 code units the text takes.
std::size_t Utf16Length(std::string_view utf8);

// The longest leading part of the text that takes at most maxUnits UTF-16 units; a character
// needing a surrogate pair is never split, so the result may be one unit shorter.
std::string Utf16Left(std::string_view utf8, std::size_t maxUnits);

std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);

// The same as bytes in UTF-16LE (no byte-order mark, no terminator), as window messages carry text.
// A dangling last byte reads as U+FFFD.
std::string Utf8ToUtf16LE(std::string_view utf8);
std::string Utf16LEToUtf8(std::string_view bytes);

}  // namespace kavex
