// base64 on the system's block coder (Base64Blocks.h), with strict checking of the text first.
#include "runtime/Base64.h"

#include <algorithm>
#include <cstddef>

#include "runtime/Base64Blocks.h"
#include "runtime/Exceptions.h"

namespace kavex {

namespace {

// Only the standard alphabet passes: '-' and '_' of base64url and the padding '=' do not.
bool IsBase64Char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
         c == '/';
}

// Counts the padding of well-formed base64 text and raises EConvertError for anything else.
std::size_t CheckedPadding(std::string_view text) {
  if (text.size() % 4 != 0) {
    throw EConvertError("Invalid base64 text: its length " + std::to_string(text.size()) +
                        " is not a multiple of 4");
  }
  std::size_t padding = 0;
  // Padding is counted from the last two characters only, so "QQ==" gives 2 and checks "QQ". An
  // '=' anywhere earlier fails the character loop below.
  if (!text.empty() && text.back() == '=') padding = text[text.size() - 2] == '=' ? 2 : 1;
  for (std::size_t i = 0; i < text.size() - padding; ++i) {
    if (!IsBase64Char(text[i])) {
      throw EConvertError("Invalid base64 text: unexpected character at position " +
                          std::to_string(i));
    }
  }
  return padding;
}

// Each character is compared once against the original from-characters, so a replacement is never
// translated again.
std::string Translate(std::string_view text, char from1, char to1, char from2, char to2) {
  std::string out(text);
  for (char& c : out) {
    if (c == from1) {
      c = to1;
    } else if (c == from2) {
      c = to2;
    }
  }
  return out;
}

}  // namespace

std::string Base64Encode(std::string_view bytes) {
  // Each 3 bytes give 4 characters, a partial group rounded up: 5 bytes give 8 characters.
  std::string out(4 * ((bytes.size() + 2) / 3), '\0');
  // Slices are whole groups, so slice k's output starts at pos / 3 * 4.
  const std::size_t slice = 3 * base64_blocks::kGroupsPerSlice;
  for (std::size_t pos = 0; pos < bytes.size(); pos += slice) {
    // A coder's terminating zero lands on the next slice's start or on the string's terminator.
    base64_blocks::EncodeSlice(bytes.data() + pos, std::min(slice, bytes.size() - pos),
                               out.data() + pos / 3 * 4);
  }
  return out;
}

std::string Base64Decode(std::string_view text) {
  const std::size_t padding = CheckedPadding(text);
  // Room for the padding's bytes too: a coder may write them as zeros.
  std::string out(text.size() / 4 * 3, '\0');
  const std::size_t slice = 4 * base64_blocks::kGroupsPerSlice;
  // Slices are whole groups and CheckedPadding allows '=' only at the end, so only the last slice
  // can hold padding.
  for (std::size_t pos = 0; pos < text.size(); pos += slice) {
    const std::size_t len = std::min(slice, text.size() - pos);
    const bool last = pos + len == text.size();
    base64_blocks::DecodeSlice(text.data() + pos, len, last ? padding : 0,
                               out.data() + pos / 4 * 3);
  }
  // Drops the bytes decoded from the padding, for example 3 bytes of "QQ==" down to 1.
  out.resize(out.size() - padding);
  return out;
}

std::string Base64UrlEncode(std::string_view bytes) {
  std::string out = Translate(Base64Encode(bytes), '+', '-', '/', '_');
  // For empty input find_last_not_of gives npos, and npos + 1 wraps to 0, so the empty string
  // stays empty.
  out.erase(out.find_last_not_of('=') + 1);
  return out;
}

std::string Base64UrlDecode(std::string_view text) {
  // Checked before translating, because afterwards '+' and '/' would pass as valid.
  if (text.find_first_of("+/") != std::string_view::npos) {
    throw EConvertError("Invalid base64url text: it holds a character of standard base64");
  }
  std::string standard = Translate(text, '-', '+', '_', '/');
  if (standard.find('=') == std::string::npos) {
    if (standard.size() % 4 == 1) {
      throw EConvertError("Invalid base64url text: its length leaves a single character");
    }
    // Unpadded text is padded to whole groups: "QQ" becomes "QQ==". A length of 4n+1 was refused
    // above because one leftover character cannot hold a byte.
    standard.append((4 - standard.size() % 4) % 4, '=');
  }
  return Base64Decode(standard);
}

std::string Base64UrlToBase64(std::string_view text) {
  std::string out = Translate(text, '-', '+', '_', '/');
  if (out.size() % 4 == 2) {
    out += "==";
  } else if (out.size() % 4 == 3) {
    out += "=";
  }
  return out;
}

}  // namespace kavex
