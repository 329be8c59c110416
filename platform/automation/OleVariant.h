// The value passed to and from late-bound automation members: empty, integer, Boolean, text, array.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kavex::platform::automation {

// A conversion the value's kind does not allow ("Invalid variant type conversion").
class EVariantTypeCastError : public std::runtime_error {
 public:
  EVariantTypeCastError() : std::runtime_error("Invalid variant type conversion") {}
};

class OleVariant;

// A one-dimensional array with its own low bound (a safe array).
struct OleVariantArray {
  int LowBound = 0;
  std::vector<OleVariant> Items;
  friend bool operator==(const OleVariantArray&, const OleVariantArray&) = default;
};

class OleVariant {
 public:
  enum class Type : std::uint8_t { Empty, Integer, Boolean, Text, Array };

  OleVariant() = default;
  OleVariant(std::int32_t aValue) : FValue(aValue) {}
  OleVariant(bool aValue) : FValue(aValue) {}
  OleVariant(std::string aValue) : FValue(std::move(aValue)) {}
  OleVariant(std::string_view aValue) : FValue(std::string(aValue)) {}
  OleVariant(const char* aValue) : FValue(std::string(aValue)) {}
  OleVariant(OleVariantArray aValue) : FValue(std::move(aValue)) {}

  // Elements lowBound .. highBound, all empty (VarArrayCreate).
  static OleVariant CreateArray(int lowBound, int highBound);

  Type VarType() const { return static_cast<Type>(FValue.index()); }
  bool IsEmpty() const { return VarType() == Type::Empty; }
  bool IsArray() const { return VarType() == Type::Array; }

  // Empty gives "", integers their decimal form, Booleans "True"/"False"; arrays raise.
  std::string AsString() const;
  // Empty gives 0, True -1; text must be a decimal number in range; arrays raise.
  std::int32_t AsInteger() const;
  // Empty gives false; text "True"/"False" (any case) or a number; arrays raise.
  bool AsBoolean() const;

  // Array access; raise EVariantTypeCastError on a value that is no array and
  // std::out_of_range outside the bounds.
  int LowBound() const;
  int HighBound() const;
  const OleVariant& Element(int index) const;
  OleVariant& Element(int index);

  friend bool operator==(const OleVariant&, const OleVariant&) = default;

 private:
  const OleVariantArray& Array() const;
  std::variant<std::monostate, std::int32_t, bool, std::string, OleVariantArray> FValue;
};

}  // namespace kavex::platform::automation
