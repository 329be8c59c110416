// Money as the user's locale writes it (the "%m" format): symbol, grouping, decimals, negatives.
#pragma once

#include <string>

#include "runtime/Currency.h"
#include "runtime/FormatSettings.h"

namespace kavex {

// CurrencyFormat places the symbol of a positive amount, NegCurrFormat (0 to 15) that of a
// negative one, as Windows' regional settings do; CurrencyDecimals decimals (0 to 4).
std::string FormatMoney(Currency pValue, const platform::windows::TFormatSettings& pSettings);

}  // namespace kavex
