// The system's Format: specifiers, argument checks and the number forms.
#include "src/diagnostics/Format.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "platform/windows/system/LocaleFormat.h"
#include "runtime/Exceptions.h"
#include "runtime/Utf16.h"

namespace kavex {
namespace {

using platform::windows::TFormatSettings;

// Upper bound on the precision of every floating form.
constexpr int kMaxFloatDigits = 18;

[[noreturn]] void InvalidFormat(std::string_view pattern) {
  throw EConvertError("Format '" + std::string(pattern) +
                      "' invalid or incompatible with argument");
}

[[noreturn]] void NoArgument(std::string_view pattern) {
  throw EConvertError("No argument for format '" + std::string(pattern) + "'");
}

// Digits are prepended, most significant last in time. The do-while gives "0" for zero. For
// example, 255 in base 16 gives "FF".
std::string UnsignedText(std::uint64_t value, unsigned base) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  do {
    text.insert(text.begin(), kDigits[value % base]);
    value /= base;
  } while (value != 0);
  return text;
}

// Pads with leading zeros up to the precision; longer strings are unchanged. For example, "42"
// with precision 5 gives "00042".
std::string LeastDigits(std::string digits, std::optional<int> precision) {
  if (precision && static_cast<int>(digits.size()) < *precision) {
    digits.insert(0, static_cast<std::size_t>(*precision) - digits.size(), '0');
  }
  return digits;
}

std::string PrintF(const char* pattern, int digits, double value) {
  char buffer[512];
  // snprintf returns the length it needed. When that fits the buffer the text is taken directly;
  // otherwise a second call writes into a string of the exact size.
  const int length = std::snprintf(buffer, sizeof buffer, pattern, digits, value);
  if (length >= 0 && static_cast<std::size_t>(length) < sizeof buffer)
    return {buffer, buffer + length};
  std::string large(static_cast<std::size_t>(length) + 1, '\0');
  std::snprintf(large.data(), large.size(), pattern, digits, value);
  large.resize(static_cast<std::size_t>(length));
  return large;
}

std::optional<std::string> NonFinite(double value) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  return std::nullopt;
}

// "ddddd.ddd" (no sign) with the whole part grouped by three and the settings' separators.
std::string Grouped(const std::string& digits, const TFormatSettings& settings) {
  // find returns npos when there is no point, and min turns that into the full length.
  const std::size_t point = std::min(digits.find('.'), digits.size());
  std::string text;
  for (std::size_t i = 0; i < point; ++i) {
    // A separator goes before each digit whose remaining count is a multiple of three. For
    // example, "1234567.89" with ',' and '.' gives "1,234,567.89". A '\0' separator turns grouping
    // off.
    if (i > 0 && (point - i) % 3 == 0 && settings.ThousandSeparator != '\0') {
      text += settings.ThousandSeparator;
    }
    text += digits[i];
  }
  if (point < digits.size()) text += settings.DecimalSeparator + digits.substr(point + 1);
  return text;
}

std::string WithSeparator(std::string text, char decimal) {
  std::replace(text.begin(), text.end(), '.', decimal);
  return text;
}

// Fixed form; grouped for "n" and "m". The sign is left to the caller through negative.
std::string FixedDigits(double value, int decimals, bool& negative) {
  std::string text = PrintF("%.*f", decimals, value);
  negative = text.front() == '-';
  if (negative) text.erase(0, 1);
  // A value that rounds to zero shows no sign.
  if (text.find_first_not_of("0.") == std::string::npos) negative = false;
  return text;
}

std::string ExponentForm(double value, int precision, const TFormatSettings& settings) {
  // precision - 1 decimals give precision significant digits, and the exponent is padded to three
  // digits. For example, 1234.5 with precision 3 prints "1.23E+03" and becomes "1.23E+003".
  std::string text = PrintF("%.*E", precision - 1, value);
  const std::size_t e = text.find('E');
  std::string exponent = text.substr(e + 2);
  if (exponent.size() < 3) exponent.insert(0, 3 - exponent.size(), '0');
  return WithSeparator(text.substr(0, e), settings.DecimalSeparator) + "E" + text[e + 1] + exponent;
}

std::string GeneralForm(double value, int precision, const TFormatSettings& settings) {
  if (value == 0) return "0";
  // The value is rounded to precision significant digits first, so the exponent that picks the
  // form is the exponent of the rounded value.
  const std::string scientific = PrintF("%.*E", precision - 1, value);
  const std::size_t e = scientific.find('E');
  const int exponent = std::atoi(scientific.c_str() + e + 1);
  const bool negative = scientific.front() == '-';
  std::string digits;
  for (std::size_t i = 0; i < e; ++i) {
    if (scientific[i] >= '0' && scientific[i] <= '9') digits += scientific[i];
  }
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  std::string text;
  // Scientific when the whole part needs more digits than the precision, or the magnitude is below
  // 0.00001. The exponent gets no plus sign or padding: 0.000001 gives "1E-6" and 1.5e20 gives
  // "1.5E20".
  if (exponent + 1 > precision || std::fabs(value) < 0.00001) {
    text = digits.substr(0, 1);
    if (digits.size() > 1) text += settings.DecimalSeparator + digits.substr(1);
    text += "E" + std::string(exponent < 0 ? "-" : "") + std::to_string(std::abs(exponent));
  } else if (exponent >= 0) {
    // For example, 123.45 at precision 15 has exponent 2, so whole is 3 and the digits "12345"
    // become "123.45".
    const auto whole = static_cast<std::size_t>(exponent) + 1;
    if (digits.size() < whole) digits.append(whole - digits.size(), '0');
    text = digits.substr(0, whole);
    if (digits.size() > whole) text += settings.DecimalSeparator + digits.substr(whole);
  } else {
    // For example, 0.05 has exponent -2, so one zero goes after the point, giving "0.05".
    text = "0" + std::string(1, settings.DecimalSeparator) +
           std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
  }
  return negative ? "-" + text : text;
}

// Windows' currency patterns: "$" the currency string, "1" the amount.
constexpr std::string_view kPositiveCurrency[] = {"$1", "1$", "$ 1", "1 $"};
// Indexed by NegCurrFormat, which MoneyForm clamps to 0..15. The positive table is clamped to
// 0..3.
constexpr std::string_view kNegativeCurrency[] = {"($1)", "-$1",  "$-1",   "$1-",  "(1$)", "-1$",
                                                  "1-$",  "1$-",  "-1 $",  "-$ 1", "1 $-", "$ 1-",
                                                  "$ -1", "1- $", "($ 1)", "(1 $)"};

std::string MoneyForm(double value, int decimals, const TFormatSettings& settings) {
  bool negative = false;
  // The sign is taken off the amount so the pattern can place it. For example, -1234.5 with 2
  // decimals, pattern 1, "$", ',' and '.' gives "-$1,234.50".
  const std::string amount = Grouped(FixedDigits(value, decimals, negative), settings);
  const std::string_view pattern =
      negative ? kNegativeCurrency[std::clamp(settings.NegCurrFormat, 0, 15)]
               : kPositiveCurrency[std::clamp(settings.CurrencyFormat, 0, 3)];
  std::string text;
  // The scan runs over the pattern, not the output, so a currency string containing '$' or '1' is
  // copied as it is.
  for (const char c : pattern) {
    if (c == '$') {
      text += settings.CurrencyString;
    } else if (c == '1') {
      text += amount;
    } else {
      text += c;
    }
  }
  return text;
}

class Formatter {
 public:
  Formatter(std::string_view pattern, std::span<const TVarRec> args,
            const TFormatSettings& settings)
      : FPattern(pattern), FArgs(args), FSettings(settings) {}

  // Literal text is copied up to each '%'. "%%" yields one '%'; anything else is parsed as a
  // specifier, which raises EConvertError on a bad form.
  std::string Run() {
    std::string out;
    std::size_t i = 0;
    while (i < FPattern.size()) {
      const std::size_t percent = FPattern.find('%', i);
      // When no '%' is left, npos makes substr copy the rest.
      out.append(FPattern.substr(i, percent - i));
      if (percent == std::string_view::npos) break;
      i = percent + 1;
      if (i < FPattern.size() && FPattern[i] == '%') {
        out += '%';
        ++i;
        continue;
      }
      out += Specifier(i);
    }
    return out;
  }

 private:
  // A number of digits or "*" (the next argument); none when neither stands at i.
  std::optional<int> Number(std::size_t& i) {
    if (i < FPattern.size() && FPattern[i] == '*') {
      ++i;
      const TVarRec& arg = Next();
      const auto* number = std::get_if<std::int64_t>(&arg.Value());
      if (number == nullptr) InvalidFormat(FPattern);
      // A '*' takes the next argument, which must be an integer; it is clamped to 0..1,000,000, so
      // a negative width becomes 0.
      return static_cast<int>(std::clamp<std::int64_t>(*number, 0, 1'000'000));
    }
    if (i >= FPattern.size() || FPattern[i] < '0' || FPattern[i] > '9') return std::nullopt;
    std::int64_t value = 0;
    while (i < FPattern.size() && FPattern[i] >= '0' && FPattern[i] <= '9') {
      // Long digit runs stop at 1,000,000 instead of overflowing int.
      value = std::min<std::int64_t>(value * 10 + (FPattern[i] - '0'), 1'000'000);
      ++i;
    }
    return static_cast<int>(value);
  }

  const TVarRec& Next() {
    if (FNext >= FArgs.size()) NoArgument(FPattern);
    return FArgs[FNext++];
  }

  std::string Specifier(std::size_t& i) {
    std::optional<int> width = Number(i);
    // A number followed by ':' is an argument index, not a width. Later specifiers continue after
    // that argument: "%1:s %s" prints arguments 1 and 2.
    if (i < FPattern.size() && FPattern[i] == ':') {
      if (!width) InvalidFormat(FPattern);
      FNext = static_cast<std::size_t>(*width);
      ++i;
      width.reset();
    }
    bool left = false;
    // '-' is read only when no width came first, so both "%-5s" and "%0:-5s" align left.
    if (!width && i < FPattern.size() && FPattern[i] == '-') {
      left = true;
      ++i;
    }
    if (!width) width = Number(i);
    std::optional<int> precision;
    if (i < FPattern.size() && FPattern[i] == '.') {
      ++i;
      // A '.' must be followed by digits or '*'.
      precision = Number(i);
      if (!precision) InvalidFormat(FPattern);
    }
    if (i >= FPattern.size()) InvalidFormat(FPattern);
    // Setting bit 0x20 lower-cases the letter, so "%D" works like "%d". Any other character falls
    // to the default case and raises.
    const char type = static_cast<char>(FPattern[i] | 0x20);
    ++i;
    std::string text = Convert(type, Next(), precision);
    // The width is counted in UTF-16 units, not bytes.
    const std::size_t length = Utf16Length(text);
    if (width && length < static_cast<std::size_t>(*width)) {
      const std::string blanks(static_cast<std::size_t>(*width) - length, ' ');
      text = left ? text + blanks : blanks + text;
    }
    return text;
  }

  std::string Convert(char type, const TVarRec& arg, std::optional<int> precision) {
    const auto& value = arg.Value();
    switch (type) {
      case 'd':
      case 'u':
      case 'x': {
        const auto* number = std::get_if<std::int64_t>(&value);
        if (number == nullptr) InvalidFormat(FPattern);
        if (type == 'd') {
          const bool negative = *number < 0;
          // Negating in unsigned arithmetic gives the magnitude for the most negative int64 as
          // well.
          const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(*number)
                                                   : static_cast<std::uint64_t>(*number);
          // The precision pads only the digits and the sign goes in front: -42 with ".4" gives
          // "-0042".
          return (negative ? "-" : "") + LeastDigits(UnsignedText(magnitude, 10), precision);
        }
        std::uint64_t bits = static_cast<std::uint64_t>(*number);
        // A 32-bit argument is masked, so -1 gives "FFFFFFFF" with %x and 4294967295 with %u.
        if (arg.Is32Bit()) bits &= 0xFFFFFFFFu;
        return LeastDigits(UnsignedText(bits, type == 'u' ? 10 : 16), precision);
      }
      case 'e':
      case 'f':
      case 'g':
      case 'n':
      case 'm': {
        const auto* number = std::get_if<double>(&value);
        if (number == nullptr) InvalidFormat(FPattern);
        // NaN and infinities give fixed texts whatever the type letter and precision. Width
        // padding still applies.
        if (const auto special = NonFinite(*number)) return *special;
        return FloatText(type, *number, precision);
      }
      case 'p': {
        const auto* pointer = std::get_if<const void*>(&value);
        if (pointer == nullptr) InvalidFormat(FPattern);
        // Pointers are always at least 16 hex digits.
        return LeastDigits(UnsignedText(reinterpret_cast<std::uintptr_t>(*pointer), 16), 16);
      }
      case 's': {
        const auto* text = std::get_if<std::string>(&value);
        if (text == nullptr) InvalidFormat(FPattern);
        // A precision cuts the string to that many UTF-16 units.
        return precision ? Utf16Left(*text, static_cast<std::size_t>(*precision)) : *text;
      }
      default:
        InvalidFormat(FPattern);
    }
  }

  std::string FloatText(char type, double value, std::optional<int> precision) {
    switch (type) {
      case 'e':
        // Defaults are 15 significant digits for e and g, CurrencyDecimals for m, and 2 decimals
        // for f and n. All are clamped to 18, with a minimum of 1 for significant digits and 0 for
        // decimals.
        return ExponentForm(value, std::clamp(precision.value_or(15), 1, kMaxFloatDigits),
                            FSettings);
      case 'g':
        return GeneralForm(value, std::clamp(precision.value_or(15), 1, kMaxFloatDigits),
                           FSettings);
      case 'm':
        return MoneyForm(
            value, std::clamp(precision.value_or(FSettings.CurrencyDecimals), 0, kMaxFloatDigits),
            FSettings);
      default: {
        bool negative = false;
        std::string digits =
            FixedDigits(value, std::clamp(precision.value_or(2), 0, kMaxFloatDigits), negative);
        // 'f' only swaps in the locale's decimal separator, while 'n' also groups thousands.
        return (negative ? "-" : "") + (type == 'n'
                                            ? Grouped(digits, FSettings)
                                            : WithSeparator(digits, FSettings.DecimalSeparator));
      }
    }
  }

  // FPattern and FArgs are views, and FSettings is a reference. Format builds and runs the
  // Formatter within one expression, so they outlive it.
  std::string_view FPattern;
  std::span<const TVarRec> FArgs;
  const TFormatSettings& FSettings;
  std::size_t FNext = 0;
};

}  // namespace

std::string Format(std::string_view FormatStr, std::span<const TVarRec> Args,
                   const TFormatSettings& Settings) {
  return Formatter(FormatStr, Args, Settings).Run();
}

std::string Format(std::string_view FormatStr, std::initializer_list<TVarRec> Args) {
  // The locale settings are read again on every call.
  const TFormatSettings settings = platform::windows::GetFormatSettings();
  return Format(FormatStr, std::span<const TVarRec>(Args.begin(), Args.size()), settings);
}

std::string FloatToStr(double Value, const TFormatSettings& Settings) {
  if (const auto special = NonFinite(Value)) return *special;
  // Same as %g with 15 significant digits; for example, 0.1 gives "0.1" and 1e20 gives "1E20".
  return GeneralForm(Value, 15, Settings);
}

}  // namespace kavex
