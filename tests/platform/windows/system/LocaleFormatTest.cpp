// The user's format settings from the C library's locale data, mapped to Windows-style patterns.
#include <gtest/gtest.h>

#include <functional>

#include "SystemTestSupport.h"
#include "platform/windows/system/LocaleFormat.h"
#include "platform/windows/system/Process.h"

namespace kavex::platform::windows {
namespace {

using testing::FreshFolder;
using testing::ScopedEnv;
namespace fs = std::filesystem;

// The C library's data of real locales (glibc 2.36), all categories set.
LocaleFacts Facts(std::string date, std::string time, std::string dateTime, std::string am,
                  std::string pm, std::string decimal, std::string thousands, std::string currency,
                  int frac, int pPrecedes, int pSpace, int nPrecedes, int nSpace, int nSign,
                  std::string timeAmPm = "%I:%M:%S %p") {
  LocaleFacts facts;
  // All three categories are marked non-POSIX so that the mapping uses the given data.
  // eachPosixCategoryKeepsItsDefaults sets two flags back to check the default path.
  facts.TimeIsPosix = facts.NumericIsPosix = facts.MonetaryIsPosix = false;
  facts.DateFormat = std::move(date);
  facts.TimeFormat = std::move(time);
  // timeAmPm defaults to the 12-hour pattern. Locales without AM and PM pass "".
  facts.TimeFormatAmPm = std::move(timeAmPm);
  facts.DateTimeFormat = std::move(dateTime);
  facts.AmString = std::move(am);
  facts.PmString = std::move(pm);
  facts.DecimalPoint = std::move(decimal);
  facts.ThousandsSep = std::move(thousands);
  facts.CurrencySymbol = std::move(currency);
  // The five integers follow the C library's localeconv fields, in order: p_cs_precedes,
  // p_sep_by_space, n_cs_precedes, n_sep_by_space and n_sign_posn. They decide CurrencyFormat and
  // NegCurrFormat.
  facts.FracDigits = frac;
  facts.PositiveSymbolPrecedes = pPrecedes;
  facts.PositiveSepBySpace = pSpace;
  facts.NegativeSymbolPrecedes = nPrecedes;
  facts.NegativeSepBySpace = nSpace;
  facts.NegativeSignPosition = nSign;
  return facts;
}

TFormatSettings Settings(const std::function<void(TFormatSettings&)>& change) {
  // Each row starts from the default settings and applies only its change. An expected row
  // therefore lists just the fields that differ from the defaults.
  TFormatSettings settings;
  change(settings);
  return settings;
}

struct LocaleCase {
  const char* Label;
  LocaleFacts Input;
  TFormatSettings Expected;
  // PrintTo makes gtest name a failing row by its label instead of dumping both structs.
  friend void PrintTo(const LocaleCase& row, std::ostream* os) { *os << row.Label; }
};

class LocaleMappingTest : public ::testing::TestWithParam<LocaleCase> {};

TEST_P(LocaleMappingTest, mapsLocaleDataToWindowsSettings) {
  // The whole TFormatSettings is compared, so every field a row leaves alone must keep its
  // default.
  EXPECT_EQ(FormatSettingsFromLocaleFacts(GetParam().Input), GetParam().Expected);
}

// A default-constructed LocaleFacts must map to the default settings unchanged.
INSTANTIATE_TEST_SUITE_P(
    Cases, LocaleMappingTest,
    ::testing::Values(LocaleCase{"posix_keeps_us_defaults", LocaleFacts{}, TFormatSettings{}},
                      LocaleCase{"en_US",
                                 Facts("%m/%d/%Y", "%r", "%a %b %e %r %Z %Y", "AM", "PM", ".", ",",
                                       "$", 2, 1, 0, 1, 0, 1),
                                 Settings([](TFormatSettings& s) {
                                   // "%m/%d/%Y" becomes "MM/dd/yyyy". The long date takes only the
                                   // date fields of "%a %b %e %r %Z %Y" (ddd, MMM, d, yyyy) and
                                   // drops the time and zone.
                                   s.ShortDateFormat = "MM/dd/yyyy";
                                   s.LongDateFormat = "ddd MMM d yyyy";
                                   // "%r" stands for the 12-hour time, which becomes "hh:nn:ss
                                   // AMPM" with nn for minutes. The short form ends at the
                                   // minutes.
                                   s.LongTimeFormat = "hh:nn:ss AMPM";
                                   s.ShortTimeFormat = "hh:nn AMPM";
                                   // The symbol comes before with no space (1, 0), so
                                   // CurrencyFormat keeps its default. n_sign_posn 1 puts the sign
                                   // before both, giving NegCurrFormat 1, the "-$1.1" pattern.
                                   s.NegCurrFormat = 1;
                                 })},
                      LocaleCase{"de_DE",
                                 Facts("%d.%m.%Y", "%T", "%a %-d. %b %H:%M:%S %Z %Y", "", "", ",",
                                       ".", "\u20AC", 2, 0, 1, 0, 1, 1, ""),
                                 Settings([](TFormatSettings& s) {
                                   // The day "%d" is zero-padded and maps to "dd". The unpadded
                                   // "%-d" in the date-time maps to "d".
                                   s.ShortDateFormat = "dd.MM.yyyy";
                                   s.LongDateFormat = "ddd d. MMM yyyy";
                                   // "%T" is the 24-hour time, "hh:nn:ss". The empty AM and PM
                                   // strings replace the defaults.
                                   s.LongTimeFormat = "hh:nn:ss";
                                   s.ShortTimeFormat = "hh:nn";
                                   // The date separator '.' is read from the date pattern. The
                                   // fr_FR row, which uses '/', leaves this field at its default.
                                   s.DateSeparator = '.';
                                   s.TimeAMString = s.TimePMString = "";
                                   s.DecimalSeparator = ',';
                                   s.ThousandSeparator = '.';
                                   // ListSeparator becomes ';' in every row whose decimal
                                   // separator is ','. Rows with '.' keep the default.
                                   s.ListSeparator = ';';
                                   s.CurrencyString = "\u20AC";
                                   // The symbol comes after, with a space (0, 1), which gives
                                   // CurrencyFormat 3, "1.1 $". With the sign before both,
                                   // NegCurrFormat is 8, "-1.1 $".
                                   s.CurrencyFormat = 3;
                                   s.NegCurrFormat = 8;
                                 })},
                      LocaleCase{"fr_FR_narrow_no_break_space",
                                 Facts("%d/%m/%Y", "%T", "%a %d %b %Y %T %Z", "", "", ",", "\u202F",
                                       "\u20AC", 2, 0, 1, 0, 1, 1, ""),
                                 Settings([](TFormatSettings& s) {
                                   s.ShortDateFormat = "dd/MM/yyyy";
                                   s.LongDateFormat = "ddd dd MMM yyyy";
                                   s.LongTimeFormat = "hh:nn:ss";
                                   s.ShortTimeFormat = "hh:nn";
                                   s.TimeAMString = s.TimePMString = "";
                                   s.DecimalSeparator = ',';
                                   // The thousands separator arrives as a multi-byte character but
                                   // is expected as the single char ' '.
                                   s.ThousandSeparator = ' ';
                                   s.ListSeparator = ';';
                                   s.CurrencyString = "\u20AC";
                                   s.CurrencyFormat = 3;
                                   s.NegCurrFormat = 8;
                                 })},
                      LocaleCase{"de_CH_apostrophe_sign_after_symbol",
                                 Facts("%d.%m.%Y", "%T", "%a %d %b %Y %T %Z", "", "", ".", "\u2019",
                                       "CHF", 2, 1, 1, 1, 1, 4, ""),
                                 Settings([](TFormatSettings& s) {
                                   s.ShortDateFormat = "dd.MM.yyyy";
                                   s.LongDateFormat = "ddd dd MMM yyyy";
                                   s.LongTimeFormat = "hh:nn:ss";
                                   s.ShortTimeFormat = "hh:nn";
                                   s.DateSeparator = '.';
                                   s.TimeAMString = s.TimePMString = "";
                                   // Again a multi-byte thousands separator is expected as a
                                   // single char, here an apostrophe.
                                   s.ThousandSeparator = '\'';
                                   s.CurrencyString = "CHF";
                                   // The symbol comes before, with a space, which gives
                                   // CurrencyFormat 2. n_sign_posn 4 puts the sign right after the
                                   // symbol, so NegCurrFormat is 12, "$ -1.1".
                                   s.CurrencyFormat = 2;
                                   s.NegCurrFormat = 12;
                                 })},
                      LocaleCase{"ja_JP_text_between_parts",
                                 Facts("%Y\u5E74%m\u6708%d\u65E5", "%H\u6642%M\u5206%S\u79D2",
                                       "%Y\u5E74 %b %e\u65E5 %A %H:%M:%S %Z", "\u5348\u524D",
                                       "\u5348\u5F8C", ".", ",", "\uFFE5", 0, 1, 0, 1, 0, 4),
                                 Settings([](TFormatSettings& s) {
                                   // The non-letter text between the fields is copied through
                                   // unquoted. "%A" in the date-time maps to "dddd", the full day
                                   // name.
                                   s.ShortDateFormat = "yyyy\u5E74MM\u6708dd\u65E5";
                                   s.LongDateFormat = "yyyy\u5E74 MMM d\u65E5 dddd";
                                   s.LongTimeFormat = "hh\u6642nn\u5206ss\u79D2";
                                   // The short time keeps the text after the hours but drops the
                                   // minutes' suffix along with the seconds.
                                   s.ShortTimeFormat = "hh\u6642nn";
                                   s.TimeAMString = "\u5348\u524D";
                                   s.TimePMString = "\u5348\u5F8C";
                                   s.CurrencyString = "\uFFE5";
                                   // A frac_digits of 0 becomes CurrencyDecimals 0. The symbol
                                   // comes first with no space and the sign after it (1, 0, 4),
                                   // which gives NegCurrFormat 2, "$-1.1".
                                   s.CurrencyDecimals = 0;
                                   s.NegCurrFormat = 2;
                                 })},
                      LocaleCase{"letters_in_literal_text_are_quoted",
                                 Facts("%-d de %B de %Y", "%-H.%M", "%A, %-d de %B de %Y", "", "",
                                       ",", ".", "R$", 2, 1, 1, 1, 1, 1, ""),
                                 Settings([](TFormatSettings& s) {
                                   // The literal word made of letters is wrapped in double quotes
                                   // so its letters cannot be read as format codes. "%B" maps to
                                   // "MMMM".
                                   s.ShortDateFormat = "d \"de\" MMMM \"de\" yyyy";
                                   s.LongDateFormat = "dddd, d \"de\" MMMM \"de\" yyyy";
                                   // "%-H.%M" gives "h.nn" and sets TimeSeparator to '.'. The long
                                   // and short time are equal because there are no seconds.
                                   s.LongTimeFormat = "h.nn";
                                   s.ShortTimeFormat = "h.nn";
                                   s.TimeSeparator = '.';
                                   s.TimeAMString = s.TimePMString = "";
                                   s.DecimalSeparator = ',';
                                   s.ThousandSeparator = '.';
                                   s.ListSeparator = ';';
                                   s.CurrencyString = "R$";
                                   // The symbol comes first with a space, and the sign before both
                                   // (1, 1, 1). This gives CurrencyFormat 2 and NegCurrFormat 9,
                                   // "-$ 1.1".
                                   s.CurrencyFormat = 2;
                                   s.NegCurrFormat = 9;
                                 })}),
    [](const auto& row) { return std::string(row.param.Label); });

TEST(LocaleFormatTest, eachPosixCategoryKeepsItsDefaults) {
  LocaleFacts facts =
      Facts("%d.%m.%Y", "%T", "%a %-d. %b %Y", "", "", ",", ".", "\u20AC", 2, 0, 1, 0, 1, 1, "");
  // Only the numeric category stays non-POSIX. The ',' separator is taken, while the date (from
  // the time category) and the currency keep their defaults.
  facts.TimeIsPosix = facts.MonetaryIsPosix = true;

  const TFormatSettings settings = FormatSettingsFromLocaleFacts(facts);

  EXPECT_EQ(settings.DecimalSeparator, ',');
  EXPECT_EQ(settings.ShortDateFormat, TFormatSettings{}.ShortDateFormat);
  EXPECT_EQ(settings.CurrencyString, "$");
}

TEST(LocaleFormatTest, cAndUnknownLocalesReadAsPosix) {
  // "C" and "POSIX" both map to the defaults.
  EXPECT_EQ(FormatSettingsFromLocaleFacts(ReadLocaleFacts("C")), TFormatSettings{});
  EXPECT_EQ(FormatSettingsFromLocaleFacts(ReadLocaleFacts("POSIX")), TFormatSettings{});
  // An unknown locale name does not throw. It reads as POSIX in all three categories.
  const LocaleFacts unknown = ReadLocaleFacts("xx_NOWHERE.UTF-8");
  EXPECT_TRUE(unknown.TimeIsPosix && unknown.NumericIsPosix && unknown.MonetaryIsPosix);
}

TEST(LocaleFormatTest, readsTheUsersLocaleFromTheEnvironment) {
  if (!fs::exists("/usr/bin/localedef") || !fs::exists("/usr/share/i18n/locales/de_DE")) {
    GTEST_SKIP() << "the locale sources (Debian package locales) are not installed";
  }
  const auto folder = FreshFolder();
  // -c: the source leaves the categories the test does not read undefined.
  const std::string source = std::string(KAVEX_TEST_FIXTURES) + "/de_DE_formats";
  // localedef compiles the fixture source into a locale folder inside the fresh folder.
  auto localedef = SpawnProcessStarter().Start(
      {"/usr/bin/localedef",
       {"-c", "-i", source, "-f", "UTF-8", (folder / "de_DE.UTF-8").string()},
       {}});
  ASSERT_TRUE(localedef->WaitForExit(std::chrono::minutes(2), {}));
  ASSERT_TRUE(fs::exists(folder / "de_DE.UTF-8"));
  // LOCPATH makes the C library look for locales in the fresh folder. LC_ALL is unset because it
  // would override LANG.
  ScopedEnv path("LOCPATH", folder.string());
  ScopedEnv all("LC_ALL", std::nullopt);
  ScopedEnv lang("LANG", "de_DE.UTF-8");
  {
    const TFormatSettings settings = ReadUserFormatSettings();
    EXPECT_EQ(settings.ShortDateFormat, "dd.MM.yyyy");
    EXPECT_EQ(settings.LongTimeFormat, "hh:nn:ss");
    EXPECT_EQ(settings.DecimalSeparator, ',');
    EXPECT_EQ(settings.CurrencyString, "\u20AC");
    EXPECT_EQ(settings.NegCurrFormat, 8);
  }
  // LC_MONETARY overrides LANG for the monetary category only. The second read shows that the
  // environment is read again on each call, category by category.
  ScopedEnv money("LC_MONETARY", "C");
  const TFormatSettings settings = ReadUserFormatSettings();
  EXPECT_EQ(settings.DecimalSeparator, ',');
  EXPECT_EQ(settings.CurrencyString, "$") << "the C monetary category keeps the US defaults";
}

}  // namespace
}  // namespace kavex::platform::windows
