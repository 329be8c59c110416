// UTF-8 decoding after the Unicode table of well-formed byte sequences.
#include "runtime/Utf8.h"

namespace kavex {

namespace {

// Continuation bytes have the bit pattern 10xxxxxx.
bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

}  // namespace

char32_t NextUtf8CodePoint(std::string_view text, std::size_t& pos) {
  // pos moves past the lead even when the lead is invalid, so a byte that cannot start a sequence
  // consumes exactly one byte.
  const auto lead = static_cast<unsigned char>(text[pos++]);
  if (lead < 0x80) return lead;

  int trailing = 0;
  char32_t cp = 0;
  // Bounds of the first continuation byte exclude overlong forms, surrogates and values past
  // U+10FFFF.
  unsigned char low = 0x80, high = 0xBF;
  // Leads 0xC0 and 0xC1 could only give overlong two-byte forms, so the range starts at 0xC2.
  // Continuation bytes used as leads, and 0xF5 to 0xFF, reach the last branch.
  if (lead >= 0xC2 && lead <= 0xDF) {
    trailing = 1;
    cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    trailing = 2;
    cp = lead & 0x0F;
    // After 0xE0, a second byte below 0xA0 would encode a value under U+0800. After 0xED, one
    // above 0x9F would encode a surrogate.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    trailing = 3;
    cp = lead & 0x07;
    // After 0xF0, the second byte must be at least 0x90 to pass U+FFFF. After 0xF4, at most 0x8F
    // keeps the value at or below U+10FFFF.
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return kReplacementChar;
  }

  for (int i = 0; i < trailing; ++i) {
    // pos moves only past accepted bytes, so a broken sequence leaves pos on the offending byte
    // for the next call. For example, E2 82 41 reads as U+FFFD and then 'A'.
    if (pos >= text.size()) return kReplacementChar;
    const auto b = static_cast<unsigned char>(text[pos]);
    if (i == 0 ? (b < low || b > high) : !IsContinuation(b)) return kReplacementChar;
    cp = (cp << 6) | (b & 0x3F);
    ++pos;
  }
  return cp;
}

std::size_t DecodeUtf8(std::string_view text, std::size_t pos, char32_t& out) {
  std::size_t next = pos;
  const char32_t cp = NextUtf8CodePoint(text, next);
  // U+FFFD stands for an ill-formed sequence unless the text holds U+FFFD itself.
  if (cp == kReplacementChar && text.substr(pos, next - pos) != "\xEF\xBF\xBD") return 0;
  out = cp;
  return next - pos;
}

void AppendUtf8(std::string& out, char32_t cp) {
  // Invalid values are replaced before encoding, so the bytes appended always form well-formed
  // UTF-8.
  if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = kReplacementChar;
  // Each branch's limit is the largest value its length can carry: 7, 11, 16 and 21 bits. For
  // example, U+00E9 is written as C3 A9.
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace kavex
