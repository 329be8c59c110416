// TDateTime as text: the system's patterns, the user's locale forms read back, and the ISO wire
// form.
#include <gtest/gtest.h>

#include <optional>

#include "runtime/DateTimeFormat.h"
#include "runtime/DateTimeParse.h"
#include "runtime/Exceptions.h"

namespace kavex {
namespace {

using platform::windows::TFormatSettings;

// A Tuesday afternoon with milliseconds.
const TDateTime kAfternoon = EncodeDateTime(2024, 3, 5, 14, 7, 9, 45);

// The separators and PM text differ from the pattern's own characters, so the output shows that
// ':' in a pattern prints the setting's '.', '/' prints '-', and AMPM prints "p.m.".
TFormatSettings DotTimeSettings() {
  TFormatSettings s;
  s.TimeSeparator = '.';
  s.DateSeparator = '-';
  s.TimePMString = "p.m.";
  return s;
}

TEST(DateTimeFormat, SystemPatterns) {
  struct Case {
    const char* name;
    std::string_view format;
    TDateTime value;
    const char* expected;
  };
  // Traced cases: the banner pads milliseconds to at least two digits (7 gives "07", 123 stays
  // "123"), while the tracer stamp pads to three (45 gives "045"). An am/pm marker switches "hh"
  // to 12 hours, so midnight is 12 AM. An "m" after "d" is a month ("5-3-24"), but after an hour
  // it is minutes, even across quoted text. Quoted text and meaningless letters are copied as they
  // are.
  const Case cases[] = {
      {"banner, two-digit milliseconds", kStartupBannerFormat, kAfternoon,
       "2024-03-05 14.07.09.45"},
      {"banner, small milliseconds padded to two", kStartupBannerFormat,
       EncodeDateTime(2024, 3, 5, 14, 7, 9, 7), "2024-03-05 14.07.09.07"},
      {"banner, three-digit milliseconds", kStartupBannerFormat,
       EncodeDateTime(2024, 3, 5, 14, 7, 9, 123), "2024-03-05 14.07.09.123"},
      {"tracer stamp", kTracerTimeStampFormat, kAfternoon, "20240305-14.07.09.045"},
      {"elapsed time", kElapsedTimeFormat, EncodeTime(1, 2, 5, 0), "01.02.05"},
      {"hour and minute with PM", kTimeOfDayAmPmFormat, kAfternoon, "02.07PM"},
      {"midnight is 12 AM", kTimeOfDayAmPmFormat, EncodeTime(0, 5, 0, 0), "12.05AM"},
      {"noon is 12 PM", kTimeOfDayAmPmFormat, EncodeTime(12, 0, 0, 0), "12.00PM"},
      {"marker in the pattern's case", "hh:mmam/pm", kAfternoon, "02.07pm"},
      {"one-letter marker", "h a/p", EncodeTime(9, 0, 0, 0), "9 a"},
      {"settings' marker", "h:mm AMPM", kAfternoon, "2.07 p.m."},
      {"no marker, 24 hours", "h:n:s", kAfternoon, "14.7.9"},
      {"date separator and short year", "d/m/yy", kAfternoon, "5-3-24"},
      {"names", "dddd, mmmm d, yyyy", kAfternoon, "Tuesday, March 5, 2024"},
      {"short names", "ddd mmm", kAfternoon, "Tue Mar"},
      {"quoted text", "'h:m' \"yyyy\" hh", kAfternoon, "h:m yyyy 14"},
      {"minutes after an hour across text", "h 'x' m", kAfternoon, "14 x 7"},
      {"milliseconds unpadded and padded", "z|zzz", kAfternoon, "45|045"},
      {"four-digit year is padded", "yyyy", EncodeDate(987, 6, 1), "0987"},
      {"letters without meaning stay", "x Q", kAfternoon, "x Q"},
      {"before day zero", "yyyy-mm-dd hh:nn", -1.25, "1899-12-29 06.00"},
  };
  const TFormatSettings settings = DotTimeSettings();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FormatDateTime(c.format, c.value, settings), c.expected);
  }
}

// ShortDateFormat names "c", which would expand into itself again, so expansion must stop rather
// than recurse. "t" still gives "2:07 PM" and "tt" uses LongTimeFormat to give "14:07".
TEST(DateTimeFormat, NestedPatternsStopExpanding) {
  TFormatSettings s;
  s.ShortDateFormat = "c";  // names itself
  s.LongTimeFormat = "hh:nn";
  EXPECT_EQ(FormatDateTime("t|tt", kAfternoon, s), "2:07 PM|14:07");
  EXPECT_NO_THROW(FormatDateTime("c", kAfternoon, s));
}

// One locale case holds its settings, the value and the text, which must be both the formatted
// output and readable input.
struct LocaleCase {
  const char* name;
  TFormatSettings settings;
  TDateTime value;
  const char* text;
};

// Changes only the date and time patterns and their separators, leaving every other setting at its
// default.
TFormatSettings Locale(const char* shortDate, char dateSep, const char* longTime, char timeSep) {
  TFormatSettings s;
  s.ShortDateFormat = shortDate;
  s.DateSeparator = dateSep;
  s.LongTimeFormat = longTime;
  s.TimeSeparator = timeSep;
  return s;
}

TEST(DateTimeLocale, WritesAndReadsBack) {
  const TDateTime noMs = EncodeDateTime(2024, 3, 5, 14, 7, 9, 0);
  // Default settings give the US form "3/5/2024 2:07:09 PM". A value at exactly midnight is
  // written without any time part, and 00:30 is written as 12:30:00 AM.
  const LocaleCase cases[] = {
      {"United States", TFormatSettings{}, noMs, "3/5/2024 2:07:09 PM"},
      {"German", Locale("dd.MM.yyyy", '.', "HH:mm:ss", ':'), noMs, "05.03.2024 14:07:09"},
      {"year first, dotted time", Locale("yyyy-MM-dd", '-', "hh.mm.ss", '.'), noMs,
       "2024-03-05 14.07.09"},
      {"two-digit year", Locale("dd/MM/yy", '/', "HH:mm", ':'),
       EncodeDateTime(2024, 3, 5, 14, 7, 0, 0), "05/03/24 14:07"},
      {"midnight has no time", TFormatSettings{}, EncodeDate(2024, 12, 31), "12/31/2024"},
      {"morning", TFormatSettings{}, EncodeDateTime(2025, 1, 2, 0, 30, 0, 0),
       "1/2/2025 12:30:00 AM"},
  };
  for (const LocaleCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FormatDateTimeLocale(c.value, c.settings), c.text);
    TDateTime read = 0;
    // The text must also parse back to the same value, which proves that formatting and parsing
    // use the same locale rules.
    ASSERT_TRUE(TryStrToDateTimeLocale(c.text, c.settings, read));
    EXPECT_DOUBLE_EQ(read, c.value);
  }
  EXPECT_EQ(FormatDateLocale(noMs, TFormatSettings{}), "3/5/2024");
  EXPECT_EQ(FormatTimeLocale(noMs, TFormatSettings{}), "2:07:09 PM");
}

TEST(DateTimeLocale, ReadsTheFormsUsersType) {
  const TFormatSettings us;
  struct Case {
    const char* text;
    TDateTime value;
  };
  // The parser accepts extra blanks, a lowercase marker, the marker before the time, an hour alone
  // with a marker ("3 PM"), and fractional seconds as parts of a second: ".25" is 250 ms and ".5"
  // is 500 ms.
  const Case cases[] = {
      {"12/31/2024 11:59 PM", EncodeDateTime(2024, 12, 31, 23, 59, 0, 0)},
      {" 1 / 2 / 2024   13:05:01 ", EncodeDateTime(2024, 1, 2, 13, 5, 1, 0)},
      {"1/2/2024 1:05:01.25", EncodeDateTime(2024, 1, 2, 1, 5, 1, 250)},
      {"2:05 pm", EncodeTime(14, 5, 0, 0)},
      {"PM 2:05", EncodeTime(14, 5, 0, 0)},
      {"12:30 AM", EncodeTime(0, 30, 0, 0)},
      {"3 PM", EncodeTime(15, 0, 0, 0)},
      {"13:00:00.5", EncodeTime(13, 0, 0, 500)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_DOUBLE_EQ(StrToDateTimeLocale(c.text, us), c.value);
  }
  int year = 0, month = 0, day = 0;
  // A date typed without a year takes the current year from Now(), so the expected values are
  // built from that year.
  DecodeDate(Now(), year, month, day);
  EXPECT_DOUBLE_EQ(StrToDateTimeLocale("3/5 14:07", us), EncodeDateTime(year, 3, 5, 14, 7, 0, 0));
  // With the German settings, "05.03" reads day first, as March 5.
  EXPECT_DOUBLE_EQ(StrToDateLocale("05.03", Locale("dd.MM.yyyy", '.', "HH:mm:ss", ':')),
                   EncodeDate(year, 3, 5));
  EXPECT_DOUBLE_EQ(StrToTimeLocale("02:07PM", us), EncodeTime(14, 7, 0, 0));
  EXPECT_DOUBLE_EQ(StrToDateLocale("2/29/2024", us), EncodeDate(2024, 2, 29));
}

TEST(DateTimeLocale, RefusesWhatIsNotADateOrTime) {
  const TFormatSettings us;
  // The refused texts are month 13, February 30, hour 25, an unknown marker, a lone number, 13
  // with PM, trailing text, an unfinished date or time, and the ISO form. The value is seeded with
  // 42 to show that it stays untouched.
  for (const char* text : {"", "13/1/2024", "2/30/2024", "1/2/2024 25:00", "1/2/2024 1:00 XM", "3",
                           "13:00 PM", "1/2/2024 x", "1/2/", "2024-01-02T10:00:00", "10:"}) {
    SCOPED_TRACE(text);
    TDateTime value = 42;
    EXPECT_FALSE(TryStrToDateTimeLocale(text, us, value));
    EXPECT_EQ(value, 42);
  }
  try {
    StrToDateTimeLocale("soon", us);
    FAIL() << "no exception";
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "'soon' is not a valid date and time");
  }
  // The time-only reader refuses a date, and the date-only reader refuses a time.
  EXPECT_THROW(StrToTimeLocale("1/2/2024", us), EConvertError);
  EXPECT_THROW(StrToDateLocale("10:00", us), EConvertError);
}

TEST(DateTimeISO, WritesTheWireForm) {
  // The ISO form always has a four-digit year and three-digit milliseconds, and -1.25 writes as
  // 06:00 on the day before day zero.
  EXPECT_EQ(DateTimeToISO(kAfternoon), "2024-03-05T14:07:09.045");
  EXPECT_EQ(DateTimeToISO(EncodeDate(1, 1, 1)), "0001-01-01T00:00:00.000");
  EXPECT_EQ(DateTimeToISO(-1.25), "1899-12-29T06:00:00.000");
}

TEST(DateTimeISO, ReadsTheWireFormAndItsVariants) {
  struct Case {
    const char* text;
    TDateTime value;
    std::optional<int> offset;
  };
  // Seconds with more than three decimals are cut, not rounded, so .123456 gives 123 ms. The
  // offset comes back in minutes (Z is 0, +02:00 is 120, -05:30 is -330, none is nullopt), and the
  // value stays the written clock time without being shifted by the offset.
  const Case cases[] = {
      {"2024-03-05T14:07:09.045", kAfternoon, std::nullopt},
      {"2024-03-05T14:07:09", EncodeDateTime(2024, 3, 5, 14, 7, 9, 0), std::nullopt},
      {"2024-03-05T14:07:09.5", EncodeDateTime(2024, 3, 5, 14, 7, 9, 500), std::nullopt},
      {"2024-03-05T14:07:09.123456", EncodeDateTime(2024, 3, 5, 14, 7, 9, 123), std::nullopt},
      {"2024-03-05T14:07:09Z", EncodeDateTime(2024, 3, 5, 14, 7, 9, 0), 0},
      {"2024-03-05T14:07:09.045+02:00", kAfternoon, 120},
      {"2024-03-05T14:07:09-05:30", EncodeDateTime(2024, 3, 5, 14, 7, 9, 0), -330},
      {"1899-12-29T06:00:00.000", -1.25, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Seeded with 999 so that a nullopt result proves the parser wrote to it.
    std::optional<int> offset = 999;
    EXPECT_DOUBLE_EQ(ISOToDateTime(c.text, &offset), c.value);
    EXPECT_EQ(offset, c.offset);
  }
}

TEST(DateTimeISO, RefusesMalformedText) {
  // The refused texts cover a missing time, a one-digit month, a space instead of T, February 30,
  // hour 24, a dot without digits, a short offset, trailing characters, offset hour 24, year 0000
  // and missing seconds.
  for (const char* text :
       {"", "2024-03-05", "2024-3-05T14:07:09", "2024-03-05 14:07:09", "2024-02-30T00:00:00",
        "2024-03-05T24:00:00", "2024-03-05T14:07:09.", "2024-03-05T14:07:09+2",
        "2024-03-05T14:07:09Zx", "2024-03-05T14:07:09+24:00", "2024-03-05T14:07:09 ",
        "0000-01-01T00:00:00", "2024-03-05T14:07"}) {
    SCOPED_TRACE(text);
    TDateTime value = 42;
    EXPECT_FALSE(TryISOToDateTime(text, value));
    EXPECT_EQ(value, 42);
    // ISOToDateTime is called here without an offset pointer, and it must still throw on the same
    // text.
    EXPECT_THROW(ISOToDateTime(text), EConvertError);
  }
}

}  // namespace
}  // namespace kavex
