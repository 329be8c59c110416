// The system's TDateTime in Qt's date editors and back.
#pragma once

#include <QDateTime>
#include <QString>
#include <string>

#include "runtime/DateTime.h"

namespace kavex {

// Local date and time, to the millisecond.
QDateTime ToQDateTime(TDateTime pValue);
TDateTime FromQDateTime(const QDateTime& pValue);
TDateTime FromQDate(const QDate& pValue);

// The user's short date format (the system's letters: m for month) in Qt's letters.
QString QtDateFormat(const std::string& pShortDateFormat);

}  // namespace kavex
