// The system's exception classes: every error the add-in raises derives from kavex::Exception.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace kavex {

class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& message) : std::runtime_error(message) {}
  // The system's exception class name, as shown in logs and carried by remoting errors.
  virtual std::string ClassName() const { return "Exception"; }
};

// Text that does not convert to the wanted type (numbers, dates, base64, ...).
class EConvertError : public Exception {
 public:
  using Exception::Exception;
  std::string ClassName() const override { return "EConvertError"; }
};

// A list read or written outside its bounds: "List index out of bounds (<index>)".
class EListError : public Exception {
 public:
  explicit EListError(long long index);
  long long Index() const { return FIndex; }
  std::string ClassName() const override { return "EListError"; }

 private:
  long long FIndex;
};

// A failed assertion; the text reads "<message> (<unit>, line <n>)", "Assertion failure" when the
// message is empty.
class EAssertionFailed : public Exception {
 public:
  EAssertionFailed(std::string_view message, std::string_view unitName, int lineNumber);
  const std::string& AssertMessage() const { return FMessage; }
  const std::string& UnitName() const { return FUnitName; }
  int LineNumber() const { return FLineNumber; }
  std::string ClassName() const override { return "EAssertionFailed"; }

 private:
  std::string FMessage;
  std::string FUnitName;
  int FLineNumber;
};

// Use of an object that is not there (the system's access violation).
class EAccessViolation : public Exception {
 public:
  explicit EAccessViolation(const std::string& message = "Access violation") : Exception(message) {}
  std::string ClassName() const override { return "EAccessViolation"; }
};

// An object asked for an interface it does not have ("as" on the wrong kind of item).
class EIntfCastError : public Exception {
 public:
  explicit EIntfCastError(const std::string& message = "Interface not supported")
      : Exception(message) {}
  std::string ClassName() const override { return "EIntfCastError"; }
};

// Raises EAssertionFailed naming unitName and the caller's line when condition is false. (The
// builtin rather than std::source_location, which clang does not offer with this library.)
void Assert(bool condition, std::string_view message, std::string_view unitName,
            int lineNumber = __builtin_LINE());

}  // namespace kavex
