// UTF-16 unit counting, cutting and conversion over UTF-8 text, with ill-formed input.
#include <gtest/gtest.h>

#include "runtime/Utf16.h"

namespace kavex {
namespace {

// The UTF-8 bytes that the conversions below emit for each ill-formed piece or unpaired surrogate.
const std::string kFFFD = "\xEF\xBF\xBD";

// Utf16Length and Utf8ToUtf16 must agree on every case. A character outside the BMP counts as two
// units, and a truncated sequence counts as one replacement. An encoded surrogate, an overlong
// form or a value above the top code point counts as one replacement per byte.
TEST(Utf16, CountsUnits) {
  struct Case {
    const char* name;
    std::string text;
    std::size_t units;
  };
  const Case cases[] = {
      {"empty", "", 0},
      {"ASCII", "abc", 3},
      {"two-byte character", "\xC3\xA9", 1},
      {"euro sign", "\xE2\x82\xAC", 1},
      {"character outside the BMP is a pair", "\xF0\x9F\x98\x80", 2},
      {"mixed",
       "a\xF0\x9F\x98\x80"
       "b",
       4},
      {"stray byte", "\xFF", 1},
      {"truncated three-byte sequence is one replacement", "\xE2\x82", 1},
      {"truncated four-byte sequence is one replacement", "\xF0\x9F\x98", 1},
      {"encoded surrogate is three replacements", "\xED\xA0\x80", 3},
      {"overlong form is two replacements", "\xC0\xAF", 2},
      {"above U+10FFFF", "\xF4\x90\x80\x80", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Utf16Length(c.text), c.units);
    EXPECT_EQ(Utf8ToUtf16(c.text).size(), c.units);
  }
}

// Utf16Left keeps at most maxUnits, but it drops a whole pair rather than halving it: with a limit
// of 2, "a" plus a pair gives only "a", and 199 'x' plus a pair at a limit of 200 loses the pair.
TEST(Utf16, CutsWithoutSplittingASurrogatePair) {
  const std::string smile = "\xF0\x9F\x98\x80";
  struct Case {
    const char* name;
    std::string text;
    std::size_t maxUnits;
    std::string expected;
  };
  const Case cases[] = {
      {"nothing", "a" + smile + "b", 0, ""},
      {"before the pair", "a" + smile + "b", 1, "a"},
      {"pair would be split", "a" + smile + "b", 2, "a"},
      {"pair whole", "a" + smile + "b", 3, "a" + smile},
      {"exactly all", "a" + smile + "b", 4, "a" + smile + "b"},
      {"more than all", "a" + smile + "b", 10, "a" + smile + "b"},
      {"description limit", std::string(199, 'x') + smile, 200, std::string(199, 'x')},
      {"ill-formed input is replaced",
       "\xFF"
       "abc",
       2, kFFFD + "a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string cut = Utf16Left(c.text, c.maxUnits);
    EXPECT_EQ(cut, c.expected);
    EXPECT_LE(Utf16Length(cut), c.maxUnits);
  }
}

TEST(Utf16, ConvertsBothWays) {
  const std::string text = "a\xF0\x9F\x98\x80\xC3\xA9\xE2\x82\xAC";
  const std::u16string units = u"a\U0001F600\u00E9\u20AC";
  EXPECT_EQ(Utf8ToUtf16(text), units);
  EXPECT_EQ(Utf16ToUtf8(units), text);
  // A stray byte becomes U+FFFD in the UTF-16 result, with its neighbours kept.
  EXPECT_EQ(Utf8ToUtf16("x\xFFy"), u"x\uFFFDy");
}

// A high or low surrogate without its partner, including the two in reverse order, becomes one
// replacement each.
TEST(Utf16, UnpairedSurrogatesBecomeReplacements) {
  EXPECT_EQ(Utf16ToUtf8(std::u16string{0xD800, u'x'}), kFFFD + "x");
  EXPECT_EQ(Utf16ToUtf8(std::u16string{0xDC00}), kFFFD);
  EXPECT_EQ(Utf16ToUtf8(std::u16string{u'x', 0xD83D}), "x" + kFFFD);
  EXPECT_EQ(Utf16ToUtf8(std::u16string{0xDC00, 0xD800}), kFFFD + kFFFD);
}

TEST(Utf16, LittleEndianBytes) {
  using namespace std::string_literals;
  // Two bytes per unit with the low byte first; the literal suffix s keeps the embedded zero
  // bytes.
  const std::string bytes = "A\0\xAC\x20\x3D\xD8\x00\xDE"s;
  EXPECT_EQ(Utf8ToUtf16LE("A\xE2\x82\xAC\xF0\x9F\x98\x80"), bytes);
  EXPECT_EQ(Utf16LEToUtf8(bytes), "A\xE2\x82\xAC\xF0\x9F\x98\x80");
  // A trailing odd byte cannot form a unit and becomes one replacement.
  EXPECT_EQ(Utf16LEToUtf8("A\0B"s), "A" + kFFFD);
  EXPECT_EQ(Utf8ToUtf16LE(""), "");
}

}  // namespace
}  // namespace kavex
