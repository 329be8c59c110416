// How the stand-in mail client shows and edits item dates and names.
#pragma once

#include <QDateTime>
#include <QString>

#include "runtime/DateTime.h"

namespace kavex::outlookhost {

// Outlook's "not set" date (4501-01-01) and dates outside the calendar give an invalid QDateTime.
QDateTime ToQDateTime(TDateTime value);
TDateTime FromQDateTime(const QDateTime& value);
// "2026-12-15 09:30", or "None" for a date that is not set.
QString DateText(TDateTime value);

}  // namespace kavex::outlookhost
