// Conversions of the Outlook stand-in's variant value.
#include "platform/outlook/Variant.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "runtime/Exceptions.h"

namespace kavex::platform::outlook {

namespace {

// Names both kinds as ToString does, e.g. Text to Integer gives "Could not convert variant of type
// (String) into type (Integer)"; this throws EConvertError, not an EOleException.
[[noreturn]] void cannotConvert(Variant::Kind from, std::string_view to) {
  throw kavex::EConvertError("Could not convert variant of type (" + std::string(ToString(from)) +
                             ") into type (" + std::string(to) + ")");
}

// Only ASCII A-Z are folded, so any other byte must match exactly.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// Text to a number in the invariant form ("12.5", "-3", "1E5"); the whole text must be used.
bool parseNumber(const std::string& text, double& value) {
  // Spaces at either end are removed before parsing; an empty or all-space text fails.
  std::size_t begin = text.find_first_not_of(' ');
  std::size_t end = text.find_last_not_of(' ');
  if (begin == std::string::npos) return false;
  const std::string trimmed = text.substr(begin, end - begin + 1);
  char* stop = nullptr;
  errno = 0;
  value = std::strtod(trimmed.c_str(), &stop);
  // Succeeds only when strtod used the whole trimmed text, set no errno and gave a finite result,
  // so "12abc", "1E999" and "inf" all fail.
  return stop == trimmed.c_str() + trimmed.size() && errno == 0 && std::isfinite(value);
}

// 15 significant digits, exponent written as "E20" / "E-7", as number-to-text conversion shows.
std::string formatDouble(double value) {
  char buffer[40];
  // %.15g keeps at most 15 significant digits and switches to exponent form for very large or
  // small values, e.g. 1e20 prints as "1e+20".
  std::snprintf(buffer, sizeof buffer, "%.15g", value);
  std::string text(buffer);
  const std::size_t e = text.find('e');
  if (e == std::string::npos) return text;
  std::string mantissa = text.substr(0, e);
  std::string exponent = text.substr(e + 1);
  std::string sign;
  if (exponent[0] == '+' || exponent[0] == '-') {
    if (exponent[0] == '-') sign = "-";
    exponent.erase(0, 1);
  }
  // Drops the exponent's leading zeros but keeps its last digit, and the plus sign is gone, so
  // "1e+20" becomes "1E20" and "1e-07" becomes "1E-7".
  exponent.erase(0, std::min(exponent.find_first_not_of('0'), exponent.size() - 1));
  return mantissa + "E" + sign + exponent;
}

std::int32_t toInt32(double value, Variant::Kind from) {
  const double rounded = std::nearbyint(value);  // half to even, as automation rounds
  // Written as a negated test so that NaN, which fails both comparisons, is refused too;
  // 2147483647.6 rounds to 2147483648 and raises.
  if (!(rounded >= std::numeric_limits<std::int32_t>::min() &&
        rounded <= std::numeric_limits<std::int32_t>::max())) {
    cannotConvert(from, "Integer");
  }
  return static_cast<std::int32_t>(rounded);
}

}  // namespace

// These are the type names used in conversion error messages; the final return covers a value
// outside the enumerators.
std::string_view ToString(Variant::Kind kind) {
  switch (kind) {
    case Variant::Kind::Empty:
      return "Empty";
    case Variant::Kind::Text:
      return "String";
    case Variant::Kind::Integer:
      return "Integer";
    case Variant::Kind::Double:
      return "Double";
    case Variant::Kind::Boolean:
      return "Boolean";
    case Variant::Kind::Error:
      return "Error";
  }
  return "Unknown";
}

// An Error variant holds only its HRESULT; ErrorCode reads it back and raises for every other
// kind.
Variant Variant::Error(HRESULT code) {
  Variant v;
  v.value_ = ErrorValue{code};
  return v;
}

HRESULT Variant::ErrorCode() const {
  if (const auto* error = std::get_if<ErrorValue>(&value_)) return error->code;
  cannotConvert(kind(), "Error");
}

std::string Variant::ToText() const {
  switch (kind()) {
    case Kind::Empty:
      return {};
    case Kind::Text:
      return std::get<std::string>(value_);
    case Kind::Integer:
      return std::to_string(std::get<std::int32_t>(value_));
    case Kind::Double:
      return formatDouble(std::get<double>(value_));
    case Kind::Boolean:
      return std::get<bool>(value_) ? "True" : "False";
    case Kind::Error:
      break;
  }
  // Reached only for Error, which has no text form; every other kind returns from the switch.
  cannotConvert(kind(), "String");
}

std::int32_t Variant::ToInteger() const {
  switch (kind()) {
    case Kind::Empty:
      return 0;
    case Kind::Integer:
      return std::get<std::int32_t>(value_);
    case Kind::Double:
      return toInt32(std::get<double>(value_), kind());
    case Kind::Boolean:
      return std::get<bool>(value_) ? -1 : 0;
    // Text is read as a number first and then rounded, so "12.5" gives 12, "13.5" gives 14 and
    // "1E3" gives 1000.
    case Kind::Text: {
      double number = 0;
      if (!parseNumber(std::get<std::string>(value_), number)) cannotConvert(kind(), "Integer");
      return toInt32(number, kind());
    }
    case Kind::Error:
      break;
  }
  cannotConvert(kind(), "Integer");
}

double Variant::ToDouble() const {
  switch (kind()) {
    case Kind::Empty:
      return 0;
    case Kind::Integer:
      return std::get<std::int32_t>(value_);
    case Kind::Double:
      return std::get<double>(value_);
    case Kind::Boolean:
      return std::get<bool>(value_) ? -1 : 0;
    case Kind::Text: {
      double number = 0;
      if (!parseNumber(std::get<std::string>(value_), number)) cannotConvert(kind(), "Double");
      return number;
    }
    case Kind::Error:
      break;
  }
  cannotConvert(kind(), "Double");
}

bool Variant::ToBoolean() const {
  switch (kind()) {
    case Kind::Empty:
      return false;
    case Kind::Integer:
      return std::get<std::int32_t>(value_) != 0;
    case Kind::Double:
      return std::get<double>(value_) != 0;
    case Kind::Boolean:
      return std::get<bool>(value_);
    case Kind::Text: {
      const std::string& text = std::get<std::string>(value_);
      // "True" and "False" in any ASCII case are tried first; other text must be a number, nonzero
      // meaning true, so "0" is false, "-1" true and "yes" raises.
      if (equalsIgnoringCase(text, "True")) return true;
      if (equalsIgnoringCase(text, "False")) return false;
      double number = 0;
      if (!parseNumber(text, number)) cannotConvert(kind(), "Boolean");
      return number != 0;
    }
    case Kind::Error:
      break;
  }
  cannotConvert(kind(), "Boolean");
}

}  // namespace kavex::platform::outlook
