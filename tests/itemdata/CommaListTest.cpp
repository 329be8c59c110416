// The comma list under every state string: the writer's quoting and the lenient reader.
#include "src/itemdata/CommaList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kavex {
namespace {

using Items = std::vector<std::string>;

// One writer case holds the items in and the exact text out; name gives readable test names.
struct WriteCase {
  const char* name;
  Items items;
  std::string expected;
  friend void PrintTo(const WriteCase& row, std::ostream* os) { *os << row.name; }
};

class CommaListWrite : public testing::TestWithParam<WriteCase> {};

TEST_P(CommaListWrite, WritesTheExactText) {
  EXPECT_EQ(WriteCommaList(GetParam().items), GetParam().expected);
}

// An item is quoted only when it contains a comma, a quote or a code below 33 (space, tab, line
// breaks, other control codes), and quotes inside are doubled. Codes from 33 up, 0x7F and UTF-8
// bytes stay bare. A lone empty item must be written as two quotes, or it would read back as an
// empty list. With two or more items, the commas alone carry the empty ones.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommaListWrite,
    testing::Values(
        WriteCase{"EmptyList", {}, ""}, WriteCase{"OneEmptyItem", {""}, "\"\""},
        WriteCase{"TwoEmptyItems", {"", ""}, ","},
        WriteCase{"EmptyItemBetween", {"a", "", "b"}, "a,,b"},
        WriteCase{"TrailingEmptyItem", {"a", ""}, "a,"},
        WriteCase{"PlainItems", {"ParentOID", "1234"}, "ParentOID,1234"},
        WriteCase{"Space", {"Acme Lease"}, "\"Acme Lease\""},
        WriteCase{"Comma", {"a,b"}, "\"a,b\""},
        WriteCase{"QuoteDoubled", {"say \"hi\""}, "\"say \"\"hi\"\"\""},
        WriteCase{"QuoteInside", {"a\"b"}, "\"a\"\"b\""}, WriteCase{"Tab", {"a\tb"}, "\"a\tb\""},
        WriteCase{"CarriageReturnLineFeed", {"a\r\nb"}, "\"a\r\nb\""},
        WriteCase{"ControlCodeOne", {"\x01"}, "\"\x01\""},
        WriteCase{"CodeThirtyThreeUnquoted",
                  {"!#$%&'()*+-./:;<=>?@[\\]^_`{|}~\x7f"},
                  "!#$%&'()*+-./:;<=>?@[\\]^_`{|}~\x7f"},
        WriteCase{"NonAsciiUnquoted",
                  {"M\xc3\xbcller\xc2\xa0\xe2\x82\xac\xf0\x9f\x93\xa7"},
                  "M\xc3\xbcller\xc2\xa0\xe2\x82\xac\xf0\x9f\x93\xa7"},
        WriteCase{"OnlyTheItemsThatNeedIt", {"a b", "c", "", "d\"e"}, "\"a b\",c,,\"d\"\"e\""}),
    [](const auto& row) { return std::string(row.param.name); });

struct ReadCase {
  const char* name;
  std::string text;
  Items expected;
  friend void PrintTo(const ReadCase& row, std::ostream* os) { *os << row.name; }
};

class CommaListRead : public testing::TestWithParam<ReadCase> {};

TEST_P(CommaListRead, ReadsTheItems) {
  EXPECT_EQ(ReadCommaList(GetParam().text), GetParam().expected);
}

// Outside quotes, blanks split items just as commas do and are otherwise skipped. A comma at the
// very end adds an empty item, but a comma followed only by blanks adds none. An unclosed quote
// takes the rest of the text, text after a closing quote starts a new item, and a NUL ends the
// text even inside quotes.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommaListRead,
    testing::Values(
        ReadCase{"EmptyText", "", {}}, ReadCase{"OnlyBlanks", " \t\r\n", {}},
        ReadCase{"TwoQuotes", "\"\"", {""}}, ReadCase{"LoneQuote", "\"", {""}},
        ReadCase{"Plain", "a,b", {"a", "b"}},
        ReadCase{"SpaceOutsideQuotesSplits", "A,b c", {"A", "b", "c"}},
        ReadCase{"BlanksAroundItemsSkipped", " \ta ,\r\n b \n", {"a", "b"}},
        ReadCase{"TrailingComma", "a,", {"a", ""}},
        ReadCase{"TrailingCommaThenBlankGivesNoItem", "a, ", {"a"}},
        ReadCase{"ConsecutiveCommas", "a,,b", {"a", "", "b"}},
        ReadCase{"OnlyAComma", ",", {"", ""}}, ReadCase{"LeadingComma", ",x", {"", "x"}},
        ReadCase{"DoubledQuote", "\"a\"\"b\"", {"a\"b"}},
        ReadCase{"QuotedCommaAndSpace", "\"x, y\",z", {"x, y", "z"}},
        ReadCase{"QuotedBlanksKept", "\" a\t\r\n\"", {" a\t\r\n"}},
        ReadCase{"UnterminatedQuote", "\"abc", {"abc"}},
        ReadCase{"UnterminatedQuoteTwoCharacters", "a,\"bc", {"a", "bc"}},
        ReadCase{"UnterminatedQuoteEndingInPair", "\"a\"\"", {"a\""}},
        ReadCase{"TextAfterClosingQuote", "\"a\"b", {"a", "b"}},
        ReadCase{"QuotedItemsSeparatedBySpace", "\"a\" \"b\"", {"a", "b"}},
        ReadCase{"QuoteInsideUnquotedItemKept", "a\"b,c", {"a\"b", "c"}},
        ReadCase{"NonAscii", "M\xc3\xbcller,\xe2\x82\xac", {"M\xc3\xbcller", "\xe2\x82\xac"}},
        ReadCase{"TextEndsAtNul", std::string("a,b\0c,d", 7), {"a", "b"}},
        ReadCase{"NulInsideQuotes", std::string("\"a\0b\",c", 7), {"a"}}),
    [](const auto& row) { return std::string(row.param.name); });

// Round trip: whatever the writer emits, the reader must give back the same items, including an
// item that is itself a quoted state string.
TEST(CommaList, AnyItemsReadBackAsWritten) {
  const std::vector<Items> lists = {
      {},
      {""},
      {"", ""},
      {"a", ""},
      {"", "a"},
      {" lead", "trail ", " "},
      {"\"", "\"\"", "a\"", "\"a"},
      {"a,b", ",", ",,"},
      {"\t", "\r\n", "x\x1fy"},
      {"ParentDescription,\"Acme Lease\",ParentOID,1234", "Jane"},
  };
  for (const Items& items : lists) {
    const std::string text = WriteCommaList(items);
    SCOPED_TRACE(text);
    EXPECT_EQ(ReadCommaList(text), items);
  }
}

}  // namespace
}  // namespace kavex
