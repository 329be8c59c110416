// TDateTime and QDateTime.
#include "src/ui/untQtDateTime.h"

namespace kavex {

QDateTime ToQDateTime(TDateTime pValue) {
  // The parts from DecodeDateTime map field by field onto QDate and QTime, including milliseconds.
  const TDateTimeParts parts = DecodeDateTime(pValue);
  return QDateTime(QDate(parts.Year, parts.Month, parts.Day),
                   QTime(parts.Hour, parts.Minute, parts.Second, parts.MilliSecond));
}

TDateTime FromQDateTime(const QDateTime& pValue) {
  // Only the value's own date and time fields are used; any time-zone information it carries is
  // dropped.
  const QDate date = pValue.date();
  const QTime time = pValue.time();
  return EncodeDateTime(date.year(), date.month(), date.day(), time.hour(), time.minute(),
                        time.second(), time.msec());
}

TDateTime FromQDate(const QDate& pValue) {
  // Only the year, month and day are passed; no time fields are involved.
  return EncodeDate(pValue.year(), pValue.month(), pValue.day());
}

QString QtDateFormat(const std::string& pShortDateFormat) {
  // An empty format falls back to month/day/year.
  if (pShortDateFormat.empty()) return QStringLiteral("M/d/yyyy");
  QString format;
  // Each letter is mapped on its own: m or M becomes M, D becomes d, Y becomes y, and everything
  // else is copied unchanged. For example, "mm/dd/yyyy" becomes "MM/dd/yyyy" and "DD-MM-YYYY"
  // becomes "dd-MM-yyyy".
  for (const char c : pShortDateFormat) {
    switch (c) {
      case 'm':
      case 'M':
        format += 'M';
        break;
      case 'D':
        format += 'd';
        break;
      case 'Y':
        format += 'y';
        break;
      default:
        format += QChar::fromLatin1(c);
    }
  }
  return format;
}

}  // namespace kavex
