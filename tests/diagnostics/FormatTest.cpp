// Format: specifiers, argument positions, number forms in the given settings, and its errors.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "runtime/Exceptions.h"
#include "src/diagnostics/Format.h"

namespace kavex {
namespace {

using platform::windows::TFormatSettings;

// Used by the NonFinite row, which formats positive infinity, negative infinity and a NaN.
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Settings for a dot-grouped, comma-decimal euro locale. The NumberInSettings and MoneyInSettings
// rows show the result: 1234.5 comes out as "1.234,50 €" and -2.0 as "-2,00 €".
TFormatSettings Euro() {
  TFormatSettings settings;
  settings.ThousandSeparator = '.';
  settings.DecimalSeparator = ',';
  settings.CurrencyString = "€";
  // These two currency layout codes are checked only through the MoneyInSettings row. If either
  // changes, that row's expected text must change with it.
  settings.CurrencyFormat = 3;
  settings.NegCurrFormat = 8;
  return settings;
}

// One table row. It holds the pattern, its arguments in order, and the exact text expected back.
struct FormatCase {
  const char* name;
  const char* pattern;
  std::vector<TVarRec> args;
  std::string expected;
  // When true, the row is formatted with Euro(); otherwise it uses default-constructed settings.
  bool euro = false;
  // Makes gtest print only the row name on failure, not the argument vector.
  friend void PrintTo(const FormatCase& row, std::ostream* os) { *os << row.name; }
};

class FormatTable : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatTable, Formats) {
  const FormatCase& c = GetParam();
  // The settings are passed explicitly, so no process-wide format state affects these rows.
  EXPECT_EQ(Format(c.pattern, c.args, c.euro ? Euro() : TFormatSettings{}), c.expected);
}

// The rows pin down several edge cases. In "%.4d", the precision counts digits and not the sign,
// so -7 gives "-0007". With %u, the int -1 reads as 32 bits, while an int64 -1 under %x gives
// sixteen F's. In "%1:s %0:s %s", an index moves the position, so the plain %s after "%0:s" takes
// argument 1 again. With "%*.*f", 7 and 1 are consumed first, so 2.75 rounds to 2.8 and is padded
// to seven characters. "é" is one UTF-16 unit, so a width of 3 adds two spaces.
INSTANTIATE_TEST_SUITE_P(
    Specifiers, FormatTable,
    ::testing::Values(
        FormatCase{"Integer", "%d items", {42}, "42 items"},
        FormatCase{"WidthBothSides", "[%5d|%-5d]", {42, 42}, "[   42|42   ]"},
        FormatCase{"PrecisionPadsDigits", "%.4d", {-7}, "-0007"},
        FormatCase{"Int64Minimum", "%d", {INT64_MIN}, "-9223372036854775808"},
        FormatCase{"UnsignedOf32Bits", "%u", {-1}, "4294967295"},
        FormatCase{"Hexadecimal", "%x %.4X", {255, 255}, "FF 00FF"},
        FormatCase{"HexadecimalOf64Bits", "%x", {std::int64_t{-1}}, "FFFFFFFFFFFFFFFF"},
        FormatCase{"Texts", "%s and %s", {"a", std::string("b")}, "a and b"},
        FormatCase{"TextPrecisionCuts", "[%.3s|%6s]", {"abcdef", "ab"}, "[abc|    ab]"},
        FormatCase{"WidthCountsUtf16Units", "[%3s]", {"é"}, "[  é]"},
        FormatCase{"IndexedArguments", "%1:s %0:s %s", {"a", "b"}, "b a b"},
        FormatCase{"StarWidthAndPrecision", "[%*.*f]", {7, 1, 2.75}, "[    2.8]"},
        FormatCase{"Percent", "100%%", {}, "100%"},
        FormatCase{"FixedDefaultTwoDecimals", "%f", {3.14159}, "3.14"},
        FormatCase{"Scientific", "%e", {1000.0}, "1.00000000000000E+003"},
        FormatCase{"ScientificPrecision", "%.3e", {-0.000123456}, "-1.23E-004"},
        FormatCase{"GeneralFixed", "%g", {123.456}, "123.456"},
        FormatCase{"GeneralSmall", "%g", {0.000001}, "1E-6"},
        FormatCase{"GeneralLarge", "%g", {1e20}, "1E20"},
        FormatCase{"GeneralWhole", "%g", {100.0}, "100"},
        FormatCase{"NumberGroups", "%n", {1234567.891}, "1,234,567.89"},
        FormatCase{"MoneyNegative", "%m", {-1234.5}, "($1,234.50)"},
        FormatCase{"NonFinite", "%f %e %g", {kInfinity, -kInfinity, std::nan("")}, "INF -INF NAN"},
        FormatCase{"Pointer", "%p", {reinterpret_cast<const void*>(0x1F)}, "000000000000001F"},
        FormatCase{"NumberInSettings", "%n", {1234.5}, "1.234,50", true},
        FormatCase{"MoneyInSettings", "%m|%m", {1234.5, -2.0}, "1.234,50 €|-2,00 €", true}),
    [](const auto& row) { return std::string(row.param.name); });

// The message is compared with what() exactly, and it quotes the whole pattern, not just the
// failing specifier.
struct ErrorCase {
  const char* name;
  const char* pattern;
  std::vector<TVarRec> args;
  std::string message;
  friend void PrintTo(const ErrorCase& row, std::ostream* os) { *os << row.name; }
};

class FormatErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(FormatErrors, RaiseConvertErrors) {
  const ErrorCase& c = GetParam();
  // If Format returns normally, FAIL records the failure and leaves the test. An exception of
  // another type is not caught here.
  try {
    Format(c.pattern, c.args, TFormatSettings{});
    FAIL() << "no error";
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.what(), c.message);
  }
}

// There are two messages. A specifier that does not fit its argument, or a pattern that ends
// mid-specifier ("a%5"), gives the "invalid or incompatible" message. Running out of arguments, by
// count or by an explicit index like 3 with only one argument, gives "No argument". An integer is
// not accepted for %f.
INSTANTIATE_TEST_SUITE_P(
    Patterns, FormatErrors,
    ::testing::Values(
        ErrorCase{
            "TextForInteger", "%d", {"x"}, "Format '%d' invalid or incompatible with argument"},
        ErrorCase{
            "IntegerForFloat", "%f", {1}, "Format '%f' invalid or incompatible with argument"},
        ErrorCase{
            "NumberForText", "%s", {1.5}, "Format '%s' invalid or incompatible with argument"},
        ErrorCase{"UnknownType", "%q", {1}, "Format '%q' invalid or incompatible with argument"},
        ErrorCase{"PatternEnds", "a%5", {1}, "Format 'a%5' invalid or incompatible with argument"},
        ErrorCase{"TooFewArguments", "%d %d", {1}, "No argument for format '%d %d'"},
        ErrorCase{"IndexBeyondArguments", "%3:d", {1}, "No argument for format '%3:d'"}),
    [](const auto& row) { return std::string(row.param.name); });

// FloatToStr honours only the decimal separator from the given settings; there is no grouping.
TEST(FloatToStr, UsesFifteenDigitsAndTheDecimalSeparator) {
  TFormatSettings settings;
  settings.DecimalSeparator = ',';
  // In doubles, 0.1 + 0.2 is 0.30000000000000004. Rounding to fifteen significant digits leaves
  // 0.3.
  EXPECT_EQ(FloatToStr(0.1 + 0.2, settings), "0,3");
  EXPECT_EQ(FloatToStr(-2.5, settings), "-2,5");
  // 1e15 has sixteen digits before the point, more than fifteen significant digits can hold, so it
  // switches to exponent form.
  EXPECT_EQ(FloatToStr(1e15, settings), "1E15");
}

}  // namespace
}  // namespace kavex
