// The JSON message's options; each starts at the remoting pack's default (off).
#pragma once

namespace kavex::platform::remoting {

struct TROMessageOptions {
  // "result" is an object holding "Result" and the out parameters by name.
  bool WrapResult = false;
  // "id" carries the message's client id, which the server takes as the session id.
  bool SessionIdAsId = false;
  // Records carry "__type" with their type name.
  bool IncludeTypeName = false;
  // Errors carry "roexception" with the server's class name.
  bool SendExtendedException = false;
  // An absent field or parameter keeps its default instead of failing the call.
  bool AllowToReadMissingFields = false;
};

}  // namespace kavex::platform::remoting
