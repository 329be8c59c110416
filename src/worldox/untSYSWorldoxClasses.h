// The Worldox profile mapping from the server's state string, and the records the COM server fills.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/DateTime.h"

namespace kavex {

// Ordinals equal those of the server's ETWorldoxFieldType.
enum TWorldoxFieldType : std::uint8_t { wftNone, wftStatic, wftClient, wftMatter, wftPerson };

inline constexpr int WorldoxFieldCount = 7;

// Profile fields are numbered 1 to 7; index 0 of the arrays is unused.
class TWorldoxMapping {
 public:
  TWorldoxMapping();

  std::string GetState() const;
  std::string State() const { return GetState(); }
  // Raises EConvertError for a value that is no integer; a field type outside wftNone..wftPerson
  // reads as wftNone; fields without a type entry stay as they were.
  void SetState(std::string_view aValue);

  // The highest field number holding aFieldType, or -1.
  int FieldNumForType(TWorldoxFieldType aFieldType) const;
  // Client and matter codes longer than the field keep their last FieldLength characters.
  // Throws std::out_of_range for a field number outside 1 to 7.
  std::string ValueForField(int FieldNum, std::string_view aClientCode,
                            std::string_view aMatterCode, std::string_view aPersonID) const;

  std::int32_t ProfileNumber() const { return FProfileNumber; }
  void SetProfileNumber(std::int32_t aValue) { FProfileNumber = aValue; }

  std::array<TWorldoxFieldType, WorldoxFieldCount + 1> FieldType{};
  std::array<std::int32_t, WorldoxFieldCount + 1> FieldLength{};
  std::array<std::string, WorldoxFieldCount + 1> FieldStaticValue;

 private:
  std::int32_t FProfileNumber = 0;
};

// A profile's field descriptions as the Worldox COM server reports them (ANSI texts).
struct TProfileInfo {
  std::int32_t ProfileID = 0;
  std::array<std::string, WorldoxFieldCount + 1> Description;
  // Takes the server's IsDisabled flag as it is.
  std::array<bool, WorldoxFieldCount + 1> IsUsed{};
  std::array<std::int32_t, WorldoxFieldCount + 1> FieldLength{};
};

// One document found by a client-matter search; texts are ANSI.
struct TSearchItem {
  std::string Description;
  std::string DocID;
  std::string DocType;
  std::string DocPath;
  std::string Version;
  TDateTime Modified = 0;
  std::array<std::string, WorldoxFieldCount + 1> Field;      // Field1 .. Field7
  std::array<std::string, WorldoxFieldCount + 1> FieldCode;  // FieldCode1 .. FieldCode7
};

// An owning list of search items, indexed from 0.
class TSearchItems {
 public:
  int Count() const { return static_cast<int>(FItems.size()); }
  // Raise EListError unless 0 <= aIndex < Count.
  TSearchItem& GetItem(int aIndex);
  const TSearchItem& GetItem(int aIndex) const;
  void SetItem(int aIndex, std::unique_ptr<TSearchItem> aItem);
  TSearchItem& operator[](int aIndex) { return GetItem(aIndex); }
  int Add(std::unique_ptr<TSearchItem> aItem);

 private:
  std::size_t Checked(int aIndex) const;
  std::vector<std::unique_ptr<TSearchItem>> FItems;
};

}  // namespace kavex
