// Hours typed into the dialogs' time boxes, read as each dialog reads them.
#pragma once

#include <string>
#include <string_view>

#include "runtime/Currency.h"
#include "runtime/FormatSettings.h"

namespace kavex {

// The Fee Entry's reading: every space, currency symbol and thousands separator removed, the rest
// a number with the decimal separator, rounded to four decimals. pCleaned is the text that was
// read; false when it is no number.
bool TryReadFeeHours(std::string_view pText, const platform::windows::TFormatSettings& pSettings,
                     Currency& pHours, std::string& pCleaned);

// The error shown for a time that cannot be read.
std::string CurrencyConversionMessage(const std::string& pCleaned);

// The Journal Entry's reading: a Currency number with the decimal separator, blanks around it
// allowed; false when it is no number.
bool TryReadJournalHours(std::string_view pText,
                         const platform::windows::TFormatSettings& pSettings, Currency& pHours);

}  // namespace kavex
