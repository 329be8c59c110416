// The "%m" money format with Windows' sixteen negative patterns.
#include "src/shared/MoneyFormat.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace kavex {
namespace {

// "$" stands for the symbol, "1" for the amount.
constexpr std::array<std::string_view, 4> kPositive = {"$1", "1$", "$ 1", "1 $"};
// Indexed by NegCurrFormat. The amount put into these patterns is always the magnitude; the minus
// sign or parentheses come from the pattern.
constexpr std::array<std::string_view, 16> kNegative = {
    "($1)", "-$1",  "$-1",  "$1-",  "(1$)", "-1$",  "1-$",   "1$-",
    "-1 $", "-$ 1", "1 $-", "$ 1-", "$ -1", "1- $", "($ 1)", "(1 $)"};

// Only the pattern's characters are scanned, so a '$' or '1' inside the symbol or the amount is
// copied, not replaced again.
std::string Fill(std::string_view pattern, const std::string& symbol, const std::string& amount) {
  std::string result;
  for (char c : pattern) {
    if (c == '$') {
      result += symbol;
    } else if (c == '1') {
      result += amount;
    } else {
      result += c;
    }
  }
  return result;
}

}  // namespace

std::string FormatMoney(Currency pValue, const platform::windows::TFormatSettings& pSettings) {
  // Out-of-range settings are clamped, not refused: 6 decimals become 4, and a CurrencyFormat of 7
  // becomes 3.
  const int decimals = std::clamp(pSettings.CurrencyDecimals, 0, 4);
  const bool negative = pValue < Currency();
  const Currency magnitude = negative ? -pValue : pValue;
  const std::string amount = magnitude.Format(
      decimals, TCurrencyTextFormat{pSettings.DecimalSeparator, pSettings.ThousandSeparator});
  if (!negative) {
    const auto index = static_cast<std::size_t>(std::clamp(pSettings.CurrencyFormat, 0, 3));
    return Fill(kPositive[index], pSettings.CurrencyString, amount);
  }
  // -5 with NegCurrFormat 14 and symbol "$" fills "($ 1)" with the formatted 5, giving "($ 5.00)"
  // when two decimals and "." are set.
  const auto index = static_cast<std::size_t>(std::clamp(pSettings.NegCurrFormat, 0, 15));
  return Fill(kNegative[index], pSettings.CurrencyString, amount);
}

}  // namespace kavex
