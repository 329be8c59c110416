// A client logged in through the contract proxies, and a channel that keeps a call's bytes.
#pragma once

#include <functional>
#include <string>

#include "platform/remoting/Channel.h"
#include "platform/remoting/HttpChannel.h"
#include "platform/remoting/Message.h"
#include "src/server/contract/AppServerLibrary_Proxy.h"

namespace kavex::bench {

// A client as the add-in sets it up (JSON message, AES envelope, HTTP channel), logged in as user.
struct TLoggedInClient {
  TLoggedInClient(const std::string& url, const std::string& user, const std::string& password);

  // The bytes call would send in this client's session, kept instead of sent.
  std::string CaptureRequest(const std::function<void(TCoreService_Proxy&)>& call);

  platform::remoting::TROJSONMessage Message;
  platform::remoting::TROHTTPChannel Channel;
  TLoginService_Proxy Login;
  TCoreService_Proxy Core;
};

// Keeps the bytes a call would send instead of sending them.
class TCapturingChannel final : public platform::remoting::TROTransportChannel {
 public:
  std::string Request;

 protected:
  std::string Exchange(const std::string& request, int&) override;
};

}  // namespace kavex::bench
