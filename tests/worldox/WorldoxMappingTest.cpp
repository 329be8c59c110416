// TWorldoxMapping's state string, field lookup and field values; the search-item list.
#include <gtest/gtest.h>

#include "runtime/Exceptions.h"
#include "src/itemdata/untSYSSettingManager.h"
#include "src/worldox/untSYSWorldoxClasses.h"

namespace kavex {
namespace {

// Checks TWorldoxMapping, which holds a profile number and seven fields numbered 1 to 7, each with
// a type, a length and a static value. The tests cover its state text, FieldNumForType and
// ValueForField's cutting rules. State texts come either from GetState or from a
// TSYSSettingStorageList filled by hand and turned into text with GetAsString. They are read back
// through SetState or SetAsString. TSearchItems is tested last as an owning, zero-based list.
TEST(WorldoxMapping, NewMappingIsEmpty) {
  TWorldoxMapping mapping;
  EXPECT_EQ(mapping.ProfileNumber(), 0);
  for (int n = 1; n <= 7; ++n) {
    EXPECT_EQ(mapping.FieldType[n], wftNone);
    EXPECT_EQ(mapping.FieldLength[n], 0);
    EXPECT_EQ(mapping.FieldStaticValue[n], "");
  }
  // -1 means that no field holds the type.
  EXPECT_EQ(mapping.FieldNumForType(wftClient), -1);
}

TEST(WorldoxMapping, StateReadsEntriesInOrderAndLeavesOutEmptyStatics) {
  TWorldoxMapping mapping;
  // Only field 4 is static with a value, so FieldStatic4 is the single static entry. Unset fields
  // still write their type and length.
  mapping.SetProfileNumber(12);
  mapping.FieldType[2] = wftClient;
  mapping.FieldLength[2] = 6;
  mapping.FieldType[4] = wftStatic;
  mapping.FieldLength[4] = 20;
  mapping.FieldStaticValue[4] = "E-Mail, filed";

  TSYSSettingStorageList list;
  list.SetAsString(mapping.GetState());
  std::vector<std::string> names;
  for (int i = 0; i < list.Count(); ++i) names.push_back(list.ValueNameByIndex(i));
  std::vector<std::string> expected{"ProfileNum"};
  for (int n = 1; n <= 7; ++n) {
    expected.push_back("FieldType" + std::to_string(n));
    expected.push_back("FieldLength" + std::to_string(n));
    if (n == 4) expected.push_back("FieldStatic4");
  }
  EXPECT_EQ(names, expected);
  EXPECT_EQ(list.GetValues("ProfileNum").AsInteger(), 12);
  // wftClient is stored as the integer 2.
  EXPECT_EQ(list.GetValues("FieldType2").AsInteger(), 2);
  EXPECT_EQ(list.GetValues("FieldLength4").AsInteger(), 20);
  EXPECT_EQ(list.ValueAsString("FieldStatic4"), "E-Mail, filed");
}

TEST(WorldoxMapping, StateWrittenAndReadBackIsTheSameText) {
  TWorldoxMapping source;
  source.SetProfileNumber(7);
  // Every type appears, and each field gets a distinct length and static value, so an entry
  // written to the wrong slot would show.
  const TWorldoxFieldType types[] = {wftStatic, wftClient, wftMatter, wftPerson,
                                     wftStatic, wftNone,   wftStatic};
  for (int n = 1; n <= 7; ++n) {
    source.FieldType[n] = types[n - 1];
    source.FieldLength[n] = 10 * n;
    source.FieldStaticValue[n] = "static " + std::to_string(n);
  }
  TWorldoxMapping copy;
  copy.SetState(source.GetState());
  // Equal texts show that reading and then writing loses nothing. The spot checks show the values
  // landed in the right slots.
  EXPECT_EQ(copy.GetState(), source.GetState());
  EXPECT_EQ(copy.ProfileNumber(), 7);
  EXPECT_EQ(copy.FieldType[3], wftMatter);
  EXPECT_EQ(copy.FieldLength[5], 50);
  EXPECT_EQ(copy.FieldStaticValue[7], "static 7");
}

TEST(WorldoxMapping, WritingKeepsFieldsWithoutTypeEntry) {
  TWorldoxMapping mapping;
  mapping.FieldType[1] = wftStatic;
  mapping.FieldLength[1] = 9;
  mapping.FieldStaticValue[1] = "kept";
  mapping.FieldType[3] = wftStatic;
  mapping.FieldStaticValue[3] = "replaced";
  mapping.SetProfileNumber(99);

  // Only FieldType3 is present. Fields without a type entry keep their values, but field 3 gets
  // type 3, which reads as wftMatter, and its length and static value reset to 0 and empty. The
  // absent ProfileNum also resets.
  TSYSSettingStorageList list;
  list.AddValue("FieldType3", Variant(std::int32_t{3}));  // no length, no static value
  mapping.SetState(list.GetAsString());

  EXPECT_EQ(mapping.ProfileNumber(), 0);  // absent profile reads as 0
  EXPECT_EQ(mapping.FieldType[1], wftStatic);
  EXPECT_EQ(mapping.FieldLength[1], 9);
  EXPECT_EQ(mapping.FieldStaticValue[1], "kept");
  EXPECT_EQ(mapping.FieldType[3], wftMatter);
  EXPECT_EQ(mapping.FieldLength[3], 0);
  EXPECT_EQ(mapping.FieldStaticValue[3], "");
}

TEST(WorldoxMapping, NonIntegerValueRaisesConversionError) {
  // Each pass puts the text twelve where an integer is read. The profile, a type and a length all
  // raise EConvertError alike.
  for (const char* name : {"ProfileNum", "FieldType2", "FieldLength2"}) {
    TSYSSettingStorageList list;
    list.AddValue("FieldType2", Variant(std::int32_t{2}));
    list.AddValue(name, Variant("twelve"));
    TWorldoxMapping mapping;
    EXPECT_THROW(mapping.SetState(list.GetAsString()), EConvertError) << name;
  }
}

TEST(WorldoxMapping, UnknownFieldTypeReadsAsNoneAndGivesNoValue) {
  // 5, 255, 256 and -1 all read as wftNone without error. A none field gives an empty value even
  // though a static value is stored, while field 1 beside it still gives its client.
  for (const std::int32_t unknown : {5, 255, 256, -1}) {
    TSYSSettingStorageList list;
    list.AddValue("FieldType1", Variant(std::int32_t{wftClient}));
    list.AddValue("FieldLength1", Variant(std::int32_t{10}));
    list.AddValue("FieldType2", Variant(unknown));
    list.AddValue("FieldLength2", Variant(std::int32_t{8}));
    list.AddValue("FieldStatic2", Variant("fixed"));
    TWorldoxMapping mapping;
    ASSERT_NO_THROW(mapping.SetState(list.GetAsString())) << unknown;
    EXPECT_EQ(mapping.FieldType[2], wftNone) << unknown;
    EXPECT_EQ(mapping.ValueForField(2, "ACME", "0042", "JD"), "") << unknown;
    EXPECT_EQ(mapping.ValueForField(1, "ACME", "0042", "JD"), "ACME") << unknown;
  }
}

struct FieldNumCase {
  const char* name;
  // Slots that are not listed stay wftNone.
  std::vector<std::pair<int, TWorldoxFieldType>> fields;
  TWorldoxFieldType asked;
  int expected;
};

TEST(WorldoxMapping, FieldNumForTypeGivesHighestField) {
  const FieldNumCase cases[] = {
      {"two client fields give the later", {{2, wftClient}, {5, wftClient}}, wftClient, 5},
      {"single matter field", {{3, wftMatter}, {6, wftPerson}}, wftMatter, 3},
      {"type held by no field", {{1, wftStatic}}, wftPerson, -1},
      {"field seven counts", {{7, wftPerson}}, wftPerson, 7},
      {"none is every unset field", {{7, wftStatic}}, wftNone, 6},
  };
  // When several fields hold the type, the highest number wins. Asking for wftNone also counts
  // unset fields, so with only field 7 set the answer is 6.
  for (const FieldNumCase& c : cases) {
    TWorldoxMapping mapping;
    for (auto [n, type] : c.fields) mapping.FieldType[n] = type;
    EXPECT_EQ(mapping.FieldNumForType(c.asked), c.expected) << c.name;
  }
}

struct ValueCase {
  const char* name;
  TWorldoxFieldType type;
  int length;
  std::string client, matter, person;
  std::string expected;
};

TEST(WorldoxMapping, ValueForFieldCutsClientAndMatterAtTheStart) {
  // 300 characters. For length 280, the last 280 are kept (from index 20), and then at most the
  // first 250 of those, which gives substr(20, 250).
  const std::string longCode = std::string(50, 'a') + std::string(250, 'b');
  // Client and matter keep their last length characters, and a length of 0 or less empties them.
  // Person is returned whole, and none is empty. Lengths count UTF-16 units, not UTF-8 bytes, so
  // the six-unit Zürich cut to 5 drops only the Z.
  const ValueCase cases[] = {
      {"client cut to its last characters", wftClient, 6, "ACME-000123", "M1", "P1", "000123"},
      {"matter of exactly the length stays", wftMatter, 4, "C", "0042", "P", "0042"},
      {"matter one longer loses its first", wftMatter, 4, "C", "10042", "P", "0042"},
      {"short client stays", wftClient, 10, "ACME", "M", "P", "ACME"},
      {"length 0 empties a client", wftClient, 0, "ACME", "M", "P", ""},
      {"negative length empties a matter", wftMatter, -3, "C", "M-7", "P", ""},
      {"at most 250 characters", wftClient, 280, longCode, "", "", longCode.substr(20, 250)},
      {"person is never cut", wftPerson, 2, "C", "M", "JSMITH", "JSMITH"},
      {"none is empty", wftNone, 5, "C", "M", "P", ""},
      {"characters count in UTF-16 units", wftClient, 5, "Zürich", "", "", "ürich"},
  };
  for (const ValueCase& c : cases) {
    TWorldoxMapping mapping;
    mapping.FieldType[4] = c.type;
    mapping.FieldLength[4] = c.length;
    EXPECT_EQ(mapping.ValueForField(4, c.client, c.matter, c.person), c.expected) << c.name;
  }
}

// A static value is returned whole even when it is longer than its length. A field number past 7
// throws out_of_range.
TEST(WorldoxMapping, StaticValueIsNeverCut) {
  TWorldoxMapping mapping;
  mapping.FieldType[1] = wftStatic;
  mapping.FieldLength[1] = 2;
  mapping.FieldStaticValue[1] = "EMAIL";
  EXPECT_EQ(mapping.ValueForField(1, "C", "M", "P"), "EMAIL");
  EXPECT_THROW(mapping.ValueForField(8, "C", "M", "P"), std::out_of_range);
}

// Add returns the new zero-based index. SetItem replaces an item in place, and GetItem and
// operator[] read it back. An index outside 0 to Count-1 raises EListError.
TEST(SearchItems, OwnsItemsByIndex) {
  TSearchItems items;
  auto first = std::make_unique<TSearchItem>();
  first->DocID = "1";
  EXPECT_EQ(items.Add(std::move(first)), 0);
  items.Add(std::make_unique<TSearchItem>());
  auto replacement = std::make_unique<TSearchItem>();
  replacement->DocID = "2b";
  items.SetItem(1, std::move(replacement));
  EXPECT_EQ(items.Count(), 2);
  EXPECT_EQ(items.GetItem(0).DocID, "1");
  EXPECT_EQ(items[1].DocID, "2b");
  EXPECT_THROW(items.GetItem(2), EListError);
  EXPECT_THROW(items.GetItem(-1), EListError);
}

}  // namespace
}  // namespace kavex
