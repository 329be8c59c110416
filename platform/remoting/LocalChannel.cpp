// The in-process channel's exchange.
#include "platform/remoting/LocalChannel.h"

namespace kavex::platform::remoting {

// Every request counts, retries included. A copy of the request is kept, and an exception reply is
// reported as 500, otherwise as 200.
std::string TROLocalChannel::Exchange(const std::string& request, int& httpStatus) {
  ++FRequestCount;
  FLastRequest = request;
  TRODispatcher::TROReply reply = FDispatcher.Dispatch(request);
  httpStatus = reply.IsException ? 500 : 200;
  return std::move(reply.Body);
}

}  // namespace kavex::platform::remoting
