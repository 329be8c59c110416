// Errors of the desktop windows and messages facility.
#pragma once

#include <stdexcept>

namespace kavex::platform::windows {

// The desktop folder cannot be used (missing, unsafe, damaged file) or a window cannot be created.
// Messages to a window that is gone are not errors: they answer 0 and set GetLastError.
class DesktopError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace kavex::platform::windows
