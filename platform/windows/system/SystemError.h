// Errors of the Windows system facilities (library loading, process start, GUID text).
#pragma once

#include <stdexcept>
#include <string>

namespace kavex::platform::windows {

class SystemError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A library could not be found or loaded (LoadLibrary failed).
class LibraryLoadError : public SystemError {
 public:
  using SystemError::SystemError;
};

// A program could not be started (CreateProcess failed).
class ProcessStartError : public SystemError {
 public:
  using SystemError::SystemError;
};

// A text is not a GUID in any of its text forms.
class GuidFormatError : public SystemError {
 public:
  using SystemError::SystemError;
};

}  // namespace kavex::platform::windows
