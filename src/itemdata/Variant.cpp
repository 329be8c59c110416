// Text forms and typed conversions of the state-string value.
#include "src/itemdata/Variant.h"

#include <algorithm>
#include <charconv>

#include "runtime/Exceptions.h"
#include "src/itemdata/SameText.h"

namespace kavex {

namespace {

const char* TypeName(Variant::Type aType) {
  // These names appear in conversion error text; Text is reported as "UnicodeString".
  switch (aType) {
    case Variant::Type::Empty:
      return "Empty";
    case Variant::Type::Null:
      return "Null";
    case Variant::Type::Integer:
      return "Integer";
    case Variant::Type::Byte:
      return "Byte";
    case Variant::Type::Word:
      return "Word";
    case Variant::Type::Boolean:
      return "Boolean";
    case Variant::Type::Text:
      return "UnicodeString";
  }
  return "Unknown";
}

[[noreturn]] void CastError(Variant::Type aFrom, const char* aTo) {
  throw EConvertError(std::string("Could not convert variant of type (") + TypeName(aFrom) +
                      ") into type (" + aTo + ")");
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Optional sign, decimal digits, optionally a fraction after a point; reports whether it is zero.
bool ParseDecimalNumber(std::string_view aText, bool& aIsZero) {
  // Accepts at most one point and no exponent. "-0.00" passes and is zero; ".", "" and "1.2.3"
  // fail. No range is checked, so a very long number still passes.
  std::size_t pos = 0;
  if (pos < aText.size() && (aText[pos] == '+' || aText[pos] == '-')) ++pos;
  bool anyDigit = false;
  aIsZero = true;
  bool fraction = false;
  for (; pos < aText.size(); ++pos) {
    const char c = aText[pos];
    if (IsDigit(c)) {
      anyDigit = true;
      if (c != '0') aIsZero = false;
    } else if (c == '.' && !fraction) {
      fraction = true;
    } else {
      return false;
    }
  }
  return anyDigit;
}

// Optional sign and decimal digits within the 32-bit range.
std::int32_t ParseInteger(std::string_view aText) {
  // Every character is checked to be a digit before from_chars runs, because from_chars succeeds
  // on a leading part such as "12" in "12a". A lone sign leaves no digits and fails.
  std::string_view digits = aText;
  const bool negative = !digits.empty() && digits.front() == '-';
  if (!digits.empty() && (negative || digits.front() == '+')) digits.remove_prefix(1);
  std::uint64_t magnitude = 0;
  // The negative limit is one larger, so "-2147483648" is accepted while "2147483648" is not.
  const std::uint64_t limit = negative ? 2147483648u : 2147483647u;
  const bool valid =
      !digits.empty() && std::all_of(digits.begin(), digits.end(), IsDigit) &&
      std::from_chars(digits.data(), digits.data() + digits.size(), magnitude).ec == std::errc() &&
      magnitude <= limit;
  if (!valid) throw EConvertError("'" + std::string(aText) + "' is not a valid integer value");
  const auto signedMagnitude = static_cast<std::int64_t>(magnitude);
  // The negation is done in 64 bits, so -2147483648 does not overflow before it is narrowed.
  return static_cast<std::int32_t>(negative ? -signedMagnitude : signedMagnitude);
}

}  // namespace

// A default-constructed Variant holds monostate and is Empty; this builds the separate Null kind.
Variant Variant::Null() {
  Variant result;
  result.FValue.emplace<NullValue>();
  return result;
}

std::string Variant::AsString() const {
  switch (VarType()) {
    case Type::Empty:
    case Type::Null:
      return {};
    case Type::Integer:
      return std::to_string(std::get<std::int32_t>(FValue));
    case Type::Byte:
      // The 8-bit value converts as a number, so 65 gives "65", not a letter.
      return std::to_string(std::get<std::uint8_t>(FValue));
    case Type::Word:
      return std::to_string(std::get<std::uint16_t>(FValue));
    case Type::Boolean:
      return std::get<bool>(FValue) ? "True" : "False";
    case Type::Text:
      return std::get<std::string>(FValue);
  }
  return {};
}

std::int32_t Variant::AsInteger() const {
  switch (VarType()) {
    case Type::Empty:
      return 0;
    case Type::Integer:
      return std::get<std::int32_t>(FValue);
    case Type::Byte:
      return std::get<std::uint8_t>(FValue);
    case Type::Word:
      return std::get<std::uint16_t>(FValue);
    case Type::Boolean:
      // True converts to -1, not 1.
      return std::get<bool>(FValue) ? -1 : 0;
    case Type::Text:
      return ParseInteger(std::get<std::string>(FValue));
    case Type::Null:
      break;
  }
  // Only Null reaches this point, and it always throws.
  CastError(VarType(), "Integer");
}

bool Variant::AsBoolean() const {
  switch (VarType()) {
    case Type::Empty:
      return false;
    case Type::Integer:
    case Type::Byte:
    case Type::Word:
      // A number is true when it is non-zero; for example, Byte 2 gives true.
      return AsInteger() != 0;
    case Type::Boolean:
      return std::get<bool>(FValue);
    case Type::Text: {
      const std::string& text = std::get<std::string>(FValue);
      // The letter case is ignored, so "TRUE" is true; "0.0" and "-0" are false, "2" is true, and
      // "yes" throws.
      if (SameText(text, "True")) return true;
      if (SameText(text, "False")) return false;
      bool isZero = true;
      if (ParseDecimalNumber(text, isZero)) return !isZero;
      throw EConvertError("'" + text + "' is not a valid boolean value");
    }
    case Type::Null:
      break;
  }
  // Only Null reaches this point.
  CastError(VarType(), "Boolean");
}

}  // namespace kavex
