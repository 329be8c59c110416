// The local calendar time from the POSIX C library.
#include <stdexcept>

#include "runtime/CalendarTime.h"

namespace kavex {

std::tm LocalCalendarTime(std::time_t moment) {
  std::tm local{};
  if (localtime_r(&moment, &local) == nullptr) {
    throw std::runtime_error("The moment cannot be turned to local time");
  }
  return local;
}

}  // namespace kavex
