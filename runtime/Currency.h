// Currency: the system's signed 64-bit fixed-point number with four decimals (hours and money).
#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

namespace kavex {

// Separators of currency text. Parsing accepts thousands separators only when one is given here;
// then each must stand between digits of the whole part, in groups of three ("1,234,567.5").
struct TCurrencyTextFormat {
  char DecimalSeparator = '.';
  char ThousandSeparator = '\0';  // '\0': none written, none accepted
};

class Currency {
 public:
  static constexpr std::int64_t kScale = 10000;

  constexpr Currency() = default;
  static constexpr Currency FromRaw(std::int64_t tenThousandths) {
    Currency c;
    c.FRaw = tenThousandths;
    return c;
  }
  constexpr std::int64_t Raw() const { return FRaw; }

  // Exact decimal reading: optional blanks around, a sign, digits with at most one decimal
  // separator, an optional exponent ("1.5E3"). Digits beyond the fourth decimal are rounded half to
  // even, as the system's Currency does. Anything else, or a value out of range, raises
  // EConvertError.
  static Currency Parse(std::string_view text, const TCurrencyTextFormat& format = {});
  static bool TryParse(std::string_view text, Currency& value,
                       const TCurrencyTextFormat& format = {});

  static Currency FromInteger(std::int64_t value);
  // Rounded half to even to four decimals; NaN, infinity or a value out of range raise
  // EConvertError.
  static Currency FromDouble(double value);
  double ToDouble() const { return static_cast<double>(FRaw) / kScale; }

  // Fixed text with 0 to 4 decimals, rounded half away from zero as the system formats numbers.
  std::string Format(int decimals, const TCurrencyTextFormat& format = {}) const;
  // The shortest exact text, without grouping: "12.5", "-0.0001", "3".
  std::string ToString(const TCurrencyTextFormat& format = {}) const;

  // Arithmetic raises EConvertError when the result does not fit.
  friend Currency operator+(Currency a, Currency b);
  friend Currency operator-(Currency a, Currency b);
  // The product rounded half to even at the fourth decimal.
  friend Currency operator*(Currency a, Currency b);
  Currency operator-() const;
  Currency& operator+=(Currency other) { return *this = *this + other; }
  Currency& operator-=(Currency other) { return *this = *this - other; }

  constexpr auto operator<=>(const Currency&) const = default;

 private:
  std::int64_t FRaw = 0;
};

}  // namespace kavex
