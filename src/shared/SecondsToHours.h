// Captured seconds as the hours a lawyer bills: tenths or hundredths of an hour.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/Currency.h"
#include "runtime/FormatSettings.h"

namespace kavex {

// Whole hours plus the rest rounded to the step (half to even); a rest that rounds to nothing
// still counts one step. 0 or fewer seconds give 0.
Currency SecondsToHours(std::int64_t pSeconds, bool pWantHundredths);

// "##0.0" (tenths) or "##0.00" (hundredths) with the settings' decimal separator.
std::string FormatHours(Currency pHours, bool pWantHundredths,
                        const platform::windows::TFormatSettings& pSettings);

}  // namespace kavex
