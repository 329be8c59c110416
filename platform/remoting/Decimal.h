// Decimal: an exact decimal number with the precision it was given.
#pragma once

#include <string>
#include <string_view>

namespace kavex::platform::remoting {

class Decimal {
 public:
  static constexpr std::size_t kMaxDigits = 64;

  Decimal() = default;

  // Reads "-12.50", "3", "1.5E-2" exactly; an exponent is folded into the digits ("0.015").
  // Trailing fraction zeros are kept. Anything else, or more than kMaxDigits digits, raises
  // EConvertError.
  static Decimal Parse(std::string_view text);
  static bool TryParse(std::string_view text, Decimal& value);

  // Plain text without exponent: "-12.50", "0.015", "3".
  const std::string& ToString() const { return FText; }

  friend bool operator==(const Decimal&, const Decimal&) = default;

 private:
  std::string FText = "0";
};

}  // namespace kavex::platform::remoting
