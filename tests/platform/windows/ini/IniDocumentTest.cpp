// Windows' INI rules as a table: what is read, what a write changes, and what is refused.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/windows/ini/IniCases.h"
#include "platform/windows/ini/IniDocument.h"

namespace kavex::platform::windows {
namespace {

using initest::ChangeCase;
using initest::Op;
using initest::ReadCase;

class IniChangeTest : public testing::TestWithParam<ChangeCase> {};

TEST_P(IniChangeTest, ChangesOnlyTheLinesItMust) {
  const ChangeCase& c = GetParam();
  IniDocument document = IniDocument::Parse(c.before);
  ASSERT_EQ(document.Text(), c.before);  // reading loses no byte
  for (const Op& op : c.ops) {
    switch (op.kind) {
      case Op::kWrite:
        document.Write(op.section, op.key, op.value);
        // Reading straight after each write must return the value. This includes
        // "names_written_without_surrounding_blanks", where " A " and " k " read back "v".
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

// Uses each case's name as the suffix, e.g.
// Rules/IniChangeTest.ChangesOnlyTheLinesItMust/lf_file_stays_lf.
INSTANTIATE_TEST_SUITE_P(Rules, IniChangeTest, testing::ValuesIn(initest::ChangeCases()),
                         [](const testing::TestParamInfo<ChangeCase>& param) {
                           return std::string(param.param.name);
                         });

class IniReadTest : public testing::TestWithParam<ReadCase> {};

TEST_P(IniReadTest, ReadsAsWindowsDoes) {
  const ReadCase& c = GetParam();
  // Read returns an optional, so "empty_value" (an empty string) and a missing entry (nullopt) are
  // told apart.
  EXPECT_EQ(IniDocument::Parse(c.text).Read(c.section, c.key), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Rules, IniReadTest, testing::ValuesIn(initest::ReadCases()),
                         [](const testing::TestParamInfo<ReadCase>& param) {
                           return std::string(param.param.name);
                         });

// "x=0" comes before any section and is dropped. Sections [One] and [one] are both listed, in file
// order. KeyNames("ONE") takes only the first of them: it skips the ";c=3" comment, trims "B = 2"
// to "B", and leaves out "z" from [one].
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

// Each refused write must throw EIniFileError before touching the text. The refused inputs include
// a line break in a value ("1\n[B]" would start section B), a key with '=' or a leading ';' or
// '[', a bracket in a section name, and a key that is empty once trimmed.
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
