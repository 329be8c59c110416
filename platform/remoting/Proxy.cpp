// The proxy base's call.
#include "platform/remoting/Proxy.h"

#include <utility>

#include "platform/remoting/Json.h"

namespace kavex::platform::remoting {

Json TROProxy::Call(std::string_view operation, Json params) {
  return FChannel.Dispatch(FMessage, FServiceName, operation, std::move(params));
}

Json TROProxy::Call(std::string_view operation, Json params, std::size_t longTextLimit) {
  return FChannel.Dispatch(FMessage, FServiceName, operation, std::move(params), longTextLimit);
}

}  // namespace kavex::platform::remoting
