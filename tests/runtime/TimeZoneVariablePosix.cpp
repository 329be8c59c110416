// TZ through the POSIX environment functions.
#include <cstdlib>
#include <ctime>

#include "runtime/TimeZoneVariable.h"

namespace kavex {

void SetTimeZoneVariable(const char* zone) {
  if (zone != nullptr) {
    setenv("TZ", zone, 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}

}  // namespace kavex
