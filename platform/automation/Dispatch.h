// A late-bound automation object: members called by name, arguments that the object may fill.
#pragma once

#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/automation/OleVariant.h"

namespace kavex::platform::automation {

enum class InvokeKind { Method, PropertyGet, PropertyPut };

// One argument of a call; the object may change Value only when ByRef is set.
struct DispArgument {
  OleVariant Value;
  bool ByRef = false;
};

// An error of a late-bound call or of creating an object (the system's EOleError / EOleSysError).
class EOleError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An exception the object raised inside a member (EOleException), with the object's source name.
class EOleException : public EOleError {
 public:
  EOleException(const std::string& message, std::string source)
      : EOleError(message), FSource(std::move(source)) {}
  const std::string& Source() const { return FSource; }

 private:
  std::string FSource;
};

class IDispatch {
 public:
  virtual ~IDispatch() = default;
  // Calls the member; raises EOleError "Unknown name." for a member the object lacks and
  // "Type mismatch." for an argument it cannot take.
  virtual OleVariant Invoke(std::string_view name, InvokeKind kind,
                            std::span<DispArgument> args) = 0;
};

// Helpers for object implementations.
[[noreturn]] void RaiseUnknownName(std::string_view name);
// Checks the count of arguments ("Invalid number of parameters.").
void RequireArguments(std::span<DispArgument> args, std::size_t count);
// Writes a by-reference argument; a by-value one raises "Type mismatch.".
void SetByRef(std::span<DispArgument> args, std::size_t index, OleVariant value);

// Caller's helpers: a method call with by-value arguments, and a property put.
OleVariant CallMethod(IDispatch& object, std::string_view name, std::span<DispArgument> args);
void PutProperty(IDispatch& object, std::string_view name, OleVariant value);

}  // namespace kavex::platform::automation
