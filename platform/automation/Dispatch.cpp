// Argument helpers shared by automation objects and their callers.
#include "platform/automation/Dispatch.h"

namespace kavex::platform::automation {

void RaiseUnknownName(std::string_view name) {
  throw EOleError("Unknown name. (" + std::string(name) + ")");
}

// The count must match exactly; extra arguments fail just as missing ones do.
void RequireArguments(std::span<DispArgument> args, std::size_t count) {
  if (args.size() != count) throw EOleError("Invalid number of parameters.");
}

void SetByRef(std::span<DispArgument> args, std::size_t index, OleVariant value) {
  // An index past the end is reported as a parameter-count error, not as a type error.
  if (index >= args.size()) throw EOleError("Invalid number of parameters.");
  // A by-value argument may not be written, matching the rule on DispArgument.
  if (!args[index].ByRef) throw EOleError("Type mismatch.");
  args[index].Value = std::move(value);
}

OleVariant CallMethod(IDispatch& object, std::string_view name, std::span<DispArgument> args) {
  return object.Invoke(name, InvokeKind::Method, args);
}

void PutProperty(IDispatch& object, std::string_view name, OleVariant value) {
  // A property put passes the value as a single by-value argument.
  DispArgument argument{std::move(value), false};
  object.Invoke(name, InvokeKind::PropertyPut, std::span<DispArgument>(&argument, 1));
}

}  // namespace kavex::platform::automation
