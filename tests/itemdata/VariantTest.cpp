// The state-string value: text forms, typed conversions and the sameness rule.
#include "src/itemdata/Variant.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "VariantPrinter.h"
#include "runtime/Exceptions.h"

namespace kavex {
namespace {

// Empty and Null both give "". Integers are written in plain decimal, down to the int minimum, and
// booleans as True and False. Text is returned exactly, with no quoting added. The minimum is
// spelled -2147483647 - 1 because the literal 2147483648 does not fit in int, and the expression
// keeps the Variant(int) constructor chosen.
TEST(Variant, TextForms) {
  struct Row {
    Variant value;
    std::string text;
  } rows[] = {
      {Variant(), ""},
      {Variant::Null(), ""},
      {Variant(0), "0"},
      {Variant(-2147483647 - 1), "-2147483648"},
      {Variant(1234567), "1234567"},
      {Variant(std::uint8_t{200}), "200"},
      {Variant(std::uint16_t{65535}), "65535"},
      {Variant(true), "True"},
      {Variant(false), "False"},
      {Variant("a \"b\""), "a \"b\""},
  };
  for (const Row& row : rows) EXPECT_EQ(row.value.AsString(), row.text);
}

// The value is text (as every value read from a state string is); nullopt means a conversion error.
struct TextConversion {
  const char* text;
  // The expected AsInteger result, or nullopt when AsInteger must raise EConvertError; boolean
  // works the same way for AsBoolean.
  std::optional<std::int32_t> integer;
  std::optional<bool> boolean;
  friend void PrintTo(const TextConversion& row, std::ostream* os) {
    *os << '"' << row.text << '"';
  }
};

class VariantFromText : public testing::TestWithParam<TextConversion> {};

// Checks both conversions of the same text independently, so a row can accept one conversion and
// refuse the other.
TEST_P(VariantFromText, ConvertsOrRefuses) {
  const Variant value(GetParam().text);
  if (GetParam().integer) {
    EXPECT_EQ(value.AsInteger(), *GetParam().integer);
  } else {
    EXPECT_THROW(value.AsInteger(), EConvertError);
  }
  if (GetParam().boolean) {
    EXPECT_EQ(value.AsBoolean(), *GetParam().boolean);
  } else {
    EXPECT_THROW(value.AsBoolean(), EConvertError);
  }
}

// AsInteger takes one optional sign followed by decimal digits, leading zeros allowed, within the
// int32 range. A value outside that range, a decimal point, an exponent, a hex prefix or a space
// is refused. AsBoolean is more lenient. "2147483648" and "2.5" give true even though AsInteger
// refuses them, while "0", "-0" and "0.0" give false. "True" and "FALSE" are accepted in any
// letter case. Rows are named by index because the texts are not valid test names.
INSTANTIATE_TEST_SUITE_P(
    Cases, VariantFromText,
    testing::Values(TextConversion{"0", 0, false}, TextConversion{"1234", 1234, true},
                    TextConversion{"-5", -5, true}, TextConversion{"+7", 7, true},
                    TextConversion{"007", 7, true}, TextConversion{"2147483647", 2147483647, true},
                    TextConversion{"-2147483648", -2147483647 - 1, true},
                    TextConversion{"2147483648", std::nullopt, true},
                    TextConversion{"99999999999999999999999", std::nullopt, true},
                    TextConversion{"-0", 0, false}, TextConversion{"0.0", std::nullopt, false},
                    TextConversion{"2.5", std::nullopt, true},
                    TextConversion{"True", std::nullopt, true},
                    TextConversion{"tRUE", std::nullopt, true},
                    TextConversion{"FALSE", std::nullopt, false},
                    TextConversion{"", std::nullopt, std::nullopt},
                    TextConversion{" 1", std::nullopt, std::nullopt},
                    TextConversion{"1 ", std::nullopt, std::nullopt},
                    TextConversion{"-", std::nullopt, std::nullopt},
                    TextConversion{"+-1", std::nullopt, std::nullopt},
                    TextConversion{"0x10", std::nullopt, std::nullopt},
                    TextConversion{"1e3", std::nullopt, std::nullopt},
                    TextConversion{"yes", std::nullopt, std::nullopt},
                    TextConversion{"Truee", std::nullopt, std::nullopt}),
    [](const auto& row) { return "Row" + std::to_string(row.index); });

// Empty converts to 0 and false, while Null refuses both conversions. Byte and word values convert
// by their number, any nonzero number is true, and True converts to the integer -1.
TEST(Variant, ConversionsOfOtherKinds) {
  EXPECT_EQ(Variant().AsInteger(), 0);
  EXPECT_FALSE(Variant().AsBoolean());
  EXPECT_THROW(Variant::Null().AsInteger(), EConvertError);
  EXPECT_THROW(Variant::Null().AsBoolean(), EConvertError);
  EXPECT_EQ(Variant(std::uint8_t{255}).AsInteger(), 255);
  EXPECT_TRUE(Variant(std::uint16_t{2}).AsBoolean());
  EXPECT_FALSE(Variant(0).AsBoolean());
  EXPECT_EQ(Variant(true).AsInteger(), -1);
  EXPECT_EQ(Variant(false).AsInteger(), 0);
}

// Two Variants are equal only when both kind and value match, so Empty, Null and empty text are
// all distinct, and int 1, byte 1, text "1" and true all differ. Text comparison is
// case-sensitive. A char pointer and a std::string both produce a text value.
TEST(Variant, SameWhenKindAndValueAreEqual) {
  EXPECT_EQ(Variant(), Variant());
  EXPECT_EQ(Variant::Null(), Variant::Null());
  EXPECT_EQ(Variant(5), Variant(5));
  EXPECT_EQ(Variant("a"), Variant(std::string("a")));
  EXPECT_NE(Variant(), Variant::Null());
  EXPECT_NE(Variant(), Variant(""));
  EXPECT_NE(Variant(1), Variant(std::uint8_t{1}));
  EXPECT_NE(Variant(1), Variant("1"));
  EXPECT_NE(Variant(1), Variant(true));
  EXPECT_NE(Variant("a"), Variant("A"));
  EXPECT_NE(Variant(5), Variant(6));
}

}  // namespace
}  // namespace kavex
