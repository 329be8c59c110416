// The system's TDateTime in Qt's date editors and back.
#pragma once

#include <QDateTime>

#include "src/shared/DateTime.h"

namespace kavex {

// Local date and time, to the millisecond.
QDateTime ToQDateTime(TDateTime pValue);
TDateTime FromQDateTime(const QDateTime& pValue);
TDateTime FromQDate(const QDate& pValue);

}  // namespace kavex
