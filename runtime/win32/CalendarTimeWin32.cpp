// The local calendar time from the Windows C runtime, which reads TZ as POSIX does and otherwise
// the system's zone.
#include <stdexcept>

#include "runtime/CalendarTime.h"

namespace kavex {

std::tm LocalCalendarTime(std::time_t moment) {
  std::tm local{};
  const __time64_t wide = moment;
  if (_localtime64_s(&local, &wide) != 0) {
    throw std::runtime_error("The moment cannot be turned to local time");
  }
  return local;
}

}  // namespace kavex
