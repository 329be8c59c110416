// Text from a format pattern and an argument list, in the system's Format manner ("%d", "%5.2f",
// "%s").
#pragma once

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "runtime/FormatSettings.h"

namespace kavex {

// One argument of a Format call: an integer (32- or 64-bit), a floating-point number, text or a
// pointer. A Boolean is no argument of Format, so it does not convert.
class TVarRec {
 public:
  template <std::integral T>
  requires(!std::same_as<T, bool> && !std::same_as<T, char>) TVarRec(T value)
      : FValue(static_cast<std::int64_t>(value)), FIs32Bit(sizeof(T) <= 4) {}
  template <std::floating_point T>
  TVarRec(T value) : FValue(static_cast<double>(value)) {}
  TVarRec(char value) : FValue(std::string(1, value)) {}
  TVarRec(const char* value) : FValue(std::string(value)) {}
  TVarRec(std::string_view value) : FValue(std::string(value)) {}
  TVarRec(const std::string& value) : FValue(value) {}
  TVarRec(const void* value) : FValue(value) {}
  TVarRec(bool) = delete;

  const std::variant<std::int64_t, double, std::string, const void*>& Value() const {
    return FValue;
  }
  // A 32-bit integer: "%u" and "%x" of a negative one read its 32 bits.
  bool Is32Bit() const { return FIs32Bit; }

 private:
  std::variant<std::int64_t, double, std::string, const void*> FValue;
  bool FIs32Bit = false;
};

// Specifiers: "%" [index ":"] ["-"] [width] ["." precision] type, width and precision also "*"
// (taken from the next argument), "%%" a percent sign. Types, letter case ignored: d (integer,
// precision = least digits), u (unsigned), x (hexadecimal, upper case), e (scientific, precision =
// significant digits, default 15, exponent with sign and at least three digits), f (fixed,
// precision = decimals, default 2), g (shortest of fixed and scientific, precision default 15), n
// (fixed with thousands separators), m (money in the settings' currency format, default
// CurrencyDecimals), p (pointer, 16 hexadecimal digits), s (text, precision = most characters).
// Width pads with blanks on the left, or on the right after "-". Widths and lengths count UTF-16
// units. A specifier that is malformed or does not fit its argument raises EConvertError "Format
// '<pattern>' invalid or incompatible with argument"; too few arguments "No argument for format
// '<pattern>'".
std::string Format(std::string_view FormatStr, std::span<const TVarRec> Args,
                   const platform::windows::TFormatSettings& Settings);
// With the user's format settings.
std::string Format(std::string_view FormatStr, std::initializer_list<TVarRec> Args);

// The system's FloatToStr: the "%g" form with 15 significant digits.
std::string FloatToStr(double Value, const platform::windows::TFormatSettings& Settings);

}  // namespace kavex
