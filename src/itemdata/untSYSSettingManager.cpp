// The state-string list: lookups by name, assignment with its edit flag, writing and reading.
#include "src/itemdata/untSYSSettingManager.h"

#include "runtime/Exceptions.h"
#include "src/itemdata/CommaList.h"
#include "src/itemdata/SameText.h"

namespace kavex {

namespace {

// Empty, null and empty-text values count as unset and are left out of the state string, so they
// read back as absent names.
bool IsWritten(const Variant& aValue) {
  if (aValue.IsEmpty() || aValue.IsNull()) return false;
  return !(aValue.VarType() == Variant::Type::Text && aValue.AsString().empty());
}

}  // namespace

// Returns the first SameText match, so a later entry with a matching name is never reached by
// name.
int TSYSSettingStorageList::IndexOfName(std::string_view aValueName) const {
  for (std::size_t i = 0; i < FValues.size(); ++i) {
    if (SameText(FValues[i]->ValueName(), aValueName)) return static_cast<int>(i);
  }
  return -1;
}

const TValueSetting& TSYSSettingStorageList::EntryAt(int aIndex) const {
  if (aIndex < 0 || aIndex >= static_cast<int>(FValues.size())) throw EListError(aIndex);
  return *FValues[static_cast<std::size_t>(aIndex)];
}

// Flattens the list into name, value, name, value and so on before writing it as one comma list.
std::string TSYSSettingStorageList::GetAsString() const {
  std::vector<std::string> items;
  items.reserve(FValues.size() * 2);
  for (const auto& entry : FValues) {
    if (!IsWritten(entry->Value())) continue;
    items.push_back(entry->ValueName());
    items.push_back(entry->ValueAsString());
  }
  return WriteCommaList(items);
}

// Replaces all entries. Items are taken in pairs, so an odd trailing item is dropped. Every value
// comes back as text, which is why readers convert with AsInteger and AsBoolean.
void TSYSSettingStorageList::SetAsString(std::string_view aValue) {
  std::vector<std::string> items = ReadCommaList(aValue);
  FValues.clear();
  for (std::size_t i = 0; i + 1 < items.size(); i += 2) {
    FValues.push_back(
        std::make_unique<TValueSetting>(std::move(items[i]), Variant(std::move(items[i + 1]))));
  }
  FIsEdited = true;
}

std::unique_ptr<TSYSSettingStorage> TSYSSettingStorageList::Create() const {
  return std::make_unique<TSYSSettingStorageList>();
}

// An empty name is rejected with -1. An existing name keeps its position and goes through
// SetValues, so the edit flag follows that path.
int TSYSSettingStorageList::AddValue(std::string_view aValueName, const Variant& aValue) {
  if (aValueName.empty()) return -1;
  const int index = IndexOfName(aValueName);
  if (index >= 0) {
    SetValues(aValueName, aValue);
    return index;
  }
  FValues.push_back(std::make_unique<TValueSetting>(std::string(aValueName), aValue));
  return static_cast<int>(FValues.size()) - 1;
}

// Records the name even on a miss; an absent name gives an empty Variant.
Variant TSYSSettingStorageList::GetValues(std::string_view aValueName) const {
  FLastValueByNameAttempted = aValueName;
  const int index = IndexOfName(aValueName);
  return index >= 0 ? FValues[static_cast<std::size_t>(index)]->Value() : Variant();
}

void TSYSSettingStorageList::SetValues(std::string_view aValueName, const Variant& aValue) {
  FLastValueByNameAttempted = aValueName;
  const int index = IndexOfName(aValueName);
  if (index < 0) {
    AddValue(aValueName, aValue);
    FIsEdited = true;
    return;
  }
  TValueSetting& entry = *FValues[static_cast<std::size_t>(index)];
  FIsEdited = !(entry.Value() == aValue);
  entry.SetValue(aValue);
}

bool TSYSSettingStorageList::ValueExists(std::string_view aValueName) const {
  FLastValueByNameAttempted = aValueName;
  return IndexOfName(aValueName) >= 0;
}

// Absent names read as the empty string, not as an error.
std::string TSYSSettingStorageList::ValueAsString(std::string_view aValueName) const {
  FLastValueByNameAttempted = aValueName;
  const int index = IndexOfName(aValueName);
  return index >= 0 ? FValues[static_cast<std::size_t>(index)]->ValueAsString() : std::string();
}

// Index lookups go through EntryAt and raise EListError for any index outside the entries.
Variant TSYSSettingStorageList::ValueByIndex(int aIndex) const { return EntryAt(aIndex).Value(); }

std::string TSYSSettingStorageList::ValueNameByIndex(int aIndex) const {
  return EntryAt(aIndex).ValueName();
}

// Parses into a temporary list, so one value can be read without keeping the list.
Variant TSYSSettingStorageList::ValueFromString(std::string_view aListAsString,
                                                std::string_view aValueName) {
  TSYSSettingStorageList list;
  list.SetAsString(aListAsString);
  return list.GetValues(aValueName);
}

// Clearing always marks the list edited, even when it was already empty.
void TSYSSettingStorageList::Clear() {
  FValues.clear();
  FIsEdited = true;
}

}  // namespace kavex
