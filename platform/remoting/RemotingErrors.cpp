// The remoting pack's errors and the known server exception classes.
#include "platform/remoting/RemotingErrors.h"

#include <utility>

namespace kavex::platform::remoting {

EROServerException::EROServerException(std::string serverClassName, const std::string& message)
    : Exception(message), FServerClassName(std::move(serverClassName)) {}

// The match is exact and case-sensitive: only these two spellings mean the session is missing.
bool IsSessionNotFoundClass(std::string_view serverClassName) {
  return serverClassName == "SessionNotFoundException" || serverClassName == "EROSessionNotFound";
}

// Only session-not-found names get a derived class. Any other name, including "EROUnknownMethod",
// comes back as the base class carrying it, so its IsKnownClass() is false and Raise() throws the
// base type.
std::unique_ptr<EROServerException> MakeServerException(const std::string& serverClassName,
                                                        const std::string& message) {
  if (IsSessionNotFoundClass(serverClassName)) {
    return std::make_unique<EROSessionNotFound>(serverClassName, message);
  }
  return std::make_unique<EROServerException>(serverClassName, message);
}

EROTransportError::EROTransportError(int httpStatus, const std::string& message)
    : Exception(message), FHTTPStatus(httpStatus) {}

// The server class name is fixed, and the message joins the method name on, e.g. "Unknown method
// Login".
EROUnknownMethod::EROUnknownMethod(const std::string& method)
    : EROServerException("EROUnknownMethod", "Unknown method " + method) {}

}  // namespace kavex::platform::remoting
