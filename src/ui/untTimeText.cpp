// Reading typed hours.
#include "src/ui/untTimeText.h"

namespace kavex {

bool TryReadFeeHours(std::string_view pText, const platform::windows::TFormatSettings& pSettings,
                     Currency& pHours, std::string& pCleaned) {
  std::string cleaned(pText);
  // After an erase the search resumes at the same index, since the text has shifted left. An empty
  // part is skipped because it would be found at every position.
  const auto removeAll = [&cleaned](std::string_view part) {
    if (part.empty()) return;
    for (std::size_t at = cleaned.find(part); at != std::string::npos; at = cleaned.find(part, at))
      cleaned.erase(at, part.size());
  };
  removeAll(" ");
  // For example, "$1,234.50" with "$" as the currency symbol and "," as the thousands separator
  // reads as "1234.50".
  removeAll(pSettings.CurrencyString);
  // The thousands separator is removed only when it is set and differs from the decimal separator;
  // otherwise the decimal point itself would be erased.
  if (pSettings.ThousandSeparator != '\0' &&
      pSettings.ThousandSeparator != pSettings.DecimalSeparator)
    removeAll(std::string_view(&pSettings.ThousandSeparator, 1));
  // pCleaned is set before parsing, so a failed read still hands back the text for
  // CurrencyConversionMessage.
  pCleaned = cleaned;
  return Currency::TryParse(cleaned, pHours, TCurrencyTextFormat{pSettings.DecimalSeparator});
}

std::string CurrencyConversionMessage(const std::string& pCleaned) {
  return "Value \"" + pCleaned + "\" cannot be converted to a Currency Value!";
}

bool TryReadJournalHours(std::string_view pText,
                         const platform::windows::TFormatSettings& pSettings, Currency& pHours) {
  // No characters are removed here; the text goes to TryParse unchanged.
  return Currency::TryParse(pText, pHours, TCurrencyTextFormat{pSettings.DecimalSeparator});
}

}  // namespace kavex
