// The remoting pack's errors: server exceptions, transport failures, refused input.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "runtime/Exceptions.h"

namespace kavex::platform::remoting {

// An exception the server answered with. ClassName() is the server's class name; a class the
// client does not know arrives as this base class carrying that name.
class EROServerException : public Exception {
 public:
  EROServerException(std::string serverClassName, const std::string& message);
  std::string ClassName() const override { return FServerClassName; }
  // False for the classes the client knows (derived classes below).
  virtual bool IsKnownClass() const { return false; }
  // Throws a copy of this exception as its own class.
  [[noreturn]] virtual void Raise() const { throw *this; }

 private:
  std::string FServerClassName;
};

// The server found no session for the message's client id: the channel's login-needed case.
class EROSessionNotFound : public EROServerException {
 public:
  using EROServerException::EROServerException;
  bool IsKnownClass() const override { return true; }
  [[noreturn]] void Raise() const override { throw *this; }
};

// True for the class names that mean "log in first".
bool IsSessionNotFoundClass(std::string_view serverClassName);

// The server exception a client raises for a class name and message: the known class when there is
// one, else the base class carrying the name.
std::unique_ptr<EROServerException> MakeServerException(const std::string& serverClassName,
                                                        const std::string& message);

// No usable answer: no connection, a time-out, a TLS failure, or a body that is not a message.
// HTTPStatus is 0 when no HTTP answer came.
class EROTransportError : public Exception {
 public:
  EROTransportError(int httpStatus, const std::string& message);
  int HTTPStatus() const { return FHTTPStatus; }
  std::string ClassName() const override { return "EROTransportError"; }

 private:
  int FHTTPStatus;
};

// Bytes that are not a well-formed envelope; nothing of them was interpreted.
class EROInvalidEnvelope : public Exception {
 public:
  using Exception::Exception;
  std::string ClassName() const override { return "EROInvalidEnvelope"; }
};

// A message, parameter or value that does not read as the contract says.
class EROInvalidMessage : public Exception {
 public:
  using Exception::Exception;
  std::string ClassName() const override { return "EROInvalidMessage"; }
};

// A call to an operation the server does not offer.
class EROUnknownMethod : public EROServerException {
 public:
  explicit EROUnknownMethod(const std::string& method);
};

}  // namespace kavex::platform::remoting
