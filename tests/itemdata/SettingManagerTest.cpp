// The state-string list: writing, reading, lookups by name and the edit flag.
#include "src/itemdata/untSYSSettingManager.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "VariantPrinter.h"
#include "runtime/Exceptions.h"

namespace kavex {
namespace {

using Entries = std::vector<std::pair<std::string, Variant>>;

// Builds a list by calling AddValue once per entry, in order. AddValue matches names without
// regard to letter case, so two rows whose names differ only in case would merge into one entry.
TSYSSettingStorageList ListOf(const Entries& entries) {
  TSYSSettingStorageList list;
  for (const auto& [name, value] : entries) list.AddValue(name, value);
  return list;
}

// Reads the list back through the index accessors 0 to Count()-1. Comparing the result checks the
// order of the entries as well as each name and value.
Entries EntriesOf(const TSYSSettingStorageList& list) {
  Entries entries;
  for (int i = 0; i < list.Count(); ++i) {
    entries.emplace_back(list.ValueNameByIndex(i), list.ValueByIndex(i));
  }
  return entries;
}

// One writing row: the name labels the case in failure output and in the generated test name, and
// expected is the whole text AsString must produce.
struct WriteCase {
  const char* name;
  Entries entries;
  std::string expected;
  friend void PrintTo(const WriteCase& row, std::ostream* os) { *os << row.name; }
};

class StateStringWrite : public testing::TestWithParam<WriteCase> {};

// Compares the complete text, so separators, quoting and which entries are left out are all
// checked.
TEST_P(StateStringWrite, WritesTheExactText) {
  EXPECT_EQ(ListOf(GetParam().entries).AsString(), GetParam().expected);
}

// Entries are written as name,value pairs joined by commas, and booleans appear as True and False.
// Empty text, the default Variant and Null drop the whole pair, name included, while zero is kept.
// A value or name with a space or quote is put in double quotes, and inner quotes are doubled: 5"
// pipe is written as "5"" pipe".
INSTANTIATE_TEST_SUITE_P(
    Cases, StateStringWrite,
    testing::Values(
        WriteCase{"EmptyList", {}, ""},
        WriteCase{"KindsInOrder",
                  {{"Oid", Variant(-1234)},
                   {"Type", Variant(std::uint8_t{6})},
                   {"Field", Variant(std::uint16_t{513})},
                   {"On", Variant(true)},
                   {"Off", Variant(false)},
                   {"Text", Variant("Jane")}},
                  "Oid,-1234,Type,6,Field,513,On,True,Off,False,Text,Jane"},
        WriteCase{"ZeroIsWritten", {{"A", Variant(0)}}, "A,0"},
        WriteCase{"EmptyTextEmptyAndNullLeftOut",
                  {{"A", Variant("")}, {"B", Variant()}, {"C", Variant::Null()}, {"D", Variant(1)}},
                  "D,1"},
        WriteCase{"OnlyLeftOutValues", {{"A", Variant("")}}, ""},
        WriteCase{"SpaceQuoted",
                  {{"ParentDescription", Variant("Acme Lease")}},
                  "ParentDescription,\"Acme Lease\""},
        WriteCase{"QuoteDoubledInsideQuotes", {{"N", Variant("5\" pipe")}}, "N,\"5\"\" pipe\""},
        WriteCase{"BlankValueIsWritten", {{"N", Variant(" ")}}, "N,\" \""},
        WriteCase{"NameNeedingQuotes", {{"a name", Variant(1)}}, "\"a name\",1"}),
    [](const auto& row) { return std::string(row.param.name); });

// One reading row: the state text to parse and the name/value pairs the list must then hold, in
// order.
struct ReadCase {
  const char* name;
  std::string text;
  Entries expected;
  friend void PrintTo(const ReadCase& row, std::ostream* os) { *os << row.name; }
};

class StateStringRead : public testing::TestWithParam<ReadCase> {};

// Parses the row's text into a fresh list and compares every entry in order.
TEST_P(StateStringRead, ReadsTextEntriesInOrder) {
  TSYSSettingStorageList list;
  list.SetAsString(GetParam().text);
  EXPECT_EQ(EntriesOf(list), GetParam().expected);
}

// Every value read back is a text Variant, even "1234" and "True". A space outside quotes splits
// items like a comma, so "A,b c" gives the items A, b and c; the c has no partner and is dropped.
// A name repeated in another case is kept as a second entry. A quoted value keeps its commas and
// line breaks, and each doubled quote becomes one quote.
INSTANTIATE_TEST_SUITE_P(
    Cases, StateStringRead,
    testing::Values(
        ReadCase{"EmptyText", "", {}},
        ReadCase{"ValuesAreText",
                 "ParentOID,1234,ShouldSave,True",
                 {{"ParentOID", Variant("1234")}, {"ShouldSave", Variant("True")}}},
        ReadCase{"SpaceOutsideQuotesSplitsAndOddItemDropped", "A,b c", {{"A", Variant("b")}}},
        ReadCase{"OddLastItemDropped", "A,1,B", {{"A", Variant("1")}}},
        ReadCase{"SameNameTwiceKeptTwice", "A,1,a,2", {{"A", Variant("1")}, {"a", Variant("2")}}},
        ReadCase{"TrailingCommaGivesEmptyValue", "A,", {{"A", Variant("")}}},
        ReadCase{"EmptyName", ",x", {{"", Variant("x")}}},
        ReadCase{"QuotedValue", "N,\"a, \"\"b\"\"\r\n\"", {{"N", Variant("a, \"b\"\r\n")}}}),
    [](const auto& row) { return std::string(row.param.name); });

// Writes eleven awkward values under V0 to V10, including separators, quotes, control bytes and
// non-ASCII bytes, and then reads the text back. Each value must return unchanged, and writing the
// read list must give the same text again, so whatever the reader would split or strip, the writer
// has quoted.
TEST(StateString, AwkwardValuesReadBackUnchanged) {
  const std::vector<std::string> values = {"a b",  "a,b",        "a\tb",         "a\rb",
                                           "a\nb", "say \"hi\"", "\"",           " ",
                                           ",",    "x\x01y",     "M\xc3\xbcller"};
  TSYSSettingStorageList written;
  for (std::size_t i = 0; i < values.size(); ++i) {
    written.AddValue("V" + std::to_string(i), Variant(values[i]));
  }
  TSYSSettingStorageList read;
  read.SetAsString(written.AsString());
  // ASSERT stops the test here, so the per-value loop never runs against a list of the wrong size.
  ASSERT_EQ(read.Count(), static_cast<int>(values.size()));
  for (std::size_t i = 0; i < values.size(); ++i) {
    EXPECT_EQ(read.ValueAsString("V" + std::to_string(i)), values[i]);
  }
  // Same text after a second write: quoting depends only on the text of the value, and text is all
  // the read list holds.
  EXPECT_EQ(read.AsString(), written.AsString());
}

// After a round trip every value is text, but the typed conversions recover it: "True" gives true,
// "0" gives 0 and "-42" gives -42. Empty text, Null and the default Variant were never written, so
// those names are absent after reading.
TEST(StateString, TypedValuesAfterWritingAndReading) {
  TSYSSettingStorageList written;
  written.AddValue("Flag", Variant(true));
  written.AddValue("Zero", Variant(0));
  written.AddValue("Oid", Variant(-42));
  written.AddValue("Empty", Variant(""));
  written.AddValue("Null", Variant::Null());
  written.AddValue("Nothing", Variant());
  TSYSSettingStorageList read;
  read.SetAsString(written.AsString());
  EXPECT_EQ(read.GetValues("Flag"), Variant("True"));
  EXPECT_TRUE(read.GetValues("Flag").AsBoolean());
  EXPECT_EQ(read.GetValues("Zero").AsInteger(), 0);
  // Zero survives the round trip because the writer keeps 0, unlike empty text.
  EXPECT_TRUE(read.ValueExists("Zero"));
  EXPECT_EQ(read.GetValues("Oid").AsInteger(), -42);
  // An absent name reads as an Empty Variant, which converts to 0, false and "" without raising.
  for (const char* absent : {"Empty", "Null", "Nothing"}) {
    EXPECT_FALSE(read.ValueExists(absent));
    EXPECT_TRUE(read.GetValues(absent).IsEmpty());
    EXPECT_EQ(read.GetValues(absent).AsInteger(), 0);
    EXPECT_FALSE(read.GetValues(absent).AsBoolean());
    EXPECT_EQ(read.ValueAsString(absent), "");
  }
}

// SetAsString replaces the whole content instead of merging with it, and empty text leaves the
// list empty.
TEST(StateString, ReadingReplacesTheContent) {
  TSYSSettingStorageList list = ListOf({{"Old", Variant(1)}});
  list.SetAsString("New,2");
  EXPECT_EQ(EntriesOf(list), (Entries{{"New", Variant("2")}}));
  list.SetAsString("");
  EXPECT_EQ(list.Count(), 0);
}

// Lookups fold only the letters A to Z, and a name that matches several entries resolves to the
// first. With "ParentOID,1,parentoid,2", "parentOID" gives "1". SetValues and AddValue both change
// that first entry in place, keeping its stored spelling and position, so Count stays 2.
TEST(StateString, NamesMatchWithoutRegardToLetterCase) {
  TSYSSettingStorageList list;
  list.SetAsString("ParentOID,1,parentoid,2");
  EXPECT_TRUE(list.ValueExists("PARENTOID"));
  EXPECT_EQ(list.GetValues("parentOID"), Variant("1"));
  list.SetValues("parentoid", Variant(9));
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list.AsString(), "ParentOID,9,parentoid,2");
  EXPECT_EQ(list.AddValue("PARENTOID", Variant(10)), 0);
  EXPECT_EQ(list.GetValues("ParentOID"), Variant(10));
  // Only A to Z are folded.
  list.SetValues("\xc3\x89t\xc3\xa9", Variant(1));
  // The two names differ only in non-ASCII bytes, so no folding applies and they count as
  // different names.
  EXPECT_FALSE(list.ValueExists("\xc3\xa9t\xc3\xa9"));
}

// IsEdited shows only what the latest SetValues did. It is true when the entry was added or its
// Variant changed by kind or by value, and false when the value was equal. Letter case in the name
// does not count, so "OID" finds "Oid". Storing the default Variant or Null keeps the entry in the
// list. An empty name adds nothing but still sets the flag.
TEST(StateString, IsEditedReflectsTheLatestAssignment) {
  TSYSSettingStorageList list;
  EXPECT_FALSE(list.IsEdited());
  struct Step {
    const char* name;
    Variant value;
    bool edited;
  } steps[] = {
      {"Oid", Variant(5), true},                // added
      {"Oid", Variant(5), false},               // same value
      {"Oid", Variant(6), true},                // changed
      {"OID", Variant(6), false},               // same value after an edit, other letter case
      {"Oid", Variant(std::uint8_t{6}), true},  // same number, other width
      {"Oid", Variant("6"), true},              // same text form, other kind
      {"Oid", Variant("6"), false},
      {"Oid", Variant(), true},
      {"Oid", Variant(), false},
      {"Oid", Variant::Null(), true},
      {"Oid", Variant::Null(), false},
      {"", Variant(1), true},  // nothing added, still edited
  };
  for (const Step& step : steps) {
    // Labels each failure with the value's text; Empty and Null both show as "".
    SCOPED_TRACE(step.value.AsString());
    list.SetValues(step.name, step.value);
    EXPECT_EQ(list.IsEdited(), step.edited);
  }
  // One entry remains: "OID" matched "Oid", and the step with the empty name added nothing.
  EXPECT_EQ(list.Count(), 1);
}

// Clear and SetAsString set the flag even when the list was already empty. AddValue with an empty
// name returns -1, adds nothing and leaves the flag false, unlike SetValues with an empty name.
TEST(StateString, ClearAndReadingSetIsEdited) {
  TSYSSettingStorageList list;
  list.Clear();
  EXPECT_TRUE(list.IsEdited());
  list.SetIsEdited(false);
  list.SetAsString("");
  EXPECT_TRUE(list.IsEdited());
  list.SetIsEdited(false);
  EXPECT_EQ(list.AddValue("", Variant(1)), -1);
  EXPECT_EQ(list.Count(), 0);
  EXPECT_FALSE(list.IsEdited());
}

// AddValue appends a new name and returns its index. For a name already present, matched without
// regard to case, it returns that entry's index, replaces its value and sets IsEdited. The entry
// keeps its first spelling, so "A" stays "A".
TEST(StateString, AddValueYieldsTheIndexOfTheEntry) {
  TSYSSettingStorageList list;
  EXPECT_EQ(list.AddValue("A", Variant(1)), 0);
  EXPECT_EQ(list.AddValue("B", Variant(2)), 1);
  list.SetIsEdited(false);
  EXPECT_EQ(list.AddValue("a", Variant(3)), 0);
  EXPECT_TRUE(list.IsEdited());
  EXPECT_EQ(list.AsString(), "A,3,B,2");
}

// ValueExists, GetValues, ValueAsString and SetValues each record the name exactly as requested,
// whether or not it is found. AddValue leaves the recorded name as it was.
TEST(StateString, EveryLookupByNameIsRemembered) {
  TSYSSettingStorageList list = ListOf({{"A", Variant(1)}});
  EXPECT_EQ(list.LastValueByNameAttempted(), "");
  list.ValueExists("Missing1");
  EXPECT_EQ(list.LastValueByNameAttempted(), "Missing1");
  list.GetValues("a");
  EXPECT_EQ(list.LastValueByNameAttempted(), "a");
  list.ValueAsString("Missing2");
  EXPECT_EQ(list.LastValueByNameAttempted(), "Missing2");
  list.SetValues("B", Variant(2));
  EXPECT_EQ(list.LastValueByNameAttempted(), "B");
  list.AddValue("C", Variant(3));
  EXPECT_EQ(list.LastValueByNameAttempted(), "B");
}

// Indices below 0 or at Count() and above raise EListError from both accessors. Both edges are
// tried here: -1 and 2 for a two-entry list.
TEST(StateString, PositionsOutsideTheListRaiseTheListIndexError) {
  const TSYSSettingStorageList list = ListOf({{"A", Variant(1)}, {"B", Variant(true)}});
  EXPECT_EQ(list.ValueByIndex(1), Variant(true));
  EXPECT_EQ(list.ValueNameByIndex(0), "A");
  for (int index : {-1, 2}) {
    EXPECT_THROW(list.ValueByIndex(index), EListError);
    EXPECT_THROW(list.ValueNameByIndex(index), EListError);
  }
}

// The static ValueFromString parses the text and looks up one name without a list instance. It
// matches without regard to letter case, removes the quotes from a quoted value, and gives an
// Empty Variant for a missing name.
TEST(StateString, ValueFromStringNeedsNoInstance) {
  const std::string text = "ParentDescription,\"Acme Lease\",ParentOID,1234";
  EXPECT_EQ(TSYSSettingStorageList::ValueFromString(text, "parentoid"), Variant("1234"));
  EXPECT_EQ(TSYSSettingStorageList::ValueFromString(text, "ParentDescription"),
            Variant("Acme Lease"));
  EXPECT_TRUE(TSYSSettingStorageList::ValueFromString(text, "ShouldSave").IsEmpty());
}

// Create, called on a filled list, returns a new list of the same dynamic class through a
// base-class pointer. The new list has no entries and is not marked edited, and it works through
// the base interface.
TEST(StateString, VirtualConstructorGivesAnEmptyListOfTheSameClass) {
  const TSYSSettingStorageList list = ListOf({{"A", Variant(1)}});
  const std::unique_ptr<TSYSSettingStorage> created = list.Create();
  auto* createdList = dynamic_cast<TSYSSettingStorageList*>(created.get());
  ASSERT_NE(createdList, nullptr);
  EXPECT_EQ(createdList->Count(), 0);
  EXPECT_FALSE(createdList->IsEdited());
  created->SetAsString("B,2");
  EXPECT_EQ(created->AsString(), "B,2");
}

}  // namespace
}  // namespace kavex
