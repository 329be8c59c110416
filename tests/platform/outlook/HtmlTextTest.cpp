// The text of an HTML body: whole UTF-8 characters whatever the body holds, and big bodies read
// whole.
#include <gtest/gtest.h>

#include <string>

#include "platform/outlook/HtmlText.h"

namespace kavex::platform::outlook {
namespace {

const std::string kReplacement = "\xEF\xBF\xBD";  // U+FFFD

struct Utf8Row {
  const char* name;
  std::string html;
  std::string text;
  friend void PrintTo(const Utf8Row& row, std::ostream* os) { *os << row.name; }
};

class HtmlTextUtf8 : public ::testing::TestWithParam<Utf8Row> {};

TEST_P(HtmlTextUtf8, GivesValidUtf8) { EXPECT_EQ(HtmlToText(GetParam().html), GetParam().text); }

INSTANTIATE_TEST_SUITE_P(
    Rows, HtmlTextUtf8,
    ::testing::Values(Utf8Row{"whole_characters",
                              "Gr\xC3\xBC\xC3\x9F"
                              "e \xE2\x82\xAC \xF0\x9F\x93\xA7",
                              "Gr\xC3\xBC\xC3\x9F"
                              "e \xE2\x82\xAC \xF0\x9F\x93\xA7"},
                      Utf8Row{"cut_in_two_bytes", "caf\xC3", "caf" + kReplacement},
                      Utf8Row{"cut_in_three_bytes", "<p>price \xE2\x82", "price " + kReplacement},
                      Utf8Row{"cut_in_four_bytes", "mail \xF0\x9F\x93", "mail " + kReplacement},
                      Utf8Row{"cut_before_a_tag", "a\xC3<br>b", "a" + kReplacement + "\r\nb"},
                      Utf8Row{"stray_bytes", "a\xFF\x80z", "a" + kReplacement + kReplacement + "z"},
                      Utf8Row{"encoded_surrogate", "x\xED\xA0\x80y",
                              "x" + kReplacement + kReplacement + kReplacement + "y"},
                      Utf8Row{"hex_surrogate", "&#xD800;", kReplacement},
                      Utf8Row{"decimal_low_surrogate", "a&#57343;b", "a" + kReplacement + "b"},
                      Utf8Row{"nul", "&#0;", kReplacement},
                      Utf8Row{"last_code_point", "&#x10FFFF;", "\xF4\x8F\xBF\xBF"},
                      Utf8Row{"beyond_the_last_code_point", "&#x110000; &#99999999;",
                              "&#x110000; &#99999999;"}));

// A reference is looked for only in the ten characters after its '&', so every character of the
// body is looked at a bounded number of times and the conversion is linear in the body. These
// bodies (megabytes of '&' without a ';' near it) read whole and unchanged; before that bound each
// '&' searched the rest of the body for a ';'.
struct BigRow {
  const char* name;
  std::string unit;
  std::string tail;  // after the repeated units
  std::string textOfTheTail;
  friend void PrintTo(const BigRow& row, std::ostream* os) { *os << row.name; }
};

class HtmlTextBig : public ::testing::TestWithParam<BigRow> {};

TEST_P(HtmlTextBig, ReadsWholeAndUnchanged) {
  constexpr std::size_t kBodyBytes = std::size_t{4} << 20;
  std::string units;
  for (std::size_t i = 0; i < kBodyBytes / GetParam().unit.size(); ++i) units += GetParam().unit;
  const std::string text = HtmlToText(units + GetParam().tail);
  EXPECT_EQ(text.size(), units.size() + GetParam().textOfTheTail.size());
  EXPECT_TRUE(text == units + GetParam().textOfTheTail);  // not printed: megabytes
}

INSTANTIATE_TEST_SUITE_P(Rows, HtmlTextBig,
                         ::testing::Values(BigRow{"ampersands", "&", "", ""},
                                           BigRow{"ampersands_then_a_reference", "&", "&amp;", "&"},
                                           BigRow{"unfinished_names", "&amp", "", ""},
                                           BigRow{"unfinished_numbers", "&#x41", "", ""}));

}  // namespace
}  // namespace kavex::platform::outlook
