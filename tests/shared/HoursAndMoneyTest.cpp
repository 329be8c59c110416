// Captured seconds as billed hours, and money in the user's locale.
#include <gtest/gtest.h>

#include "src/shared/MoneyFormat.h"
#include "src/shared/SecondsToHours.h"

namespace kavex {
namespace {

using platform::windows::TFormatSettings;

// One rounding case: Seconds of captured time, Hundredths picks 0.01-hour steps instead of 0.1,
// and Shown is the expected text with default settings.
struct HoursRow {
  const char* Name;
  std::int64_t Seconds;
  bool Hundredths;
  const char* Shown;
  friend void PrintTo(const HoursRow& row, std::ostream* os) { *os << row.Name; }
};

class SecondsToHoursTest : public ::testing::TestWithParam<HoursRow> {};

TEST_P(SecondsToHoursTest, ShowsTheBilledHours) {
  const HoursRow& row = GetParam();
  EXPECT_EQ(FormatHours(SecondsToHours(row.Seconds, row.Hundredths), row.Hundredths, {}),
            row.Shown);
}

// A tenth-hour step is 360 seconds and a hundredth 36; halves round to even, any positive time
// gives at least one step, and negatives give zero. For example 540 s is 1.5 steps, giving 0.2,
// and 900 s is 2.5 steps, also 0.2.
INSTANTIATE_TEST_SUITE_P(
    Rule, SecondsToHoursTest,
    ::testing::Values(HoursRow{"no_time", 0, false, "0.0"},
                      HoursRow{"negative_time", -30, false, "0.0"},
                      HoursRow{"one_second_is_one_step", 1, false, "0.1"},
                      HoursRow{"half_a_step_rounds_to_even_nothing_yet_counts", 180, false, "0.1"},
                      HoursRow{"one_and_a_half_steps_round_up_to_even", 540, false, "0.2"},
                      HoursRow{"two_and_a_half_steps_round_down_to_even", 900, false, "0.2"},
                      HoursRow{"half_a_step_past_an_hour_is_dropped", 3780, false, "1.0"},
                      HoursRow{"ninety_minutes", 5400, false, "1.5"},
                      HoursRow{"more_than_a_day", 90000 + 360, false, "25.1"},
                      HoursRow{"hundredths_one_second", 1, true, "0.01"},
                      HoursRow{"hundredths_one_and_a_half_steps", 54, true, "0.02"},
                      HoursRow{"hundredths_two_and_a_half_steps", 90, true, "0.02"},
                      HoursRow{"hundredths_ninety_minutes", 5400, true, "1.50"},
                      HoursRow{"hundredths_a_second_past_an_hour", 3601, true, "1.00"}),
    [](const auto& row) { return std::string(row.param.Name); });

TEST(FormatHoursTest, WritesTheLocaleDecimalSeparator) {
  TFormatSettings german;
  german.DecimalSeparator = ',';
  german.ThousandSeparator = '.';
  // Hours take the decimal separator but no thousand separator, and 0.25 in tenths is shown as
  // 0,3.
  EXPECT_EQ(FormatHours(Currency::Parse("1234.56"), true, german), "1234,56");
  EXPECT_EQ(FormatHours(Currency::Parse("0.25"), false, german), "0,3");
}

// CurrencyFormat and NegCurrFormat select the positive and negative money patterns by number; with
// default settings the symbol is $.
struct MoneyRow {
  const char* Name;
  const char* Amount;
  int CurrencyFormat;
  int NegCurrFormat;
  const char* Shown;
  friend void PrintTo(const MoneyRow& row, std::ostream* os) { *os << row.Name; }
};

class FormatMoneyTest : public ::testing::TestWithParam<MoneyRow> {};

TEST_P(FormatMoneyTest, WritesTheLocaleMoneyFormat) {
  const MoneyRow& row = GetParam();
  TFormatSettings settings;
  settings.CurrencyFormat = row.CurrencyFormat;
  settings.NegCurrFormat = row.NegCurrFormat;
  EXPECT_EQ(FormatMoney(Currency::Parse(row.Amount), settings), row.Shown);
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, FormatMoneyTest,
    ::testing::Values(MoneyRow{"us_positive", "1234.5", 0, 0, "$1,234.50"},
                      MoneyRow{"us_negative_in_brackets", "-1234.5", 0, 0, "($1,234.50)"},
                      MoneyRow{"symbol_after_with_space", "12", 3, 8, "12.00 $"},
                      MoneyRow{"negative_sign_first_symbol_after", "-12", 3, 8, "-12.00 $"},
                      MoneyRow{"negative_sign_last", "-0.5", 0, 3, "$0.50-"},
                      MoneyRow{"rounded_half_away", "0.125", 0, 1, "$0.13"}),
    [](const auto& row) { return std::string(row.param.Name); });

TEST(FormatMoneyTest, UsesSymbolSeparatorsAndDecimalsOfTheLocale) {
  TFormatSettings euro;
  euro.CurrencyString = "€";
  euro.CurrencyFormat = 3;
  euro.DecimalSeparator = ',';
  euro.ThousandSeparator = '.';
  euro.CurrencyDecimals = 2;
  EXPECT_EQ(FormatMoney(Currency::Parse("1234567.891"), euro), "1.234.567,89 €");
  euro.CurrencyDecimals = 0;
  // With no decimals, 99.5 rounds up to 100.
  EXPECT_EQ(FormatMoney(Currency::Parse("99.5"), euro), "100 €");
}

}  // namespace
}  // namespace kavex
