// Messages of the system's exception classes.
#include "runtime/Exceptions.h"

namespace kavex {

namespace {

std::string AssertionText(std::string_view message, std::string_view unitName, int lineNumber) {
  std::string text = message.empty() ? std::string("Assertion failure") : std::string(message);
  text += " (";
  text += unitName;
  text += ", line ";
  text += std::to_string(lineNumber);
  text += ")";
  return text;
}

}  // namespace

// The index is kept in FIndex and also written into the message.
EListError::EListError(long long index)
    : Exception("List index out of bounds (" + std::to_string(index) + ")"), FIndex(index) {}

// The stored message gets the same default text as the composed one when the given message is
// empty.
EAssertionFailed::EAssertionFailed(std::string_view message, std::string_view unitName,
                                   int lineNumber)
    : Exception(AssertionText(message, unitName, lineNumber)),
      FMessage(message.empty() ? "Assertion failure" : message),
      FUnitName(unitName),
      FLineNumber(lineNumber) {}

void Assert(bool condition, std::string_view message, std::string_view unitName, int lineNumber) {
  // Throws only when condition is false.
  if (!condition) throw EAssertionFailed(message, unitName, lineNumber);
}

}  // namespace kavex
