// GUIDs: new ones in the registry text form and as 32 digits, and reading the text forms back.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string_view>

#include "platform/windows/system/Guid.h"

namespace kavex::platform::windows {
namespace {

const TGUID kKnown{{0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF, 0xFE, 0xDC, 0xBA, 0x98, 0x76,
                    0x54, 0x32, 0x10}};

TEST(GuidTest, newGuidsHaveTheRegistryFormAndDiffer) {
  SystemGuidGenerator generator;
  const TGUID first = generator.NewGuid();
  const TGUID second = generator.NewGuid();

  const std::string text = GUIDToString(first);
  // The registry form of a random (version 4, RFC 4122 variant) GUID.
  ASSERT_EQ(text.size(), 38u);
  // Braces sit at 0 and 37 and hyphens at 9, 14, 19 and 24. Every other character must be an
  // uppercase hex digit: 32 digits, 4 hyphens and 2 braces make 38.
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool hyphen = i == 9 || i == 14 || i == 19 || i == 24;
    const char expected = i == 0 ? '{' : i == 37 ? '}' : hyphen ? '-' : 'h';
    if (expected == 'h') {
      EXPECT_NE(std::string_view("0123456789ABCDEF").find(text[i]), std::string_view::npos) << text;
    } else {
      EXPECT_EQ(text[i], expected) << text;
    }
  }
  // Position 15 opens the third group and holds the version digit, 4. Position 20 opens the fourth
  // group, whose top bits 10 allow only 8, 9, A or B.
  EXPECT_EQ(text[15], '4') << text;
  EXPECT_NE(std::string_view("89AB").find(text[20]), std::string_view::npos) << text;
  EXPECT_NE(first, second);
  // The generated GUID must read back equal through StringToGUID.
  EXPECT_EQ(StringToGUID(text), first);
}

TEST(GuidTest, textFormsOfAKnownGuid) {
  EXPECT_EQ(GUIDToString(kKnown), "{01234567-89AB-CDEF-FEDC-BA9876543210}");
  EXPECT_EQ(GUIDToHexDigits(kKnown), "0123456789ABCDEFFEDCBA9876543210");
}

// Each parameter pairs a text with whether it must parse to kKnown.
class GuidParseTest : public ::testing::TestWithParam<std::pair<const char*, bool>> {};

TEST_P(GuidParseTest, readsOnlyTheTextForms) {
  const auto [text, valid] = GetParam();
  if (valid) {
    EXPECT_EQ(StringToGUID(text), kKnown);
  } else {
    EXPECT_EQ(TryStringToGUID(text), std::nullopt);
    EXPECT_THROW(StringToGUID(text), GuidFormatError);
  }
}

// Four forms are accepted: braced in either case, hyphenated without braces, and 32 bare digits.
// Refused are an empty text, an unclosed brace, parentheses, a misplaced hyphen, a non-hex G, 31
// digits, and a hyphen inside the bare digits. Each refusal must give nullopt from TryStringToGUID
// and throw GuidFormatError from StringToGUID.
INSTANTIATE_TEST_SUITE_P(
    Cases, GuidParseTest,
    ::testing::Values(std::pair{"{01234567-89AB-CDEF-FEDC-BA9876543210}", true},
                      std::pair{"{01234567-89ab-cdef-fedc-ba9876543210}", true},
                      std::pair{"01234567-89AB-CDEF-FEDC-BA9876543210", true},
                      std::pair{"0123456789ABCDEFFEDCBA9876543210", true}, std::pair{"", false},
                      std::pair{"{01234567-89AB-CDEF-FEDC-BA9876543210", false},
                      std::pair{"(01234567-89AB-CDEF-FEDC-BA9876543210)", false},
                      std::pair{"{0123456-789AB-CDEF-FEDC-BA9876543210}", false},
                      std::pair{"{01234567-89AB-CDEF-FEDC-BA987654321G}", false},
                      std::pair{"0123456789ABCDEFFEDCBA987654321", false},
                      std::pair{"0123456789ABCDEF-EDCBA9876543210", false}));

// FakeGuidGenerator starts at the given number and counts up, shown in the trailing digits: 255
// gives ...00FF, and the next call gives 256 as ...0100.
TEST(GuidTest, fakeGeneratorCountsUp) {
  FakeGuidGenerator generator(255);
  EXPECT_EQ(GUIDToString(generator.NewGuid()), "{00000000-0000-0000-0000-0000000000FF}");
  EXPECT_EQ(GUIDToString(generator.NewGuid()), "{00000000-0000-0000-0000-000000000100}");
}

}  // namespace
}  // namespace kavex::platform::windows
