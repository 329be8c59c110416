// TZ through the Windows C runtime, whose localtime reads it as POSIX does ("EST5", "IST-5:30").
#include <cstdlib>
#include <ctime>

#include "runtime/TimeZoneVariable.h"

namespace kavex {

void SetTimeZoneVariable(const char* zone) {
  _putenv_s("TZ", zone != nullptr ? zone : "");
  _tzset();
}

}  // namespace kavex
