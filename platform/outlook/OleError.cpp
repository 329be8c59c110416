// The OLE exception of the Outlook stand-in and the standard errors it raises.
#include "platform/outlook/OleError.h"

namespace kavex::platform::outlook {

EOleException::EOleException(const std::string& message, HRESULT errorCode)
    : kavex::Exception(message), errorCode_(errorCode) {}

void ThrowPropertyNotFound(const std::string& schemaName) {
  throw EOleException("The property \"" + schemaName + "\" is unknown or cannot be found.",
                      hresult::PropertyNotFound);
}

void ThrowBadIndex() { throw EOleException("Array index out of bounds.", hresult::BadIndex); }

void ThrowDisconnected() {
  throw EOleException("The object invoked has disconnected from its clients.",
                      hresult::Disconnected);
}

}  // namespace kavex::platform::outlook
