// The transport channel: one enveloped request per call, login-needed event, one retry.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "platform/remoting/RemotingErrors.h"

namespace kavex::platform::remoting {

using Json = nlohmann::ordered_json;
class TROJSONMessage;

// Whether the transport may send a call's request again by itself, as an HTTP library does when a
// kept-alive connection turns out closed after the request went out. A call that stores a record
// must reach the server at most once: the server may have stored it before the connection died.
enum class TROCallRepeat { Allowed, Never };

class TROTransportChannel {
 public:
  // Raised when the server answers that the call needs a login. A handler that logs in again sets
  // retry; the call is then sent once more with the same client id.
  using LoginNeededEvent = std::function<void(TROTransportChannel& channel,
                                              const EROServerException& error, bool& retry)>;

  TROTransportChannel() = default;
  virtual ~TROTransportChannel();
  TROTransportChannel(const TROTransportChannel&) = delete;
  TROTransportChannel& operator=(const TROTransportChannel&) = delete;

  LoginNeededEvent OnLoginNeeded;

  // One call of service.operation with the sent parameters; returns the object holding "Result"
  // and the out parameters. Server exceptions are raised as their class (after the message's
  // server-exception event); an answer that is missing or not a message raises EROTransportError
  // carrying the HTTP status. String values of the answer longer than longTextLimit bytes are read
  // as empty (TROJSONMessage::ReadResponseInPlace).
  Json Dispatch(const TROJSONMessage& message, std::string_view service, std::string_view operation,
                Json params, std::size_t longTextLimit = static_cast<std::size_t>(-1),
                TROCallRepeat repeat = TROCallRepeat::Allowed);

 protected:
  // Of the call being exchanged: whether the transport may repeat its request by itself. The
  // channel's own retry after a login-needed answer is not such a repeat (that answer means the
  // server did not run the call).
  TROCallRepeat CurrentCallRepeat() const { return FRepeat; }

  // Sends the request bytes and returns the answer's body whatever its status, setting
  // httpStatus. Raises EROTransportError when no answer came.
  virtual std::string Exchange(const std::string& request, int& httpStatus) = 0;

 private:
  bool FInLoginNeeded = false;
  TROCallRepeat FRepeat = TROCallRepeat::Allowed;
};

}  // namespace kavex::platform::remoting
