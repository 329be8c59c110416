// Exact decimal text: reading with an exponent folded in, leading zeros dropped, precision kept.
#include "platform/remoting/Decimal.h"

#include <cstdint>

#include "runtime/Exceptions.h"

namespace kavex::platform::remoting {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// Collects the digits without the point, records where the point fell, moves that position by the
// exponent, then pads and splits the digits. For example, "1.5E-2" gives digits "15" with the
// point at 1; the exponent moves it to -1. One zero is prepended, giving "015" with the point at
// 0. The empty whole part becomes "0", so the result is "0.015".
bool Decimal::TryParse(std::string_view text, Decimal& value) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
    negative = text[i] == '-';
    ++i;
  }
  std::string digits;  // all digits, the decimal point removed
  std::int64_t pointPos = -1;
  for (; i < text.size() && (IsDigit(text[i]) || text[i] == '.'); ++i) {
    if (text[i] == '.') {
      if (pointPos >= 0) return false;
      pointPos = static_cast<std::int64_t>(digits.size());
    } else {
      digits += text[i];
    }
    // Checked inside the loop, so an overlong run of digits is refused as soon as it passes the
    // limit.
    if (digits.size() > kMaxDigits) return false;
  }
  if (digits.empty()) return false;
  if (pointPos < 0) pointPos = static_cast<std::int64_t>(digits.size());
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    bool expNegative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
      expNegative = text[i] == '-';
      ++i;
    }
    std::int64_t exponent = 0;
    const std::size_t start = i;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
      exponent = exponent * 10 + (text[i] - '0');
      // Stops once the exponent passes twice kMaxDigits, so the exponent and pointPos stay small.
      if (exponent > static_cast<std::int64_t>(kMaxDigits) * 2) return false;
    }
    if (i == start) return false;
    pointPos += expNegative ? -exponent : exponent;
  }
  if (i != text.size()) return false;

  // Place the point: pad with zeros on either side as the exponent asks.
  if (pointPos < 0) {
    digits.insert(0, static_cast<std::size_t>(-pointPos), '0');
    pointPos = 0;
  }
  if (pointPos > static_cast<std::int64_t>(digits.size())) {
    digits.append(static_cast<std::size_t>(pointPos) - digits.size(), '0');
  }
  std::string whole = digits.substr(0, static_cast<std::size_t>(pointPos));
  const std::string fraction = digits.substr(static_cast<std::size_t>(pointPos));
  const std::size_t firstNonZero = whole.find_first_not_of('0');
  whole = firstNonZero == std::string::npos ? "0" : whole.substr(firstNonZero);
  // Leading zeros of the whole part are dropped before counting, so "007.5" counts two digits.
  // Trailing fraction zeros are kept and therefore counted.
  if (whole.size() + fraction.size() > kMaxDigits) return false;

  // A zero value loses its sign, so "-0.00" gives "0.00".
  const bool isZero = whole == "0" && fraction.find_first_not_of('0') == std::string::npos;
  std::string result = (negative && !isZero) ? "-" : "";
  result += whole;
  if (!fraction.empty()) {
    result += '.';
    result += fraction;
  }
  value.FText = std::move(result);
  return true;
}

Decimal Decimal::Parse(std::string_view text) {
  Decimal value;
  if (!TryParse(text, value)) {
    throw EConvertError("'" + std::string(text) + "' is not a valid decimal number");
  }
  return value;
}

}  // namespace kavex::platform::remoting
