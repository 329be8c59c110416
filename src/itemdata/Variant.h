// The value of one state-string entry: empty, null, an integer of a given width, a boolean or text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace kavex {

class Variant {
 public:
  // The kind of the value; integers keep the width of the field they came from.
  enum class Type : std::uint8_t { Empty, Null, Integer, Byte, Word, Boolean, Text };

  Variant() = default;
  Variant(std::int32_t aValue) : FValue(std::in_place_type<std::int32_t>, aValue) {}
  Variant(std::uint8_t aValue) : FValue(std::in_place_type<std::uint8_t>, aValue) {}
  Variant(std::uint16_t aValue) : FValue(std::in_place_type<std::uint16_t>, aValue) {}
  Variant(bool aValue) : FValue(std::in_place_type<bool>, aValue) {}
  Variant(std::string aValue) : FValue(std::in_place_type<std::string>, std::move(aValue)) {}
  Variant(std::string_view aValue) : FValue(std::in_place_type<std::string>, aValue) {}
  // Keeps a string literal from turning into a boolean.
  Variant(const char* aValue) : FValue(std::in_place_type<std::string>, aValue) {}

  static Variant Null();

  Type VarType() const { return static_cast<Type>(FValue.index()); }
  bool IsEmpty() const { return VarType() == Type::Empty; }
  bool IsNull() const { return VarType() == Type::Null; }

  // The text form: decimal digits for integers, "True"/"False", the text itself; empty and null
  // give the empty string.
  std::string AsString() const;
  // Empty reads as 0; text must be a decimal number in the 32-bit range; True gives -1 and False
  // 0, as the system's variants convert. Anything else raises EConvertError.
  std::int32_t AsInteger() const;
  // Empty reads as false; text must be "True" or "False" in any letter case, or a decimal number
  // (0 is false). Anything else raises EConvertError.
  bool AsBoolean() const;

  // Same kind (width included) and, unless both are empty, equal values; null equals null.
  friend bool operator==(const Variant& aLeft, const Variant& aRight) = default;

 private:
  struct NullValue {
    friend bool operator==(NullValue, NullValue) = default;
  };
  std::variant<std::monostate, NullValue, std::int32_t, std::uint8_t, std::uint16_t, bool,
               std::string>
      FValue;
};

}  // namespace kavex
