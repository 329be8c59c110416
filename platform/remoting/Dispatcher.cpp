// Routing of decoded requests to handlers, and exceptions turned into answers.
#include "platform/remoting/Dispatcher.h"

#include <exception>
#include <utility>

#include "platform/remoting/Json.h"
#include "platform/remoting/RemotingErrors.h"

namespace kavex::platform::remoting {

namespace {

// This key is used both to register and to look up: service "Svc" and operation "Get" give
// "Svc.Get".
std::string MethodName(std::string_view service, std::string_view operation) {
  return std::string(service) + "." + std::string(operation);
}

}  // namespace

void TRODispatcher::Register(std::string_view service, std::string_view operation,
                             Handler handler) {
  // Registering the same pair again replaces the earlier handler.
  FHandlers[MethodName(service, operation)] = std::move(handler);
}

bool TRODispatcher::Handles(std::string_view service, std::string_view operation) const {
  return FHandlers.find(MethodName(service, operation)) != FHandlers.end();
}

TRODispatcher::TROReply TRODispatcher::Dispatch(std::string_view body,
                                                std::string_view peer) const {
  TROCallInfo call;
  call.Peer = peer;
  try {
    // ReadRequest fills in call before any handler runs. If it throws, call holds only Peer when
    // the exception is written.
    const Json params = FMessage.ReadRequest(body, call);
    const auto handler = FHandlers.find(MethodName(call.Service, call.Operation));
    if (handler == FHandlers.end())
      throw EROUnknownMethod(MethodName(call.Service, call.Operation));
    // Unknown methods are refused before OnBeforeCall runs, so it sees only registered operations.
    if (OnBeforeCall) OnBeforeCall(call);
    return {FMessage.WriteResponse(call, handler->second(call, params, FMessage.Options())), false};
  } catch (const Exception& e) {
    // Library exceptions keep their own class name. Any other std::exception is answered with the
    // class name "Exception".
    return {FMessage.WriteException(call, e.ClassName(), e.what()), true};
  } catch (const std::exception& e) {
    return {FMessage.WriteException(call, "Exception", e.what()), true};
  }
}

}  // namespace kavex::platform::remoting
