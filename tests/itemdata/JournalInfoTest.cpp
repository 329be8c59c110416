// Journal parents: their state strings, the list's state string and the list operations.
#include "src/itemdata/untSYSJournalInfo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/Exceptions.h"

namespace kavex {
namespace {

// One parent's state is a comma list of name and value pairs: the description is quoted because it
// holds a space, the type is written as a number and the flag as True or False.
constexpr const char* kAcmeState =
    "ParentDescription,\"Acme Lease\",ParentOID,1234,ParentType,1,ShouldSave,True";
// The list state is a comma list of parent states; each is quoted because it contains commas, so
// its inner quotes are doubled.
constexpr const char* kTwoParentsState =
    "\"ParentDescription,\"\"Acme Lease\"\",ParentOID,1234,ParentType,1,ShouldSave,True\","
    "\"ParentDescription,Jane,ParentOID,77,ParentType,0,ShouldSave,False\"";

// A plain copy of one parent's fields, so that whole parents can be compared with == and printed
// when a test fails.
struct Parent {
  std::int32_t oid;
  TBOLinksType type;
  std::string description;
  bool save;
  bool operator==(const Parent&) const = default;
};

void PrintTo(const Parent& p, std::ostream* out) {
  *out << "{" << p.oid << ", type " << static_cast<int>(p.type) << ", \"" << p.description << "\", "
       << (p.save ? "save" : "no save") << "}";
}

// Reads the four fields through the accessors, in the same order the constructor takes them: oid,
// type, description, save.
Parent Of(const TSYSJournalInfo& info) {
  return {info.ParentOID(), info.ParentType(), info.ParentDescription(), info.ShouldSave()};
}

std::vector<Parent> ParentsOf(const TSYSJournalInfoList& list) {
  std::vector<Parent> parents;
  for (int i = 0; i < list.Count(); ++i) parents.push_back(Of(list.GetItem(i)));
  return parents;
}

// Adds each parent through the four-value overload, keeping the vector's order.
void Fill(TSYSJournalInfoList& list, const std::vector<Parent>& parents) {
  for (const Parent& p : parents) list.Add(p.oid, p.type, p.description, p.save);
}

// Writing, reading and writing again must give the same text byte for byte.
TEST(JournalInfo, ExampleParentWrittenAndReadBackByteForByte) {
  const TSYSJournalInfo acme(1234, blCase, "Acme Lease", true);
  EXPECT_EQ(acme.State(), kAcmeState);
  TSYSJournalInfo read;
  read.SetState(kAcmeState);
  EXPECT_EQ(Of(read), (Parent{1234, blCase, "Acme Lease", true}));
  EXPECT_EQ(read.State(), kAcmeState);
}

TEST(JournalInfo, ExampleListWrittenAndReadBackByteForByte) {
  TSYSJournalInfoList list;
  list.Add(1234, blCase, "Acme Lease", true);
  // This Add overload takes the description first; the expected list state shows it stores the
  // same fields as the other overload.
  list.Add("Jane", 77, blContacts, false);
  EXPECT_EQ(list.State(), kTwoParentsState);
  TSYSJournalInfoList read;
  read.SetState(kTwoParentsState);
  EXPECT_EQ(ParentsOf(read), (std::vector<Parent>{{1234, blCase, "Acme Lease", true},
                                                  {77, blContacts, "Jane", false}}));
  EXPECT_EQ(read.State(), kTwoParentsState);
}

// An empty description is left out of the state entirely rather than written as an empty value.
TEST(JournalInfo, EmptyDescriptionIsLeftOut) {
  const TSYSJournalInfo parent(0, blCollCase, "", false);
  EXPECT_EQ(parent.State(), "ParentOID,0,ParentType,5,ShouldSave,False");
  // Starting from different values shows that the read sets oid, type and save from the text; the
  // description stays empty because the text carries none.
  TSYSJournalInfo read(9, blCase, "", true);
  read.SetState(parent.State());
  EXPECT_EQ(Of(read), (Parent{0, blCollCase, "", false}));
}

// Each row starts from one parent, applies SetState and compares the whole result, so the fields
// the text leaves out are checked as well.
struct StateCase {
  const char* name;
  std::string text;
  Parent before;
  Parent after;
  friend void PrintTo(const StateCase& row, std::ostream* os) { *os << row.name; }
};

class JournalInfoSetState : public testing::TestWithParam<StateCase> {};

TEST_P(JournalInfoSetState, ReadsTheFields) {
  const Parent& b = GetParam().before;
  TSYSJournalInfo info(b.oid, b.type, b.description, b.save);
  info.SetState(GetParam().text);
  EXPECT_EQ(Of(info), GetParam().after);
}

// A filled parent, used by the rows that must show which fields survive a read.
const Parent kFilled{55, blEvent, "Keep", true};

// IDString and Save are older names for the description and the save flag, and when both forms
// appear the newer one wins, whatever the order. An absent description or save flag keeps its
// value, while an absent oid and type fall back to 0 and blContacts. Names match in any letter
// case and flags also accept numbers. A type keeps only its low byte: 300 - 256 = 44, and -1
// becomes 255. Of two equal names, the first counts.
INSTANTIATE_TEST_SUITE_P(
    Cases, JournalInfoSetState,
    testing::Values(
        StateCase{"OlderNamesOnly",
                  "IDString,\"Old name\",Save,True",
                  {},
                  {0, blContacts, "Old name", true}},
        StateCase{"NewerNamesWin",
                  "IDString,Old,ParentDescription,New,Save,False,ShouldSave,True",
                  {},
                  {0, blContacts, "New", true}},
        StateCase{"NewerNamesWinWhateverTheirPlace",
                  "ShouldSave,False,ParentDescription,New,Save,True,IDString,Old",
                  kFilled,
                  {0, blContacts, "New", false}},
        StateCase{"AbsentNamesKeepDescriptionAndSave",
                  "ParentOID,5",
                  kFilled,
                  {5, blContacts, "Keep", true}},
        StateCase{"EmptyTextResetsOidAndType", "", kFilled, {0, blContacts, "Keep", true}},
        StateCase{"NamesInAnyLetterCase",
                  "parentoid,9,PARENTTYPE,2,shouldsave,true,parentdescription,x",
                  {},
                  {9, blEvent, "x", true}},
        StateCase{"SaveFlagAsNumber", "Save,1,ParentOID,-3", {}, {-3, blContacts, "", true}},
        StateCase{"ShouldSaveZeroIsFalse", "ShouldSave,0", kFilled, {0, blContacts, "Keep", false}},
        StateCase{"TypeOutsideTheEnumerationKeepsItsLowByte",
                  "ParentType,300",
                  {},
                  {0, static_cast<TBOLinksType>(44), "", false}},
        StateCase{"NegativeTypeKeepsItsLowByte",
                  "ParentType,-1",
                  {},
                  {0, static_cast<TBOLinksType>(255), "", false}},
        StateCase{
            "FirstOfTwoEqualNames", "ParentOID,1,ParentOID,2", {}, {1, blContacts, "", false}}),
    [](const auto& row) { return std::string(row.param.name); });

// A parent read under the older names is written back under the newer ones, always in the order
// description, oid, type, save.
TEST(JournalInfo, OlderNamesAreNeverWritten) {
  TSYSJournalInfo info;
  info.SetState("IDString,Old,Save,True,ParentType,1,ParentOID,4");
  EXPECT_EQ(info.State(), "ParentDescription,Old,ParentOID,4,ParentType,1,ShouldSave,True");
}

// A type with no name in the enumeration is still written as its number, here 200.
TEST(JournalInfo, TypeOutsideTheEnumerationIsWrittenAsItsNumber) {
  TSYSJournalInfo info;
  info.SetState("ParentType,200,ParentOID,1");
  EXPECT_EQ(info.State(), "ParentOID,1,ParentType,200,ShouldSave,False");
}

// Each text holds one bad value: not a number, not a whole number, not a flag, empty, or beyond 32
// bits. The read throws and all four fields keep their earlier values, even those parsed before
// the fault.
TEST(JournalInfo, FaultyValueRaisesAndChangesNothing) {
  for (const char* text : {"ParentDescription,New,ParentOID,abc", "ParentType,1.5",
                           "ParentOID,1,ShouldSave,maybe", "Save,", "ParentOID,99999999999"}) {
    SCOPED_TRACE(text);
    TSYSJournalInfo info(55, blEvent, "Keep", true);
    EXPECT_THROW(info.SetState(text), EConvertError);
    EXPECT_EQ(Of(info), kFilled);
  }
}

// An empty list writes empty text, and reading empty text clears a list that had an item.
TEST(JournalInfoList, EmptyTextAndEmptyList) {
  TSYSJournalInfoList list;
  EXPECT_EQ(list.State(), "");
  list.Add(1, blCase, "x", true);
  list.SetState("");
  EXPECT_EQ(list.Count(), 0);
}

// The parent added first is replaced. Items are added as they are read, so the two parsed before
// the faulty third remain, and the fourth is never reached.
TEST(JournalInfoList, ListSetterStopsAtAFaultyItemAndKeepsTheOnesBefore) {
  TSYSJournalInfoList list;
  list.Add(8, blEvent, "replaced", true);
  const std::string text =
      "\"ParentOID,1,ParentType,1\",\"ParentOID,2,ParentType,0\",\"ParentOID,x\",\"ParentOID,4\"";
  EXPECT_THROW(list.SetState(text), EConvertError);
  EXPECT_EQ(ParentsOf(list),
            (std::vector<Parent>{{1, blCase, "", false}, {2, blContacts, "", false}}));
}

// Every piece makes a parent, even an empty one or a name without a value; those two get the
// default fields.
TEST(JournalInfoList, EveryPieceBecomesAParent) {
  TSYSJournalInfoList list;
  list.SetState("\"ParentOID,1,ParentType,1\",,ParentOID");
  EXPECT_EQ(ParentsOf(list), (std::vector<Parent>{{1, blCase, "", false}, {}, {}}));
}

struct FirstCase {
  const char* name;
  std::vector<Parent> parents;
  std::int32_t oid;
  TBOLinksType type;
  friend void PrintTo(const FirstCase& row, std::ostream* os) { *os << row.name; }
};

// The chosen oid and type come back through the reference arguments.
class GetFirstContactOIDorCaseOID : public testing::TestWithParam<FirstCase> {};

TEST_P(GetFirstContactOIDorCaseOID, ChoosesTheParent) {
  TSYSJournalInfoList list;
  Fill(list, GetParam().parents);
  std::int32_t oid = -99;
  TBOLinksType type = blCollEvent;  // stays when no parent is chosen
  list.GetFirstContactOIDorCaseOID(oid, type);
  EXPECT_EQ(oid, GetParam().oid);
  EXPECT_EQ(type, GetParam().type);
}

// Only the first parent is checked for being a contact; otherwise the first case anywhere in the
// list wins. When neither is found, oid is set to 0 and type is left untouched, as the rows
// expecting blCollEvent show. A first contact is chosen even when its oid is 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, GetFirstContactOIDorCaseOID,
    testing::Values(FirstCase{"CaseBeforeContact",
                              {{10, blCase, "", false}, {20, blContacts, "", false}},
                              10,
                              blCase},
                    FirstCase{"ContactFirst",
                              {{20, blContacts, "", false}, {10, blCase, "", false}},
                              20,
                              blContacts},
                    FirstCase{"OnlyAnEvent", {{5, blEvent, "", true}}, 0, blCollEvent},
                    FirstCase{"EmptyList", {}, 0, blCollEvent},
                    FirstCase{"ContactNotFirstIsNeverChosen",
                              {{5, blEvent, "", true},
                               {20, blContacts, "", true},
                               {10, blCase, "", true},
                               {11, blCase, "", true}},
                              10,
                              blCase},
                    FirstCase{"ContactNotFirstAndNoCase",
                              {{5, blEvent, "", true}, {20, blContacts, "", true}},
                              0,
                              blCollEvent},
                    FirstCase{"FirstContactWithOidZero",
                              {{0, blContacts, "", true}, {10, blCase, "", true}},
                              0,
                              blContacts}),
    [](const auto& row) { return std::string(row.param.name); });

struct DuplicatesCase {
  const char* name;
  std::vector<Parent> parents;
  std::vector<Parent> survivors;
  friend void PrintTo(const DuplicatesCase& row, std::ostream* os) { *os << row.name; }
};

class RemoveDuplicates : public testing::TestWithParam<DuplicatesCase> {};

// Two parents are duplicates when both oid and type match; description and save are ignored, and
// the first in list order is kept.
TEST_P(RemoveDuplicates, KeepsTheEarliestOfEachGroupInOrder) {
  TSYSJournalInfoList list;
  Fill(list, GetParam().parents);
  list.RemoveDuplicates();
  EXPECT_EQ(ParentsOf(list), GetParam().survivors);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RemoveDuplicates,
    testing::Values(
        DuplicatesCase{"CaseRepeated",
                       {{1, blCase, "a", true},
                        {2, blContacts, "b", false},
                        {1, blCase, "c", false},
                        {1, blCase, "d", true}},
                       {{1, blCase, "a", true}, {2, blContacts, "b", false}}},
        DuplicatesCase{"SameOidOtherTypeIsNoDuplicate",
                       {{1, blCase, "", true}, {1, blContacts, "", true}, {1, blEvent, "", true}},
                       {{1, blCase, "", true}, {1, blContacts, "", true}, {1, blEvent, "", true}}},
        DuplicatesCase{
            "InterleavedGroups",
            {{2, blContacts, "a", false},
             {1, blCase, "b", false},
             {2, blContacts, "c", true},
             {3, blCase, "d", true},
             {1, blCase, "e", true},
             {3, blCase, "f", false}},
            {{2, blContacts, "a", false}, {1, blCase, "b", false}, {3, blCase, "d", true}}},
        DuplicatesCase{
            "AllTheSame",
            {{4, blCollCase, "a", false}, {4, blCollCase, "b", true}, {4, blCollCase, "c", true}},
            {{4, blCollCase, "a", false}}},
        DuplicatesCase{"EmptyList", {}, {}}),
    [](const auto& row) { return std::string(row.param.name); });

// Duplicates are not merged here: both marked parents with oid 1 count, giving 2.
TEST(JournalInfoList, ShouldSaveCountCountsTheMarkedParents) {
  TSYSJournalInfoList list;
  EXPECT_EQ(list.ShouldSaveCount(), 0);
  Fill(list, {{1, blCase, "", true}, {2, blCase, "", false}, {1, blCase, "", true}});
  EXPECT_EQ(list.ShouldSaveCount(), 2);
}

// Add returns the new item's index, and GetItem returns a reference, so calling SetShouldSave on
// it changes the stored parent.
TEST(JournalInfoList, ItemAccess) {
  TSYSJournalInfoList list;
  EXPECT_EQ(list.Add(1, blCase, "a", true), 0);
  EXPECT_EQ(list.Add(TSYSJournalInfo(2, blEvent, "b", false)), 1);
  list.SetItem(0, TSYSJournalInfo(3, blContacts, "c", false));
  list.GetItem(1).SetShouldSave(true);
  EXPECT_EQ(ParentsOf(list),
            (std::vector<Parent>{{3, blContacts, "c", false}, {2, blEvent, "b", true}}));
  // Both -1 and Count (here 2) are out of range, and reading, writing and deleting each throw for
  // them.
  for (int index : {-1, 2}) {
    EXPECT_THROW(list.GetItem(index), EListError);
    EXPECT_THROW(list.SetItem(index, TSYSJournalInfo()), EListError);
    EXPECT_THROW(list.Delete(index), EListError);
  }
  list.Delete(0);
  EXPECT_EQ(ParentsOf(list), (std::vector<Parent>{{2, blEvent, "b", true}}));
}

}  // namespace
}  // namespace kavex
