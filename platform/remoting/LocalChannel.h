// An in-process channel for tests: hands each request to a dispatcher instead of the network.
#pragma once

#include <string>

#include "platform/remoting/Channel.h"
#include "platform/remoting/Dispatcher.h"

namespace kavex::platform::remoting {

class TROLocalChannel final : public TROTransportChannel {
 public:
  // The dispatcher must outlive the channel.
  explicit TROLocalChannel(const TRODispatcher& dispatcher) : FDispatcher(dispatcher) {}

  // Requests sent so far (a retry counts), and the bytes of the last one.
  int RequestCount() const { return FRequestCount; }
  const std::string& LastRequest() const { return FLastRequest; }

 protected:
  // An exception answer comes with status 500, as the stand-in server sends it.
  std::string Exchange(const std::string& request, int& httpStatus) override;

 private:
  const TRODispatcher& FDispatcher;
  int FRequestCount = 0;
  std::string FLastRequest;
};

}  // namespace kavex::platform::remoting
