// The payload of a bus message and of the bus's shared slot: the system's variant value.
#pragma once

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace kavex {

class TorVariant {
 public:
  enum class Kind : std::uint8_t { Unassigned, Null, Boolean, Integer, Double, Text };

  TorVariant() = default;
  TorVariant(bool value) : FValue(value) {}
  template <std::integral T>
  requires(!std::same_as<T, bool>) TorVariant(T value) : FValue(static_cast<std::int64_t>(value)) {}
  TorVariant(double value) : FValue(value) {}
  TorVariant(std::string value) : FValue(std::move(value)) {}
  TorVariant(std::string_view value) : FValue(std::string(value)) {}
  // Keeps a string literal from turning into a Boolean.
  TorVariant(const char* value) : FValue(std::string(value)) {}

  static TorVariant Null();

  Kind VarType() const { return static_cast<Kind>(FValue.index()); }
  bool IsUnassigned() const { return VarType() == Kind::Unassigned; }
  bool IsNull() const { return VarType() == Kind::Null; }

  // The text form, as the system converts a variant to text: unassigned and null give "",
  // Booleans "True" or "False", numbers their decimal form in the user's format settings.
  std::string AsString() const;

  friend bool operator==(const TorVariant&, const TorVariant&) = default;

 private:
  struct NullValue {
    friend bool operator==(NullValue, NullValue) = default;
  };
  std::variant<std::monostate, NullValue, bool, std::int64_t, double, std::string> FValue;
};

}  // namespace kavex
