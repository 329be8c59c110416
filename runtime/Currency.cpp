// Exact decimal reading, formatting and checked arithmetic of Currency.
#include "runtime/Currency.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "runtime/Exceptions.h"

namespace kavex {

namespace {

// Wide enough for a sum or product of two raw values, so a range check can follow the arithmetic.
__extension__ typedef __int128 Int128;

// Positive values must stay below this magnitude; only a negative value may reach it.
constexpr std::uint64_t kMaxMagnitude = std::uint64_t{1} << 63;  // of a negative value
constexpr int kDecimals = 4;

[[noreturn]] void ThrowOverflow() { throw EConvertError("Currency value out of range"); }

[[noreturn]] void ThrowInvalid(std::string_view text) {
  throw EConvertError("'" + std::string(text) + "' is not a valid floating point value");
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

Currency FromMagnitude(std::uint64_t magnitude, bool negative) {
  // Same range rule as kMaxMagnitude: 2^63 is allowed only for a negative value.
  if (magnitude > kMaxMagnitude || (!negative && magnitude == kMaxMagnitude)) ThrowOverflow();
  // Two's complement of the magnitude; exact even for the lowest value.
  return Currency::FromRaw(negative ? static_cast<std::int64_t>(~magnitude + 1)
                                    : static_cast<std::int64_t>(magnitude));
}

Currency FromInt128(Int128 value) {
  if (value > std::numeric_limits<std::int64_t>::max() ||
      value < std::numeric_limits<std::int64_t>::min()) {
    ThrowOverflow();
  }
  return Currency::FromRaw(static_cast<std::int64_t>(value));
}

// Negates in unsigned arithmetic, so the lowest value gives 2^63 without overflow.
std::uint64_t MagnitudeOf(std::int64_t raw) {
  return raw < 0 ? ~static_cast<std::uint64_t>(raw) + 1 : static_cast<std::uint64_t>(raw);
}

// The pieces of a decimal number's text: its significant digits and where the point falls.
struct DecimalText {
  bool Negative = false;
  std::string Digits;        // without leading zeros; empty for zero
  std::int64_t PointAt = 0;  // number of digits before the decimal point (may be <0 or >size)
};

// The first group takes 1 to 3 digits and each later group exactly 3. "12,345" passes; "1234,567",
// ",123", "1,23" and "1," fail. An empty whole part, as in ".5", is allowed. Digits are appended
// to digits and pos stops at the first other character.
bool ReadWholePart(std::string_view s, std::size_t& pos, char thousands, std::string& digits) {
  std::size_t group = 0;
  bool grouped = false;
  for (; pos < s.size(); ++pos) {
    if (IsDigit(s[pos])) {
      digits += s[pos];
      ++group;
    } else if (thousands != '\0' && s[pos] == thousands) {
      if (group == 0 || group > 3 || (grouped && group != 3)) return false;
      grouped = true;
      group = 0;
    } else {
      break;
    }
  }
  return !grouped || group == 3;
}

bool ReadExponent(std::string_view s, std::size_t& pos, std::int64_t& exponent) {
  if (pos >= s.size() || (s[pos] != 'e' && s[pos] != 'E')) return true;
  ++pos;
  bool negative = false;
  if (pos < s.size() && (s[pos] == '+' || s[pos] == '-')) negative = s[pos++] == '-';
  // "e" or "e-" without digits makes the whole text invalid.
  if (pos >= s.size() || !IsDigit(s[pos])) return false;
  // Saturates: an exponent this large already overflows or rounds to zero.
  constexpr std::int64_t kLimit = 1'000'000;
  for (; pos < s.size() && IsDigit(s[pos]); ++pos) {
    // exponent stays at most kLimit, so exponent * 10 cannot overflow.
    exponent = std::min(kLimit, exponent * 10 + (s[pos] - '0'));
  }
  if (negative) exponent = -exponent;
  return true;
}

bool ReadDecimalText(std::string_view s, const TCurrencyTextFormat& format, DecimalText& out) {
  // A thousands separator equal to the decimal separator is switched off, so that character is
  // read as the decimal point.
  const char thousands =
      format.ThousandSeparator == format.DecimalSeparator ? '\0' : format.ThousandSeparator;
  std::size_t pos = 0;
  while (pos < s.size() && IsBlank(s[pos])) ++pos;
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  if (pos < s.size() && (s[pos] == '+' || s[pos] == '-')) out.Negative = s[pos++] == '-';

  std::string digits;
  if (!ReadWholePart(s, pos, thousands, digits)) return false;
  const std::size_t wholeDigits = digits.size();
  if (pos < s.size() && s[pos] == format.DecimalSeparator) {
    for (++pos; pos < s.size() && IsDigit(s[pos]); ++pos) digits += s[pos];
  }
  // Rejects text with no digit on either side of the point, such as "", "-" or ".".
  if (digits.empty()) return false;
  std::int64_t exponent = 0;
  if (!ReadExponent(s, pos, exponent) || pos != s.size()) return false;

  // For all-zero digits find_first_not_of gives npos, which is clamped to size, so Digits ends up
  // empty and the value is zero.
  const std::size_t leadingZeros = std::min(digits.find_first_not_of('0'), digits.size());
  out.Digits = digits.substr(leadingZeros);
  // Example: "-0012.50e1" gives digits "001250", wholeDigits 4 and leadingZeros 2, so Digits
  // "1250" and PointAt 4 - 2 + 1 = 3, which is -125.
  out.PointAt =
      static_cast<std::int64_t>(wholeDigits) - static_cast<std::int64_t>(leadingZeros) + exponent;
  return true;
}

// The value in ten-thousandths, rounded half to even; false when it does not fit.
bool ToCurrency(const DecimalText& d, Currency& value) {
  if (d.Digits.empty()) {
    // Zero, and "-0" too, becomes a plain zero without a sign.
    value = Currency();
    return true;
  }
  const std::int64_t kept = d.PointAt + kDecimals;  // digits left of the ten-thousandths' point
  // 19 digits stay below 10^19, so magnitude cannot wrap in uint64. The signed range is checked
  // further down.
  if (kept > 19) return false;                      // at least 10^19 ten-thousandths
  std::uint64_t magnitude = 0;
  const auto size = static_cast<std::int64_t>(d.Digits.size());
  for (std::int64_t i = 0; i < kept; ++i) {
    // When the point lies beyond the digits, missing positions are zeros: Digits "12" with kept 6
    // gives 120000.
    magnitude = magnitude * 10 + (i < size ? static_cast<std::uint64_t>(d.Digits[i] - '0') : 0);
  }
  if (kept < size) {
    // kept < 0 means even the first dropped digit is a leading zero: less than half a unit.
    const char first = kept >= 0 ? d.Digits[kept] : '0';
    const bool restNonZero =
        kept >= 0 && d.Digits.find_first_not_of('0', kept + 1) != std::string::npos;
    // Example: "1.23456" gives kept 5 and magnitude 12345, and the dropped '6' rounds it up to
    // 12346. "0.00005" gives kept 0 and first '5' with nothing after it, and 0 is even, so it
    // stays 0.
    if (first > '5' || (first == '5' && (restNonZero || (magnitude & 1) != 0))) ++magnitude;
  }
  if (magnitude > kMaxMagnitude || (!d.Negative && magnitude == kMaxMagnitude)) return false;
  value = FromMagnitude(magnitude, d.Negative);
  return true;
}

std::string Grouped(const std::string& whole, char thousands) {
  if (thousands == '\0') return whole;
  std::string out;
  for (std::size_t i = 0; i < whole.size(); ++i) {
    // A separator goes where the remaining digit count is a multiple of three: "1234567" becomes
    // "1,234,567".
    if (i > 0 && (whole.size() - i) % 3 == 0) out += thousands;
    out += whole[i];
  }
  return out;
}

}  // namespace

// value is written only on success, so on false it keeps what the caller gave.
bool Currency::TryParse(std::string_view text, Currency& value, const TCurrencyTextFormat& format) {
  DecimalText decimal;
  return ReadDecimalText(text, format, decimal) && ToCurrency(decimal, value);
}

Currency Currency::Parse(std::string_view text, const TCurrencyTextFormat& format) {
  DecimalText decimal;
  // Malformed text and an out-of-range value raise different messages.
  if (!ReadDecimalText(text, format, decimal)) ThrowInvalid(text);
  Currency value;
  if (!ToCurrency(decimal, value)) ThrowOverflow();
  return value;
}

// Multiplied in 128 bits, so values above about 922 trillion are caught by FromInt128 rather than
// wrapping.
Currency Currency::FromInteger(std::int64_t value) { return FromInt128(Int128{value} * kScale); }

Currency Currency::FromDouble(double value) {
  // The current rounding mode is to nearest, ties to even, as the system's conversion rounds.
  const double scaled = std::nearbyint(value * kScale);
  // NaN fails both comparisons, so it throws as well. The bounds are -2^63 inclusive and 2^63
  // exclusive.
  if (!(scaled >= -9223372036854775808.0 && scaled < 9223372036854775808.0)) ThrowOverflow();
  return FromRaw(static_cast<std::int64_t>(scaled));
}

std::string Currency::Format(int decimals, const TCurrencyTextFormat& format) const {
  if (decimals < 0 || decimals > kDecimals) {
    throw Exception("Currency text takes 0 to 4 decimals, not " + std::to_string(decimals));
  }
  std::uint64_t unit = 1;
  // unit is 10^(4 - decimals): 100 for 2 decimals.
  for (int i = decimals; i < kDecimals; ++i) unit *= 10;
  std::uint64_t magnitude = MagnitudeOf(FRaw);
  const std::uint64_t dropped = magnitude % unit;
  magnitude -= dropped;
  // Example with 2 decimals: raw 12345 drops 45, and 90 < 100, so the text is "1.23". Raw 12350
  // drops 50 and rounds up to "1.24".
  if (dropped * 2 >= unit && unit > 1) magnitude += unit;

  // The sign comes from the rounded magnitude, so -0.4 at 0 decimals writes "0", not "-0".
  std::string text = magnitude != 0 && FRaw < 0 ? "-" : "";
  text += Grouped(std::to_string(magnitude / kScale), format.ThousandSeparator);
  if (decimals > 0) {
    // Adding kScale zero-pads the fraction: 500 becomes "10500", and the substring is "0500".
    const std::string fraction = std::to_string(kScale + magnitude % kScale).substr(1);
    text += format.DecimalSeparator;
    text += fraction.substr(0, static_cast<std::size_t>(decimals));
  }
  return text;
}

std::string Currency::ToString(const TCurrencyTextFormat& format) const {
  std::string text = Format(kDecimals, {format.DecimalSeparator, '\0'});
  // A whole number drops the separator and all four decimals: "3.0000" becomes "3". Otherwise only
  // trailing zeros go: "12.5000" becomes "12.5".
  if (FRaw % kScale == 0) return text.substr(0, text.size() - kDecimals - 1);
  return text.substr(0, text.find_last_not_of('0') + 1);
}

Currency operator+(Currency a, Currency b) { return FromInt128(Int128{a.FRaw} + b.FRaw); }

Currency operator-(Currency a, Currency b) { return FromInt128(Int128{a.FRaw} - b.FRaw); }

Currency operator*(Currency a, Currency b) {
  const Int128 product = Int128{a.FRaw} * b.FRaw;
  // Division truncates toward zero, and the remainder takes the product's sign, so rounding works
  // on its magnitude away from zero.
  Int128 quotient = product / Currency::kScale;
  const Int128 remainder = product % Currency::kScale;
  const Int128 twice = (remainder < 0 ? -remainder : remainder) * 2;
  // Example: 1.0001 * 0.5 gives product 50005000, quotient 5000 and remainder 5000. That is
  // exactly half and 5000 is even, so the result is 0.5000.
  if (twice > Currency::kScale || (twice == Currency::kScale && quotient % 2 != 0)) {
    quotient += product < 0 ? -1 : 1;
  }
  return FromInt128(quotient);
}

// Negating the lowest value gives 2^63, which FromInt128 refuses.
Currency Currency::operator-() const { return FromInt128(-Int128{FRaw}); }

}  // namespace kavex
