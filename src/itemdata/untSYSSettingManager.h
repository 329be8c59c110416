// State strings: the name/value list that small records of the system are written to and read from.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "src/itemdata/Variant.h"

namespace kavex {

class TSYSSettingStorage {
 public:
  TSYSSettingStorage() = default;
  TSYSSettingStorage(const TSYSSettingStorage&) = delete;
  TSYSSettingStorage& operator=(const TSYSSettingStorage&) = delete;
  TSYSSettingStorage(TSYSSettingStorage&&) = default;
  TSYSSettingStorage& operator=(TSYSSettingStorage&&) = default;
  virtual ~TSYSSettingStorage() = default;

  virtual std::string GetAsString() const = 0;
  virtual void SetAsString(std::string_view aValue) = 0;
  // The virtual constructor: a new, empty storage of the same class.
  virtual std::unique_ptr<TSYSSettingStorage> Create() const = 0;

  std::string AsString() const { return GetAsString(); }

  // A label of the storage; the lists do not use it.
  const std::string& Name() const { return FName; }
  void SetName(std::string aName) { FName = std::move(aName); }

 private:
  std::string FName;
};

// One entry of a state string.
class TValueSetting {
 public:
  TValueSetting(std::string aValueName, Variant aValue)
      : FValueName(std::move(aValueName)), FValue(std::move(aValue)) {}

  const Variant& Value() const { return FValue; }
  void SetValue(Variant aValue) { FValue = std::move(aValue); }
  const std::string& ValueName() const { return FValueName; }
  void SetValueName(std::string aValueName) { FValueName = std::move(aValueName); }
  std::string ValueAsString() const { return FValue.AsString(); }
  // Stores the text as a text value.
  void SetValueAsString(std::string_view aValue) { FValue = Variant(aValue); }

 private:
  std::string FValueName;
  Variant FValue;
};

// Entries in insertion order; names match without regard to the case of A to Z and need not be
// unique: a lookup by name finds the first match.
class TSYSSettingStorageList : public TSYSSettingStorage {
 public:
  TSYSSettingStorageList() = default;

  std::string GetAsString() const override;
  // Replaces the whole content by the name/value pairs of the text (an odd last item is dropped).
  void SetAsString(std::string_view aValue) override;
  std::unique_ptr<TSYSSettingStorage> Create() const override;

  // Adds the entry, or assigns through SetValues when the name exists; yields its index, or -1
  // (adding nothing) for an empty name.
  virtual int AddValue(std::string_view aValueName, const Variant& aValue);
  virtual int Count() const { return static_cast<int>(FValues.size()); }

  // A copy of the first matching value, empty when the name is absent.
  Variant GetValues(std::string_view aValueName) const;
  // IsEdited tells whether this assignment changed the value (or added the entry).
  void SetValues(std::string_view aValueName, const Variant& aValue);

  bool ValueExists(std::string_view aValueName) const;
  std::string ValueAsString(std::string_view aValueName) const;
  // Raise EListError unless 0 <= aIndex < Count.
  Variant ValueByIndex(int aIndex) const;
  std::string ValueNameByIndex(int aIndex) const;

  // The value of the name in a state string (text, or empty when absent).
  static Variant ValueFromString(std::string_view aListAsString, std::string_view aValueName);

  void Clear();

  bool IsEdited() const { return FIsEdited; }
  void SetIsEdited(bool aIsEdited) { FIsEdited = aIsEdited; }
  // The name of the latest lookup by name, found or not.
  const std::string& LastValueByNameAttempted() const { return FLastValueByNameAttempted; }

 private:
  // Position of the first entry with the name, or -1.
  int IndexOfName(std::string_view aValueName) const;
  const TValueSetting& EntryAt(int aIndex) const;

  std::vector<std::unique_ptr<TValueSetting>> FValues;
  bool FIsEdited = false;
  mutable std::string FLastValueByNameAttempted;
};

}  // namespace kavex
