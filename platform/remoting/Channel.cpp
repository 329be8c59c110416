// The channel's call: exchange, read the answer, and one retry after a login-needed answer.
#include "platform/remoting/Channel.h"

#include <utility>

#include "platform/remoting/Json.h"
#include "platform/remoting/Message.h"
#include "platform/remoting/RemotingErrors.h"
#include "platform/windows/system/SecureWipe.h"

namespace kavex::platform::remoting {

namespace {

std::string StatusText(int httpStatus) {
  return httpStatus > 0 ? "HTTP " + std::to_string(httpStatus) : std::string("no HTTP status");
}

// Clears the flag that keeps a login run by the handler from raising the event again.
class FlagGuard {
 public:
  explicit FlagGuard(bool& flag) : FFlag(flag) { FFlag = true; }
  ~FlagGuard() { FFlag = false; }
  FlagGuard(const FlagGuard&) = delete;
  FlagGuard& operator=(const FlagGuard&) = delete;

 private:
  bool& FFlag;
};

}  // namespace

TROTransportChannel::~TROTransportChannel() = default;

Json TROTransportChannel::Dispatch(const TROJSONMessage& message, std::string_view service,
                                   std::string_view operation, Json params,
                                   std::size_t longTextLimit, TROCallRepeat repeat) {
  std::string request = message.WriteRequest(service, operation, std::move(params));
  const TROCallRepeat outer = FRepeat;
  FRepeat = repeat;
  // A login run by the login-needed handler is a call of its own on this channel.
  struct Restore {
    TROCallRepeat& Field;
    TROCallRepeat Value;
    ~Restore() { Field = Value; }
  } restore{FRepeat, outer};
  // A login's request holds the password, enveloped or in plain text.
  const windows::TWipeOnExit wipe(request);
  for (int attempt = 0;; ++attempt) {
    int httpStatus = 0;
    std::string body = Exchange(request, httpStatus);
    if (body.empty()) {
      throw EROTransportError(httpStatus,
                              "The server's answer (" + StatusText(httpStatus) + ") is empty");
    }
    try {
      return message.ReadResponseInPlace(body, longTextLimit);
    } catch (const EROInvalidEnvelope& e) {
      throw EROTransportError(httpStatus, "The server's answer (" + StatusText(httpStatus) +
                                              ") is not a message: " + e.what());
    } catch (const EROInvalidMessage& e) {
      throw EROTransportError(httpStatus, "The server's answer (" + StatusText(httpStatus) +
                                              ") is not a message: " + e.what());
    } catch (const EROSessionNotFound& e) {
      if (attempt > 0 || FInLoginNeeded || !OnLoginNeeded) throw;
      bool retry = false;
      {
        FlagGuard guard(FInLoginNeeded);
        OnLoginNeeded(*this, e, retry);
      }
      if (!retry) throw;
    }
  }
}

}  // namespace kavex::platform::remoting
