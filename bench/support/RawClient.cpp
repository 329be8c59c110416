// Login and request capture for the benches' clients.
#include "bench/support/RawClient.h"

#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

#include "platform/remoting/Envelope.h"
#include "runtime/DateTime.h"
#include "src/server/untServerSecrets.h"

namespace kavex::bench {
namespace {

using namespace platform::remoting;

// Sets these five options to true; every other option keeps its default.
TROMessageOptions ClientOptions() {
  TROMessageOptions o;
  o.WrapResult = o.SessionIdAsId = o.IncludeTypeName = o.SendExtendedException =
      o.AllowToReadMissingFields = true;
  return o;
}

}  // namespace

TLoggedInClient::TLoggedInClient(const std::string& url, const std::string& user,
                                 const std::string& password)
    : Message(ClientOptions()), Channel(url), Login(Message, Channel), Core(Message, Channel) {
  // The envelope is set before any call, so even the login request is encrypted with the server's
  // envelope password.
  Message.SetEnvelope(
      std::make_shared<TROAESEncryptionEnvelope>(ReadServerSecrets().EnvelopePassword));
  std::optional<DTLoginInfo> info;
  // Construction fails unless the login is validated, so every client that exists has a session.
  if (Login.AdvancedServerLogin(user, password, ETClientType_KWT, EncodeDate(9999, 12, 31), "", "",
                                info) != ETLoginResult_Validated)
    throw std::runtime_error("the bench cannot log in");
}

std::string TLoggedInClient::CaptureRequest(const std::function<void(TCoreService_Proxy&)>& call) {
  TCapturingChannel capture;
  // Shares this client's Message, and so its session, but its calls go to the capturing channel
  // instead of HTTP.
  TCoreService_Proxy core(Message, capture);
  try {
    call(core);
  } catch (const EROTransportError&) {
  }
  // Empty if call made no exchange.
  return std::move(capture.Request);
}

std::string TCapturingChannel::Exchange(const std::string& request, int&) {
  Request = request;
  // Throwing stops the proxy before it tries to read an answer, since there is none.
  throw platform::remoting::EROTransportError(0, "captured");
}

}  // namespace kavex::bench
