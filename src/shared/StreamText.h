// The email-data encoding: a mail's message file as text of the base64 alphabet, four characters
// for every three bytes (the low six bits of each byte, then their three top pairs), no padding.
#pragma once

#include <string>
#include <string_view>

namespace kavex {

// 4 * ceil(n / 3) characters for n bytes; a short last group reads its missing bytes as 0.
// "abc" gives "hijV", "ab" "hiAF", "a" "hAAB"; empty gives empty.
std::string EncodeStreamText(std::string_view pBytes);

// The inverse, three bytes for every four characters. The fill bytes of a short last group cannot
// be told from data, so they come back as zero bytes: the result has 3 * (n / 4) bytes. A length
// that is not a multiple of 4, or a character outside the alphabet, raises EConvertError.
std::string DecodeStreamText(std::string_view pText);

}  // namespace kavex
