// Conversions and array access of automation values.
#include "platform/automation/OleVariant.h"

#include <charconv>
#include <limits>
#include <utility>

namespace kavex::platform::automation {

namespace {

// Only ASCII A–Z are folded, so "TRUE" matches "True" but letters outside ASCII must match
// exactly.
bool SameTextAscii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

std::int32_t ParseInteger(std::string_view text) {
  std::string_view digits = text;
  // A leading '+' is stripped by hand because from_chars rejects it; a leading '-' is accepted by
  // from_chars itself.
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  std::int32_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // The whole text must parse and fit in 32 bits. For example, "" , "12a" and "3000000000" each
  // throw EVariantTypeCastError.
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size())
    throw EVariantTypeCastError();
  return value;
}

}  // namespace

OleVariant OleVariant::CreateArray(int lowBound, int highBound) {
  // highBound one below lowBound is allowed and gives an empty array. For example, (1, 0) gives 0
  // items and (1, 3) gives 3.
  if (highBound < lowBound - 1) throw std::invalid_argument("array bounds are reversed");
  OleVariantArray array;
  array.LowBound = lowBound;
  array.Items.resize(static_cast<std::size_t>(highBound - lowBound + 1));
  return OleVariant(std::move(array));
}

std::string OleVariant::AsString() const {
  switch (VarType()) {
    case Type::Empty:
      return {};
    case Type::Integer:
      return std::to_string(std::get<std::int32_t>(FValue));
    case Type::Boolean:
      // Booleans turn into the words "True" and "False", which AsBoolean reads back.
      return std::get<bool>(FValue) ? "True" : "False";
    case Type::Text:
      return std::get<std::string>(FValue);
    case Type::Array:
      break;
  }
  throw EVariantTypeCastError();
}

std::int32_t OleVariant::AsInteger() const {
  switch (VarType()) {
    case Type::Empty:
      return 0;
    case Type::Integer:
      return std::get<std::int32_t>(FValue);
    case Type::Boolean:
      // True converts to -1 rather than 1.
      return std::get<bool>(FValue) ? -1 : 0;
    case Type::Text:
      return ParseInteger(std::get<std::string>(FValue));
    case Type::Array:
      break;
  }
  throw EVariantTypeCastError();
}

bool OleVariant::AsBoolean() const {
  switch (VarType()) {
    case Type::Empty:
      return false;
    case Type::Integer:
      return std::get<std::int32_t>(FValue) != 0;
    case Type::Boolean:
      return std::get<bool>(FValue);
    case Type::Text: {
      const std::string& text = std::get<std::string>(FValue);
      if (SameTextAscii(text, "True")) return true;
      if (SameTextAscii(text, "False")) return false;
      // Text other than True or False is read as an integer, so "0" is false, "5" is true and
      // "yes" throws.
      return ParseInteger(text) != 0;
    }
    case Type::Array:
      break;
  }
  throw EVariantTypeCastError();
}

const OleVariantArray& OleVariant::Array() const {
  if (!IsArray()) throw EVariantTypeCastError();
  return std::get<OleVariantArray>(FValue);
}

int OleVariant::LowBound() const { return Array().LowBound; }

int OleVariant::HighBound() const {
  const OleVariantArray& array = Array();
  // An empty array reports HighBound as LowBound - 1.
  return array.LowBound + static_cast<int>(array.Items.size()) - 1;
}

const OleVariant& OleVariant::Element(int index) const {
  const OleVariantArray& array = Array();
  // The offset is computed in long long so an extreme index minus LowBound cannot overflow int.
  // For example, LowBound 1 and index 3 give offset 2.
  const long long at = static_cast<long long>(index) - array.LowBound;
  if (at < 0 || at >= static_cast<long long>(array.Items.size()))
    throw std::out_of_range("Variant array index " + std::to_string(index) + " out of bounds");
  return array.Items[static_cast<std::size_t>(at)];
}

OleVariant& OleVariant::Element(int index) {
  // The writable overload reuses the const bounds check, so both raise the same out_of_range
  // error.
  return const_cast<OleVariant&>(std::as_const(*this).Element(index));
}

}  // namespace kavex::platform::automation
