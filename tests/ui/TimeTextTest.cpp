// Hours typed into the Fee Entry and Journal Entry time boxes.
#include <gtest/gtest.h>

#include "src/ui/untQtDateTime.h"
#include "src/ui/untTimeText.h"

namespace kavex {
namespace {

using platform::windows::TFormatSettings;

// Tests how typed hours are read and how date patterns are converted. TryReadFeeHours drops
// currency symbols, spaces and the locale's thousands separators, reads the rest as a Currency,
// and always returns the text it tried to read. TryReadJournalHours accepts only a bare number in
// the locale's decimal format. QtDateFormat turns a date pattern into Qt's letters. German()
// supplies comma decimals and dot thousands, and each FeeHoursRow runs through the one
// parameterized test.
TFormatSettings German() {
  TFormatSettings settings;
  settings.CurrencyString = "€";
  settings.DecimalSeparator = ',';
  settings.ThousandSeparator = '.';
  return settings;
}

struct FeeHoursRow {
  const char* Name;
  const char* Typed;
  bool German;
  bool Read;
  const char* Hours;    // when read
  const char* Cleaned;  // the text that was read
  friend void PrintTo(const FeeHoursRow& row, std::ostream* os) { *os << row.Name; }
};

class FeeHoursTest : public ::testing::TestWithParam<FeeHoursRow> {};

TEST_P(FeeHoursTest, ReadsWhatALawyerTypes) {
  const FeeHoursRow& row = GetParam();
  // Seeded with 99 so that a successful read must overwrite it; after a failed read the value is
  // not checked.
  Currency hours = Currency::Parse("99");
  std::string cleaned;
  EXPECT_EQ(TryReadFeeHours(row.Typed, row.German ? German() : TFormatSettings(), hours, cleaned),
            row.Read);
  // The cleaned text is compared even on failure, so a message can quote it.
  EXPECT_EQ(cleaned, row.Cleaned);
  if (row.Read) {
    EXPECT_EQ(hours, Currency::Parse(row.Hours));
  }
}

// For example, "0.33335" reads as 0.3334, yet the cleaned text keeps all five decimals; "1.234,75
// €" cleans to "1234,75" under German().
INSTANTIATE_TEST_SUITE_P(
    Texts, FeeHoursTest,
    ::testing::Values(
        FeeHoursRow{"plain", "1.5", false, true, "1.5", "1.5"},
        FeeHoursRow{"currency_symbol_and_spaces", " $ 2.25 ", false, true, "2.25", "2.25"},
        FeeHoursRow{"thousands_separators", "1,234.5", false, true, "1234.5", "1234.5"},
        FeeHoursRow{"five_decimals_rounded_to_four", "0.33335", false, true, "0.3334", "0.33335"},
        FeeHoursRow{"locale_decimal_comma", "1.234,75 €", true, true, "1234.75", "1234,75"},
        FeeHoursRow{"not_a_number", "1.5h", false, false, "", "1.5h"},
        FeeHoursRow{"two_decimal_points", "1.2.3", false, false, "", "1.2.3"},
        FeeHoursRow{"empty", "", false, false, "", ""}),
    [](const auto& row) { return std::string(row.param.Name); });

TEST(FeeHoursTest, TheMessageQuotesTheCleanedText) {
  EXPECT_EQ(CurrencyConversionMessage("1.5h"),
            "Value \"1.5h\" cannot be converted to a Currency Value!");
}

// Surrounding spaces are trimmed, but a currency symbol or a thousands separator makes the read
// fail.
TEST(JournalHoursTest, ReadsACurrencyNumberOnly) {
  Currency hours;
  EXPECT_TRUE(TryReadJournalHours(" 0.25 ", {}, hours));
  EXPECT_EQ(hours, Currency::Parse("0.25"));
  EXPECT_TRUE(TryReadJournalHours("0,5", German(), hours));
  EXPECT_EQ(hours, Currency::Parse("0.5"));
  EXPECT_FALSE(TryReadJournalHours("$0.25", {}, hours));
  EXPECT_FALSE(TryReadJournalHours("1,000.5", {}, hours));
}

TEST(QtDateFormatTest, MonthLettersNeverBecomeMinutes) {
  // A lowercase "mm" becomes the month "MM", never Qt's minutes, and an empty pattern falls back
  // to M/d/yyyy.
  EXPECT_EQ(QtDateFormat("dd/mm/yyyy"), "dd/MM/yyyy");
  EXPECT_EQ(QtDateFormat("M/d/yyyy"), "M/d/yyyy");
  EXPECT_EQ(QtDateFormat("YYYY-MM-DD"), "yyyy-MM-dd");
  EXPECT_EQ(QtDateFormat(""), "M/d/yyyy");
}

}  // namespace
}  // namespace kavex
