// Windows code page 1252 conversion: every byte, the undefined five, and unrepresentable
// characters.
#include <gtest/gtest.h>

#include "runtime/AnsiText.h"

namespace kavex {
namespace {

TEST(AnsiText, EveryByteSurvivesARoundTrip) {
  for (int b = 0; b < 256; ++b) {
    const std::string byte(1, static_cast<char>(b));
    // Covers all 256 values, the five undefined bytes included.
    EXPECT_EQ(Utf8ToAnsi(AnsiToUtf8(byte)), byte) << "byte " << b;
  }
}

TEST(AnsiText, BytesReadAsWindowsReadsThem) {
  struct Case {
    const char* name;
    std::string ansi;
    std::string utf8;
  };
  const Case cases[] = {
      {"ASCII", "Hello", "Hello"},
      {"euro sign", "\x80", "\xE2\x82\xAC"},
      {"undefined 0x81 is the C1 control", "\x81", "\xC2\x81"},
      {"undefined 0x9D is the C1 control", "\x9D", "\xC2\x9D"},
      {"typographic quotes", "\x93x\x94", "\xE2\x80\x9Cx\xE2\x80\x9D"},
      {"Y with diaeresis", "\x9F", "\xC5\xB8"},
      {"Latin-1 letter", "\xE9", "\xC3\xA9"},
      {"no-break space", "\xA0", "\xC2\xA0"},
  };
  // Each case is checked in both directions, so every mapping here is one to one.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AnsiToUtf8(c.ansi), c.utf8);
    EXPECT_EQ(Utf8ToAnsi(c.utf8), c.ansi);
  }
}

TEST(AnsiText, UnrepresentableCharactersBecomeQuestionMarks) {
  struct Case {
    const char* name;
    std::string utf8;
    std::string ansi;
  };
  // The character outside the BMP gives one mark, not one per UTF-16 unit, and the ill-formed byte
  // is replaced while the text after it continues.
  const Case cases[] = {
      {"CJK", "\xE6\x97\xA5\xE6\x9C\xAC", "??"},
      {"outside the BMP is one mark",
       "a\xF0\x9F\x98\x80"
       "b",
       "a?b"},
      {"C1 control that 1252 uses for the euro", "\xC2\x80", "?"},
      {"Latin Extended-A not in 1252", "\xC5\x81", "?"},
      {"ill-formed byte", "x\xFFy", "x?y"},
  };
  // One direction only: a question mark reads back as itself, not as the original text.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Utf8ToAnsi(c.utf8), c.ansi);
  }
}

}  // namespace
}  // namespace kavex
