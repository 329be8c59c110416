// Reading and writing UTF-8 one code point at a time; ill-formed input reads as U+FFFD.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kavex {

inline constexpr char32_t kReplacementChar = 0xFFFD;

// Reads the code point at pos and advances pos past it. An ill-formed sequence yields U+FFFD and
// advances past its maximal well-formed prefix (at least one byte), as Unicode recommends.
// pos must be below text.size().
char32_t NextUtf8CodePoint(std::string_view text, std::size_t& pos);

// The well-formed sequence at pos only: its length in bytes with its code point in out, or 0 when
// the bytes there are ill-formed (overlong forms and surrogates included). pos must be below
// text.size().
std::size_t DecodeUtf8(std::string_view text, std::size_t pos, char32_t& out);

// Appends cp as UTF-8; surrogates and values above U+10FFFF are written as U+FFFD.
void AppendUtf8(std::string& out, char32_t cp);

}  // namespace kavex
