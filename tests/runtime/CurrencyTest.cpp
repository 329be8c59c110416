// Currency: exact decimal reading, formatting, half-to-even products and overflow checks.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "runtime/Currency.h"
#include "runtime/Exceptions.h"

namespace kavex {
namespace {

// kMax and kMin bound the raw 64-bit count, and the cases below show that the raw count is the
// amount times 10000, so kMax reads as 922337203685477.5807 and kMin as -922337203685477.5808.
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
const TCurrencyTextFormat kPlain;
// The first field is the decimal separator and the second the grouping separator; with '\0' as the
// grouping character, "12,5" reads as twelve and a half.
const TCurrencyTextFormat kCommaDecimal{',', '\0'};
// A point decimal with comma grouping; the cases show that grouping is accepted but optional, and
// that "1,234" is refused under kPlain.
const TCurrencyTextFormat kUsGrouped{'.', ','};
const TCurrencyTextFormat kEuropeanGrouped{',', '.'};

// Each text must map to an exact raw count, and digits past the fourth decimal round half to even:
// "0.00015" is 1.5 raw units and becomes 2, "0.00005" is 0.5 and becomes 0, and "0.000050001" is
// just above half and becomes 1.
TEST(Currency, ParsesDecimalTextExactly) {
  struct Case {
    const char* name;
    const char* text;
    TCurrencyTextFormat format;
    std::int64_t raw;
  };
  // More traced cases: "1.5E3" is 1500, so 15000000 raw; "1.23445000001" leaves 0.5000001 of a
  // unit past 12344, which rounds up to 12345; "922337203685477.58069" rounds up onto kMax exactly
  // instead of past it.
  const Case cases[] = {
      {"integer", "12", kPlain, 120000},
      {"negative with four decimals", "-12.3456", kPlain, -123456},
      {"plus sign and blanks", "  +0.5 ", kPlain, 5000},
      {"no whole digits", ".25", kPlain, 2500},
      {"no fraction digits", "7.", kPlain, 70000},
      {"leading and trailing zeros", "000123.4000", kPlain, 1234000},
      {"fifth decimal half rounds to even (down)", "0.00005", kPlain, 0},
      {"fifth decimal half rounds to even (up)", "0.00015", kPlain, 2},
      {"just above half rounds up", "0.000050001", kPlain, 1},
      {"negative half rounds to even", "-0.00025", kPlain, -2},
      {"long tail", "1.23445000001", kPlain, 12345},
      {"exponent", "1.5E3", kPlain, 15000000},
      {"negative exponent", "125e-4", kPlain, 125},
      {"far negative exponent", "5e-9", kPlain, 0},
      {"largest", "922337203685477.5807", kPlain, kMax},
      {"smallest", "-922337203685477.5808", kPlain, kMin},
      {"rounds up to the largest", "922337203685477.58069", kPlain, kMax},
      {"decimal comma", "12,5", kCommaDecimal, 125000},
      {"thousands allowed", "1,234,567.5", kUsGrouped, 12345675000},
      {"thousands optional", "1234.5", kUsGrouped, 12345000},
      {"European grouping", "-1.234,5", kEuropeanGrouped, -12345000},
      {"negative zero", "-0", kPlain, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Raw exposes the scaled count, so the comparison is exact and involves no floating point.
    EXPECT_EQ(Currency::Parse(c.text, c.format).Raw(), c.raw);
  }
}

// For each bad text, TryParse must return false and leave its output alone, and Parse must throw
// EConvertError for the same text.
TEST(Currency, RefusesMalformedText) {
  struct Case {
    const char* text;
    TCurrencyTextFormat format;
  };
  // The grouped cases show the rules for kUsGrouped: a group after the first must hold exactly
  // three digits ("1,23", "1,234,56" and "1234,567" fail), a leading separator fails, and grouping
  // after the decimal point fails ("1.5,000"). "12.5" fails under kCommaDecimal because the point
  // is not its decimal separator there.
  const Case cases[] = {
      {"", kPlain},
      {" ", kPlain},
      {"-", kPlain},
      {".", kPlain},
      {"abc", kPlain},
      {"1.2.3", kPlain},
      {"1,234", kPlain},
      {"1e", kPlain},
      {"1e+", kPlain},
      {"12a", kPlain},
      {"--1", kPlain},
      {"1 2", kPlain},
      {"0x10", kPlain},
      {"12.5", kCommaDecimal},
      {"1,23", kUsGrouped},
      {",123", kUsGrouped},
      {"1234,567", kUsGrouped},
      {"1,,234", kUsGrouped},
      {"1,234,56", kUsGrouped},
      {"1.5,000", kUsGrouped},
      {"1,234.", kPlain},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The value is seeded with 77 so that the check that follows can tell whether a failed
    // TryParse wrote to it.
    Currency value = Currency::FromRaw(77);
    EXPECT_FALSE(Currency::TryParse(c.text, value, c.format));
    EXPECT_EQ(value.Raw(), 77);
    EXPECT_THROW(Currency::Parse(c.text, c.format), EConvertError);
  }
  try {
    // Parse is called without a format here, so the default format applies, and the message text
    // must match exactly.
    Currency::Parse("abc");
    FAIL() << "no exception";
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "'abc' is not a valid floating point value");
  }
}

TEST(Currency, RefusesValuesOutOfRange) {
  // Each text lands one raw unit or more outside the range. "922337203685477.58075" carries a
  // 5807.5 tail, and half to even rounds that to 5808, one past kMax, so it is refused rather than
  // clamped.
  for (const char* text : {"922337203685477.5808", "-922337203685477.5809", "1e20",
                           "922337203685477.58075", "99999999999999999999999"}) {
    SCOPED_TRACE(text);
    Currency value;
    EXPECT_FALSE(Currency::TryParse(text, value));
    EXPECT_THROW(Currency::Parse(text), EConvertError);
  }
}

// Format rounds half away from zero, unlike Parse: 123450 (12.3450) becomes "12.35" at two
// decimals, and 9995000 (999.5) becomes "1000" at zero. A value that shows as zero drops its sign:
// -40 is -0.004 and prints "0.00", while -50 is -0.005 and prints "-0.01".
TEST(Currency, FormatsWithZeroToFourDecimals) {
  struct Case {
    std::int64_t raw;
    int decimals;
    TCurrencyTextFormat format;
    const char* expected;
  };
  const Case cases[] = {
      {123456, 4, kPlain, "12.3456"},
      {123456, 2, kPlain, "12.35"},
      {123450, 2, kPlain, "12.35"},  // half away from zero
      {-123450, 2, kPlain, "-12.35"},
      {123449, 2, kPlain, "12.34"},
      {-40, 2, kPlain, "0.00"},  // no sign on a value that shows as zero
      {-50, 2, kPlain, "-0.01"},
      {9995000, 0, kPlain, "1000"},
      {0, 4, kPlain, "0.0000"},
      {125000, 2, kCommaDecimal, "12,50"},
      {12345675000, 1, kUsGrouped, "1,234,567.5"},
      {12345000, 2, kEuropeanGrouped, "1.234,50"},
      {1000000, 0, kUsGrouped, "100"},
      {kMin, 4, kUsGrouped, "-922,337,203,685,477.5808"},
      {kMax, 0, kPlain, "922337203685478"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(Currency::FromRaw(c.raw).Format(c.decimals, c.format), c.expected);
  }
  // Decimal counts outside 0 to 4 throw the base Exception, here for 5 and for -1.
  EXPECT_THROW(Currency().Format(5), Exception);
  EXPECT_THROW(Currency().Format(-1), Exception);
}

// ToString gives the shortest text, dropping trailing zeros and the point: 125000 becomes "12.5"
// and 30000 becomes "3". Both that text and the grouped four-decimal form must read back to the
// same value, including kMin written with commas.
TEST(Currency, ShortestTextReadsBackToTheSameValue) {
  struct Case {
    std::int64_t raw;
    const char* text;
  };
  const Case cases[] = {{125000, "12.5"},
                        {-1, "-0.0001"},
                        {30000, "3"},
                        {0, "0"},
                        {kMin, "-922337203685477.5808"},
                        {kMax, "922337203685477.5807"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Currency value = Currency::FromRaw(c.raw);
    EXPECT_EQ(value.ToString(), c.text);
    EXPECT_EQ(Currency::Parse(value.ToString()), value);
    EXPECT_EQ(Currency::Parse(value.Format(4, kUsGrouped), kUsGrouped), value);
  }
  // ToString also takes a format, which here switches the decimal separator to a comma.
  EXPECT_EQ(Currency::FromRaw(-125000).ToString(kCommaDecimal), "-12,5");
}

// Products round the fourth decimal half to even: 0.0003 × 0.5 is 1.5 raw units and becomes 2, and
// 0.0005 × 0.5 is 2.5 units and also becomes 2. Each pair is checked in both orders.
TEST(Currency, ProductRoundsTheFourthDecimalHalfToEven) {
  struct Case {
    const char* a;
    const char* b;
    const char* product;
  };
  // The last two cases multiply a bound by one. A plain product of raw counts (kMax × 10000) would
  // exceed 64 bits, so they show that multiplying the bounds does not overflow.
  const Case cases[] = {
      {"1.5", "2", "3"},
      {"12.3456", "7.5", "92.592"},
      {"0.0001", "0.5", "0"},       // 0.5 unit: to even 0
      {"0.0003", "0.5", "0.0002"},  // 1.5 units: to even 2
      {"0.0005", "0.5", "0.0002"},  // 2.5 units: to even 2
      {"-0.0005", "0.5", "-0.0002"},
      {"-0.0003", "0.5", "-0.0002"},
      {"0.0001", "0.5001", "0.0001"},  // above half
      {"0.0001", "0.4999", "0"},
      {"922337203685477.5807", "1", "922337203685477.5807"},
      {"-922337203685477.5808", "1", "-922337203685477.5808"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " * " + c.b);
    EXPECT_EQ(Currency::Parse(c.a) * Currency::Parse(c.b), Currency::Parse(c.product));
    EXPECT_EQ(Currency::Parse(c.b) * Currency::Parse(c.a), Currency::Parse(c.product));
  }
}

// Currency() starts at zero, because 0 + 10.25 - 0.75 must equal 9.5 through += and -=.
TEST(Currency, SumsDifferencesAndComparisons) {
  const Currency a = Currency::Parse("10.25");
  const Currency b = Currency::Parse("0.75");
  EXPECT_EQ(a + b, Currency::Parse("11"));
  EXPECT_EQ(b - a, Currency::Parse("-9.5"));
  EXPECT_EQ(-a, Currency::Parse("-10.25"));
  EXPECT_LT(b, a);
  EXPECT_GT(-b, -a);
  Currency total;
  total += a;
  total -= b;
  EXPECT_EQ(total, Currency::Parse("9.5"));
}

// Overflow must throw EConvertError rather than wrap. -min fails because kMax is one unit smaller
// in magnitude than kMin.
TEST(Currency, ArithmeticOverflowIsAConversionError) {
  const Currency max = Currency::FromRaw(kMax);
  const Currency min = Currency::FromRaw(kMin);
  const Currency unit = Currency::FromRaw(1);
  EXPECT_THROW(max + unit, EConvertError);
  EXPECT_THROW(min - unit, EConvertError);
  EXPECT_THROW(-min, EConvertError);
  EXPECT_THROW(max * Currency::FromInteger(2), EConvertError);
  // FromInteger scales by 10000: 1e15 × 10000 is 1e19, past kMax (about 9.22e18), while
  // -922337203685477 × 10000 = -9223372036854770000 still fits.
  EXPECT_THROW(Currency::FromInteger(1'000'000'000'000'000), EConvertError);
  EXPECT_EQ(Currency::FromInteger(-922'337'203'685'477).Raw(), -9'223'372'036'854'770'000);
}

TEST(Currency, ConvertsToAndFromDouble) {
  // FromDouble rounds to the nearest raw unit: 1.23456 is 12345.6 units and becomes 12346.
  EXPECT_EQ(Currency::FromDouble(1.23456).Raw(), 12346);
  EXPECT_EQ(Currency::FromDouble(-2.5).Raw(), -25000);
  EXPECT_EQ(Currency::FromDouble(0.0).Raw(), 0);
  EXPECT_DOUBLE_EQ(Currency::Parse("12.5").ToDouble(), 12.5);
  EXPECT_DOUBLE_EQ(Currency::Parse("-0.0001").ToDouble(), -0.0001);
  // NaN, both infinities and ±1e15, which lies beyond ±922337203685477.58, must all throw.
  for (double bad : {std::nan(""), HUGE_VAL, -HUGE_VAL, 1e15, -1e15}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(Currency::FromDouble(bad), EConvertError);
  }
}

}  // namespace
}  // namespace kavex
