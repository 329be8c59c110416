// GUIDs: new ones in the registry text form and as 32 digits, and reading the text forms back.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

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
  EXPECT_THAT(text,
              ::testing::MatchesRegex(
                  "\\{[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}\\}"));
  EXPECT_EQ(text.size(), 38u);
  EXPECT_NE(first, second);
  EXPECT_EQ(StringToGUID(text), first);
}

TEST(GuidTest, textFormsOfAKnownGuid) {
  EXPECT_EQ(GUIDToString(kKnown), "{01234567-89AB-CDEF-FEDC-BA9876543210}");
  EXPECT_EQ(GUIDToHexDigits(kKnown), "0123456789ABCDEFFEDCBA9876543210");
}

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

TEST(GuidTest, fakeGeneratorCountsUp) {
  FakeGuidGenerator generator(255);
  EXPECT_EQ(GUIDToString(generator.NewGuid()), "{00000000-0000-0000-0000-0000000000FF}");
  EXPECT_EQ(GUIDToString(generator.NewGuid()), "{00000000-0000-0000-0000-000000000100}");
}

}  // namespace
}  // namespace kavex::platform::windows
