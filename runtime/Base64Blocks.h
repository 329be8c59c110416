// What each system's base64 coder gives Base64.cpp: the block coding of one slice. The text is
// checked and the slices are cut in Base64.cpp, the same on every build.
#pragma once

#include <cstddef>

namespace kavex::base64_blocks {

// The system coders take 32-bit lengths, so long data goes through in slices of at most this
// many whole groups (3 bytes, 4 characters).
inline constexpr std::size_t kGroupsPerSlice = std::size_t{1} << 24;

// Writes the 4 * ((size + 2) / 3) characters of size bytes (at most 3 * kGroupsPerSlice), padded,
// at out; out has room for one more, as the coder may end the text with a zero.
void EncodeSlice(const char* bytes, std::size_t size, char* out);

// Decodes size characters of well-formed text (whole groups, at most 4 * kGroupsPerSlice, the
// last group ending in `padding` characters "="); out has room for size / 4 * 3 bytes, of which
// the first size / 4 * 3 - padding are the data. Raises EConvertError when the system refuses it.
void DecodeSlice(const char* text, std::size_t size, std::size_t padding, char* out);

}  // namespace kavex::base64_blocks
