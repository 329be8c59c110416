// The base of service proxies: build a request, send it on the channel, read the answer.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "platform/remoting/Channel.h"
#include "platform/remoting/Message.h"

namespace kavex::platform::remoting {

class TROProxy {
 public:
  // message and channel must outlive the proxy.
  TROProxy(const TROJSONMessage& message, TROTransportChannel& channel, std::string serviceName)
      : FMessage(message), FChannel(channel), FServiceName(std::move(serviceName)) {}
  virtual ~TROProxy() = default;

  const std::string& ServiceName() const { return FServiceName; }

 protected:
  // The object holding "Result" and the out parameters (see TROTransportChannel::Dispatch).
  Json Call(std::string_view operation, Json params);
  // The same for a caller that reads no string of the answer longer than longTextLimit bytes.
  Json Call(std::string_view operation, Json params, std::size_t longTextLimit);
  // A call that stores a record: its request reaches the server at most once (TROCallRepeat).
  Json CallStoring(std::string_view operation, Json params,
                   std::size_t longTextLimit = static_cast<std::size_t>(-1));
  const TROMessageOptions& Options() const { return FMessage.Options(); }

 private:
  const TROJSONMessage& FMessage;
  TROTransportChannel& FChannel;
  std::string FServiceName;
};

}  // namespace kavex::platform::remoting
