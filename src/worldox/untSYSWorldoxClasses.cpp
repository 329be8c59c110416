// The Worldox profile mapping and the search-item list.
#include "src/worldox/untSYSWorldoxClasses.h"

#include <stdexcept>

#include "runtime/Exceptions.h"
#include "runtime/Utf16.h"
#include "src/itemdata/untSYSSettingManager.h"

namespace kavex {

namespace {

// Builds key names such as "FieldType3" for field 3.
std::string Numbered(std::string_view aWord, int aField) {
  return std::string(aWord) + std::to_string(aField);
}

void CheckField(int aField) {
  if (aField < 1 || aField > WorldoxFieldCount)
    throw std::out_of_range("Worldox field number " + std::to_string(aField) +
                            " is outside 1 to 7");
}

}  // namespace

// Every field, index 0 included, starts as wftNone, so a mapping never given a state yields empty
// text from ValueForField.
TWorldoxMapping::TWorldoxMapping() { FieldType.fill(wftNone); }

std::string TWorldoxMapping::GetState() const {
  TSYSSettingStorageList list;
  // Stores ProfileNum and three values per field, 22 values in all; the field type goes as its
  // uint8 ordinal, which SetState reads back.
  list.AddValue("ProfileNum", Variant(FProfileNumber));
  for (int n = 1; n <= WorldoxFieldCount; ++n) {
    list.AddValue(Numbered("FieldType", n), Variant(static_cast<std::uint8_t>(FieldType[n])));
    list.AddValue(Numbered("FieldLength", n), Variant(FieldLength[n]));
    list.AddValue(Numbered("FieldStatic", n), Variant(FieldStaticValue[n]));
  }
  return list.GetAsString();
}

void TWorldoxMapping::SetState(std::string_view aValue) {
  TSYSSettingStorageList list;
  list.SetAsString(aValue);
  // ProfileNum is read without the ValueExists test that the field types get.
  FProfileNumber = list.GetValues("ProfileNum").AsInteger();
  for (int n = 1; n <= WorldoxFieldCount; ++n) {
    const std::string typeName = Numbered("FieldType", n);
    // A field without a type entry skips its length and static value as well.
    if (!list.ValueExists(typeName)) continue;
    const std::int32_t type = list.GetValues(typeName).AsInteger();
    // A type this add-in does not know (a newer server's) fills the field with nothing.
    FieldType[n] =
        type >= wftNone && type <= wftPerson ? static_cast<TWorldoxFieldType>(type) : wftNone;
    FieldLength[n] = list.GetValues(Numbered("FieldLength", n)).AsInteger();
    FieldStaticValue[n] = list.ValueAsString(Numbered("FieldStatic", n));
  }
}

int TWorldoxMapping::FieldNumForType(TWorldoxFieldType aFieldType) const {
  // Scans from field 7 down, so with wftClient in fields 2 and 5 the answer is 5.
  for (int n = WorldoxFieldCount; n >= 1; --n)
    if (FieldType[n] == aFieldType) return n;
  return -1;
}

std::string TWorldoxMapping::ValueForField(int FieldNum, std::string_view aClientCode,
                                           std::string_view aMatterCode,
                                           std::string_view aPersonID) const {
  CheckField(FieldNum);
  std::string_view value;
  switch (FieldType[FieldNum]) {
    case wftNone:
      return {};
    case wftStatic:
      // Static and person values are returned uncut; only client and matter codes meet the length
      // limit.
      return FieldStaticValue[FieldNum];
    case wftPerson:
      return std::string(aPersonID);
    case wftClient:
      value = aClientCode;
      break;
    case wftMatter:
      value = aMatterCode;
      break;
  }
  // Characters count in UTF-16 units, as the system's strings do.
  const std::u16string units = Utf8ToUtf16(value);
  const long long length = static_cast<long long>(units.size());
  const long long limit = FieldLength[FieldNum];
  // Example: "ABC12345" is 8 units. With FieldLength 5, start is 3 and the result is "12345"; with
  // FieldLength 8 or more the code is returned whole.
  if (length <= limit) return std::string(value);
  // Copy(value, length - limit + 1, 250): the code is cut at its start; a limit of 0 or below
  // starts past the end.
  const long long start = length - limit;  // 0-based
  // With a limit of 0, start equals length and the result is empty; a negative limit puts start
  // further past the end.
  if (start >= length) return {};
  // Keeps at most 250 UTF-16 units from start and converts them back to UTF-8.
  return Utf16ToUtf8(std::u16string_view(units).substr(static_cast<std::size_t>(start), 250));
}

std::size_t TSearchItems::Checked(int aIndex) const {
  // Both bounds are tested, so a negative index raises EListError too.
  if (aIndex < 0 || aIndex >= Count()) throw EListError(aIndex);
  return static_cast<std::size_t>(aIndex);
}

TSearchItem& TSearchItems::GetItem(int aIndex) { return *FItems[Checked(aIndex)]; }
const TSearchItem& TSearchItems::GetItem(int aIndex) const { return *FItems[Checked(aIndex)]; }

void TSearchItems::SetItem(int aIndex, std::unique_ptr<TSearchItem> aItem) {
  // The item previously at aIndex is destroyed when it is replaced.
  FItems[Checked(aIndex)] = std::move(aItem);
}

int TSearchItems::Add(std::unique_ptr<TSearchItem> aItem) {
  FItems.push_back(std::move(aItem));
  // Returns the new item's index, which equals the Count before the push.
  return Count() - 1;
}

}  // namespace kavex
