// The server side: reads a request, routes "Service.Operation", writes answer or exception.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "platform/remoting/Message.h"

namespace kavex::platform::remoting {

class TRODispatcher {
 public:
  // Returns the object holding "Result" and the out parameters by name.
  using Handler = std::function<Json(const TROCallInfo& call, const Json& params,
                                     const TROMessageOptions& options)>;

  struct TROReply {
    std::string Body;
    bool IsException = false;
  };

  // message gives the options and the envelope of both directions; it must outlive the dispatcher.
  explicit TRODispatcher(const TROJSONMessage& message) : FMessage(message) {}

  // Handlers are registered before the first Dispatch; Dispatch may then run on many threads.
  void Register(std::string_view service, std::string_view operation, Handler handler);
  bool Handles(std::string_view service, std::string_view operation) const;

  // Runs before the handler of every known operation; an exception it throws (such as
  // EROSessionNotFound) becomes the answer.
  std::function<void(const TROCallInfo& call)> OnBeforeCall;

  // Never throws for bad input: an unreadable request, an unknown operation or an error of the
  // handler is answered as an exception with the error's class name and message. peer becomes the
  // call's Peer.
  TROReply Dispatch(std::string_view body, std::string_view peer = {}) const;

  const TROJSONMessage& Message() const { return FMessage; }

 private:
  const TROJSONMessage& FMessage;
  std::map<std::string, Handler, std::less<>> FHandlers;
};

}  // namespace kavex::platform::remoting
