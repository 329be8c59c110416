// The INI rules as tables of cases, shared by the tests of the document and of INI files on disk
// (on Windows, the private-profile functions of Windows).
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace kavex::platform::windows::initest {

// One change applied in a change case. For kDeleteKey the value is unused, and for kEraseSection
// both key and value are unused; the tables pass empty strings there.
struct Op {
  enum Kind { kWrite, kDeleteKey, kEraseSection } kind;
  std::string section;
  std::string key;
  std::string value;
};

// A named change case: the text before, the changes applied in order, and the exact bytes expected
// afterwards, line breaks included.
struct ChangeCase {
  // Also serves as the parameterized test's name suffix, so googletest requires it to hold only
  // letters, digits and underscores.
  const char* name;
  std::string before;
  std::vector<Op> ops;
  std::string after;
  // Lets googletest print just the case name for a failing parameter instead of the struct's
  // bytes.
  friend void PrintTo(const ChangeCase& row, std::ostream* os) { *os << row.name; }
};

// This section name holds a space and an '@'. The cases expect it to be written and matched
// verbatim between the brackets.
inline const std::string kSeedSection = "EmailCodes @example.test";
// A value holding backslashes, '>' and parentheses. The first case writes it and expects it back
// unchanged, so none of these characters has a special meaning.
inline const std::string kSeedValue =
    "1>ACME\\2>0042\\PG>3\\FL>1\\CN>Jane Roe (jroe@example.test)\\";

// Texts before and after a series of changes.
inline std::vector<ChangeCase> ChangeCases() {
  // Expected effects include these. A write matches section and key without regard to case and
  // keeps the stored spelling ("s"/"KEY" replaces "Key=old" as "Key=new"). New lines take no
  // blanks around '=' and follow the file's line break. A new key goes after the section's last
  // non-blank line. Delete then write therefore moves "jroe\1" below "other\1".
  return {ChangeCase{"new_file_gets_section_and_key_with_crlf",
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
          ChangeCase{"a_key_written_in_another_case_replaced_by_delete_then_write",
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
                     "[A]\na=1"}};
}

// A named read case: the text, the section and key looked up, and the value expected. nullopt
// means no entry is found, which is distinct from an empty value.
struct ReadCase {
  const char* name;
  std::string text;
  std::string section;
  std::string key;
  std::optional<std::string> expected;
  friend void PrintTo(const ReadCase& row, std::ostream* os) { *os << row.name; }
};

// A text and what reading one entry of it gives.
inline std::vector<ReadCase> ReadCases() {
  // The expected reads follow these rules. Names compare without case, including non-ASCII letters
  // in UTF-8 ("été" finds "ÉTÉ"), but "ß" does not match "SS". Values are trimmed and then lose
  // one matching pair of quotes, while a mismatched pair stays. Only the first matching section
  // and the first matching key are used.
  return {
      ReadCase{"names_without_case", "[Config]\r\nPrivileges=USER\r\n", "CONFIG", "privileges",
               "USER"},
      ReadCase{"blanks_around_names_and_values", " [ A ] \r\n\t k \t=  v w  \r\n", "a", "K", "v w"},
      ReadCase{"double_quotes_removed", "[A]\nk=\" v \"\n", "A", "k", " v "},
      ReadCase{"single_quotes_removed", "[A]\nk='v'\n", "A", "k", "v"},
      ReadCase{"unmatched_quotes_kept", "[A]\nk=\"v'\n", "A", "k", "\"v'"},
      ReadCase{"value_may_hold_equals_and_semicolon", "[A]\nk=a=b ;c\n", "A", "k", "a=b ;c"},
      ReadCase{"empty_value", "[A]\nk=\n", "A", "k", ""},
      ReadCase{"entries_before_any_section_ignored", "k=1\n[A]\n", "", "k", std::nullopt},
      ReadCase{"comment_is_no_key", "[A]\n  ;k=1\n", "A", ";k", std::nullopt},
      ReadCase{"text_after_the_bracket_ignored", "[A]junk\nk=1\n", "A", "k", "1"},
      ReadCase{"later_section_of_same_name_not_visited", "[A]\n[a]\nk=1\n", "A", "k", std::nullopt},
      ReadCase{"first_key_of_a_name_counts", "[A]\nk=1\nK=2\n", "A", "k", "1"},
      ReadCase{"cr_only_line_ends", "[A]\rk=1\r", "A", "k", "1"},
      ReadCase{"byte_order_mark_skipped", "\xEF\xBB\xBF[A]\nk=1\n", "A", "k", "1"},
      ReadCase{"sharp_s_is_not_ss", "[Grüße]\nÄrger=1\n", "GRÜSSE", "ärger", std::nullopt},
      ReadCase{"unicode_letters_fold", "[ÉTÉ]\nÄrger=1\n", "été", "äRGER", "1"},
      ReadCase{"line_without_equals_is_no_key", "[A]\nk\n", "A", "k", std::nullopt}};
}

}  // namespace kavex::platform::windows::initest
