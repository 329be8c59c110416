// The proxy base's call.
#include "platform/remoting/Proxy.h"

#include <utility>

#include "platform/remoting/Json.h"

namespace kavex::platform::remoting {

// Both overloads hand the proxy's message, service name and moved params to the channel, so a
// large parameter object is not copied on its way.
Json TROProxy::Call(std::string_view operation, Json params) {
  return FChannel.Dispatch(FMessage, FServiceName, operation, std::move(params));
}

Json TROProxy::Call(std::string_view operation, Json params, std::size_t longTextLimit) {
  return FChannel.Dispatch(FMessage, FServiceName, operation, std::move(params), longTextLimit);
}

// TROCallRepeat::Never tells the channel not to send this request a second time, so a stored
// record reaches the server at most once.
Json TROProxy::CallStoring(std::string_view operation, Json params, std::size_t longTextLimit) {
  return FChannel.Dispatch(FMessage, FServiceName, operation, std::move(params), longTextLimit,
                           TROCallRepeat::Never);
}

}  // namespace kavex::platform::remoting
