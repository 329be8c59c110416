// Date conversions between the object model's TDateTime and Qt's widgets.
#include "tools/kavex-outlook/ItemText.h"

#include <cmath>
#include <exception>

#include "platform/outlook/OutlookEnums.h"

namespace kavex::outlookhost {

// Non-finite values and any value at or past kNoDate give an invalid QDateTime. A value outside
// DecodeDateTime's calendar throws, and that is caught here with the same result, so callers only
// need to test isValid().
QDateTime ToQDateTime(TDateTime value) {
  if (!std::isfinite(value) || value >= platform::outlook::kNoDate) return {};
  try {
    const TDateTimeParts parts = DecodeDateTime(value);
    return QDateTime(QDate(parts.Year, parts.Month, parts.Day),
                     QTime(parts.Hour, parts.Minute, parts.Second, parts.MilliSecond));
  } catch (const std::exception&) {
    return {};
  }
}

TDateTime FromQDateTime(const QDateTime& value) {
  // This is the inverse of ToQDateTime's rule: an invalid QDateTime maps back to kNoDate, so a
  // cleared date round-trips as not set.
  if (!value.isValid()) return platform::outlook::kNoDate;
  const QDate date = value.date();
  const QTime time = value.time();
  return EncodeDateTime(date.year(), date.month(), date.day(), time.hour(), time.minute(),
                        time.second(), time.msec());
}

QString DateText(TDateTime value) {
  const QDateTime when = ToQDateTime(value);
  return when.isValid() ? when.toString(QStringLiteral("yyyy-MM-dd HH:mm"))
                        : QStringLiteral("None");
}

}  // namespace kavex::outlookhost
