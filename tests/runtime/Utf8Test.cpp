// Strict decoding of one UTF-8 sequence, as text handed to Windows must be.
#include <gtest/gtest.h>

#include <string>

#include "runtime/Utf8.h"

namespace kavex {
namespace {

struct DecodeCase {
  std::string text;
  std::size_t length;  // 0: ill-formed
  char32_t cp;
};

TEST(Utf8, DecodesOnlyWellFormedSequences) {
  const DecodeCase cases[] = {
      {"A", 1, U'A'},
      {"\xC3\xA9x", 2, U'\u00E9'},
      {"\xE2\x82\xAC", 3, U'\u20AC'},
      {"\xEF\xBF\xBD", 3, U'\uFFFD'},  // the replacement character itself is text
      {"\xF0\x9F\x98\x80", 4, U'\U0001F600'},
      {"\xC0\x80", 0, 0},          // overlong
      {"\xED\xA0\x80", 0, 0},      // surrogate
      {"\xE2\x82", 0, 0},          // cut short
      {"\xF4\x90\x80\x80", 0, 0},  // above U+10FFFF
      {"\x80", 0, 0},              // continuation without a lead
  };
  for (const DecodeCase& c : cases) {
    char32_t cp = 0;
    EXPECT_EQ(DecodeUtf8(c.text, 0, cp), c.length) << c.text;
    if (c.length != 0) {
      EXPECT_EQ(cp, c.cp) << c.text;
    }
  }
  char32_t cp = 0;
  EXPECT_EQ(DecodeUtf8("ab\xC3\xA9", 2, cp), 2u);
  EXPECT_EQ(cp, U'\u00E9');
}

}  // namespace
}  // namespace kavex
