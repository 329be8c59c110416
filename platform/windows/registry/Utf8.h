// UTF-8 decoding and encoding of single characters, shared by the name and string conversions.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kavex::platform::windows {

// Decodes the character starting at text[pos] into out; returns its length in bytes, or 0 when the
// bytes there are not valid UTF-8 (overlong forms and surrogates included).
size_t DecodeUtf8(std::string_view text, size_t pos, char32_t& out);

void AppendUtf8(std::string& out, char32_t c);

}  // namespace kavex::platform::windows
