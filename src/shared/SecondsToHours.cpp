// Seconds to billed hours, one rule for every dialog that shows captured time.
#include "src/shared/SecondsToHours.h"

namespace kavex {

Currency SecondsToHours(std::int64_t pSeconds, bool pWantHundredths) {
  if (pSeconds <= 0) return Currency();
  const std::int64_t hours = pSeconds / 3600;
  const std::int64_t rest = pSeconds % 3600;
  const std::int64_t stepSeconds = pWantHundredths ? 36 : 360;
  std::int64_t steps = rest / stepSeconds;
  const std::int64_t remainder = rest % stepSeconds;
  // Rounding is half to even on the step. In hundredths, 5418 s leaves a rest of 1818, which is 50
  // steps plus 18; that is a tie with an even 50, so the result is 1.50. 5454 s gives 51 steps
  // plus 18, which is odd, so it becomes 1.52.
  if (2 * remainder > stepSeconds || (2 * remainder == stepSeconds && steps % 2 != 0)) ++steps;
  const std::int64_t stepRaw = Currency::kScale / (pWantHundredths ? 100 : 10);
  // This applies only below one hour: 10 s in tenths gives 0.1, but 3610 s stays 1.0.
  if (hours == 0 && steps == 0 && rest > 0) steps = 1;
  return Currency::FromRaw(hours * Currency::kScale + steps * stepRaw);
}

std::string FormatHours(Currency pHours, bool pWantHundredths,
                        const platform::windows::TFormatSettings& pSettings) {
  return pHours.Format(pWantHundredths ? 2 : 1, TCurrencyTextFormat{pSettings.DecimalSeparator});
}

}  // namespace kavex
