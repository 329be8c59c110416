// Windows' INI rules as a table: what is read, what a write changes, and what is refused.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/windows/ini/IniDocument.h"

namespace kavex::platform::windows {
namespace {

struct Op {
  enum Kind { kWrite, kDeleteKey, kEraseSection } kind;
  std::string section;
  std::string key;
  std::string value;
};

struct ChangeCase {
  const char* name;
  std::string before;
  std::vector<Op> ops;
  std::string after;
  friend void PrintTo(const ChangeCase& row, std::ostream* os) { *os << row.name; }
};

class IniChangeTest : public testing::TestWithParam<ChangeCase> {};

TEST_P(IniChangeTest, ChangesOnlyTheLinesItMust) {
  const ChangeCase& c = GetParam();
  IniDocument document = IniDocument::Parse(c.before);
  ASSERT_EQ(document.Text(), c.before);  // reading loses no byte
  for (const Op& op : c.ops) {
    switch (op.kind) {
      case Op::kWrite:
        document.Write(op.section, op.key, op.value);
        EXPECT_EQ(document.Read(op.section, op.key), op.value);
        break;
      case Op::kDeleteKey:
        document.DeleteKey(op.section, op.key);
        break;
      case Op::kEraseSection:
        document.EraseSection(op.section);
        break;
    }
  }
  EXPECT_EQ(document.Text(), c.after);
}

const std::string kSeedSection = "EmailCodes @example.test";
const std::string kSeedValue = "1>ACME\\2>0042\\PG>3\\FL>1\\CN>Jane Roe (jroe@example.test)\\";

INSTANTIATE_TEST_SUITE_P(
    Rules, IniChangeTest,
    testing::Values(ChangeCase{"new_file_gets_section_and_key_with_crlf",
                               "",
                               {{Op::kWrite, kSeedSection, "jroe\\1", kSeedValue}},
                               "[" + kSeedSection + "]\r\njroe\\1=" + kSeedValue + "\r\n"},
                    ChangeCase{"existing_key_replaced_in_place_keeping_its_case",
                               "[S]\r\nKey=old\r\nOther=1\r\n",
                               {{Op::kWrite, "s", "KEY", "new"}},
                               "[S]\r\nKey=new\r\nOther=1\r\n"},
                    ChangeCase{"new_key_after_the_sections_last_non_blank_line",
                               "[A]\r\na=1\r\n\r\n[B]\r\nb=2\r\n",
                               {{Op::kWrite, "A", "c", "3"}},
                               "[A]\r\na=1\r\nc=3\r\n\r\n[B]\r\nb=2\r\n"},
                    ChangeCase{"missing_section_appended_at_the_end",
                               "[A]\r\na=1\r\n",
                               {{Op::kWrite, "B", "b", "2"}},
                               "[A]\r\na=1\r\n[B]\r\nb=2\r\n"},
                    ChangeCase{"last_line_without_break_gets_one",
                               "[A]\r\na=1",
                               {{Op::kWrite, "A", "b", "2"}},
                               "[A]\r\na=1\r\nb=2\r\n"},
                    ChangeCase{"lf_file_stays_lf",
                               "[A]\na=1\n",
                               {{Op::kWrite, "A", "b", "2"}, {Op::kWrite, "C", "c", "3"}},
                               "[A]\na=1\nb=2\n[C]\nc=3\n"},
                    ChangeCase{"comments_and_blank_lines_kept",
                               "; top\r\n[A]\r\n; about a\r\n  a = 1 \r\n\r\n",
                               {{Op::kWrite, "a", "A", "2"}},
                               "; top\r\n[A]\r\n; about a\r\na=2\r\n\r\n"},
                    ChangeCase{"only_the_first_matching_section_counts",
                               "[A]\r\nx=1\r\n[a]\r\nx=2\r\n",
                               {{Op::kWrite, "A", "X", "3"}},
                               "[A]\r\nx=3\r\n[a]\r\nx=2\r\n"},
                    ChangeCase{"delete_key_removes_the_first_match",
                               "[A]\r\nk=1\r\nK=2\r\n",
                               {{Op::kDeleteKey, "a", "K", ""}},
                               "[A]\r\nK=2\r\n"},
                    ChangeCase{
                        "a_key_written_in_another_case_replaced_by_delete_then_write",
                        "[" + kSeedSection + "]\r\nJROE\\1=old\r\nother\\1=x\r\n",
                        {{Op::kDeleteKey, "EMAILCODES @EXAMPLE.TEST", "jroe\\1", ""},
                         {Op::kWrite, kSeedSection, "jroe\\1", kSeedValue}},
                        "[" + kSeedSection + "]\r\nother\\1=x\r\njroe\\1=" + kSeedValue + "\r\n"},
                    ChangeCase{"erase_section_takes_its_lines",
                               "[A]\r\na=1\r\n; note\r\n[B]\r\nb=2\r\n",
                               {{Op::kEraseSection, "a", "", ""}},
                               "[B]\r\nb=2\r\n"},
                    ChangeCase{"names_written_without_surrounding_blanks",
                               "",
                               {{Op::kWrite, " A ", " k ", "v"}},
                               "[A]\r\nk=v\r\n"},
                    ChangeCase{"deleting_what_is_missing_changes_nothing",
                               "[A]\na=1",
                               {{Op::kDeleteKey, "A", "b", ""},
                                {Op::kDeleteKey, "B", "a", ""},
                                {Op::kEraseSection, "B", "", ""}},
                               "[A]\na=1"}),
    [](const testing::TestParamInfo<ChangeCase>& param) { return std::string(param.param.name); });

struct ReadCase {
  const char* name;
  std::string text;
  std::string section;
  std::string key;
  std::optional<std::string> expected;
  friend void PrintTo(const ReadCase& row, std::ostream* os) { *os << row.name; }
};

class IniReadTest : public testing::TestWithParam<ReadCase> {};

TEST_P(IniReadTest, ReadsAsWindowsDoes) {
  const ReadCase& c = GetParam();
  EXPECT_EQ(IniDocument::Parse(c.text).Read(c.section, c.key), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, IniReadTest,
    testing::Values(
        ReadCase{"names_without_case", "[Config]\r\nPrivileges=USER\r\n", "CONFIG", "privileges",
                 "USER"},
        ReadCase{"blanks_around_names_and_values", " [ A ] \r\n\t k \t=  v w  \r\n", "a", "K",
                 "v w"},
        ReadCase{"double_quotes_removed", "[A]\nk=\" v \"\n", "A", "k", " v "},
        ReadCase{"single_quotes_removed", "[A]\nk='v'\n", "A", "k", "v"},
        ReadCase{"unmatched_quotes_kept", "[A]\nk=\"v'\n", "A", "k", "\"v'"},
        ReadCase{"value_may_hold_equals_and_semicolon", "[A]\nk=a=b ;c\n", "A", "k", "a=b ;c"},
        ReadCase{"empty_value", "[A]\nk=\n", "A", "k", ""},
        ReadCase{"entries_before_any_section_ignored", "k=1\n[A]\n", "", "k", std::nullopt},
        ReadCase{"comment_is_no_key", "[A]\n  ;k=1\n", "A", ";k", std::nullopt},
        ReadCase{"text_after_the_bracket_ignored", "[A]junk\nk=1\n", "A", "k", "1"},
        ReadCase{"later_section_of_same_name_not_visited", "[A]\n[a]\nk=1\n", "A", "k",
                 std::nullopt},
        ReadCase{"first_key_of_a_name_counts", "[A]\nk=1\nK=2\n", "A", "k", "1"},
        ReadCase{"cr_only_line_ends", "[A]\rk=1\r", "A", "k", "1"},
        ReadCase{"byte_order_mark_skipped", "\xEF\xBB\xBF[A]\nk=1\n", "A", "k", "1"},
        ReadCase{"sharp_s_is_not_ss", "[Grüße]\nÄrger=1\n", "GRÜSSE", "ärger", std::nullopt},
        ReadCase{"unicode_letters_fold", "[ÉTÉ]\nÄrger=1\n", "été", "äRGER", "1"},
        ReadCase{"line_without_equals_is_no_key", "[A]\nk\n", "A", "k", std::nullopt}),
    [](const testing::TestParamInfo<ReadCase>& param) { return std::string(param.param.name); });

TEST(IniDocumentTest, ListsSectionsAndTheKeysOfTheFirstMatchingSection) {
  const IniDocument document =
      IniDocument::Parse("x=0\n[One]\na=1\n;c=3\nB = 2\n\n[Two]\n[one]\nz=9\n");
  EXPECT_EQ(document.SectionNames(), (std::vector<std::string>{"One", "Two", "one"}));
  EXPECT_EQ(document.KeyNames("ONE"), (std::vector<std::string>{"a", "B"}));
  EXPECT_TRUE(document.KeyNames("Two").empty());
  EXPECT_TRUE(document.SectionExists("two"));
  EXPECT_FALSE(document.SectionExists("Three"));
}

struct RefusedCase {
  const char* name;
  std::string section;
  std::string key;
  std::string value;
  friend void PrintTo(const RefusedCase& row, std::ostream* os) { *os << row.name; }
};

class IniRefusedTest : public testing::TestWithParam<RefusedCase> {};

TEST_P(IniRefusedTest, RefusesWhatWouldMakeOneEntryAnotherAndChangesNothing) {
  const RefusedCase& c = GetParam();
  const std::string before = "[A]\r\nk=1\r\n";
  IniDocument document = IniDocument::Parse(before);
  EXPECT_THROW(document.Write(c.section, c.key, c.value), EIniFileError);
  EXPECT_EQ(document.Text(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, IniRefusedTest,
    testing::Values(RefusedCase{"lf_in_value", "A", "k", "1\n[B]"},
                    RefusedCase{"cr_in_value", "A", "k", "1\rx=2"},
                    RefusedCase{"crlf_in_key", "A", "k\r\nx", "1"},
                    RefusedCase{"lf_in_section", "A\nB", "k", "1"},
                    RefusedCase{"nul_in_value", "A", "k", std::string("a\0b", 3)},
                    RefusedCase{"equals_in_key", "A", "a=b", "1"},
                    RefusedCase{"key_starting_with_semicolon", "A", " ;k", "1"},
                    RefusedCase{"key_starting_with_bracket", "A", "[B]", "1"},
                    RefusedCase{"empty_key", "A", "  ", "1"},
                    RefusedCase{"bracket_in_section", "A]x", "k", "1"}),
    [](const testing::TestParamInfo<RefusedCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace kavex::platform::windows
