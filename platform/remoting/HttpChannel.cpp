// The HTTP channel's exchange over the system's HTTP library (HttpTransport.h): what is sent,
// its limits, and how a failure is reported.
#include "platform/remoting/HttpChannel.h"

#include <algorithm>
#include <limits>

#include "platform/remoting/HttpTransport.h"
#include "platform/remoting/RemotingErrors.h"

namespace kavex::platform::remoting {

// Holds the channel's one transport, which keeps its connection from one exchange to the next; the
// header declares it only by name, so HttpTransport.h stays out of the header.
struct TROHTTPChannel::Connection {
  THttpTransport Transport;
};

TROHTTPChannel::TROHTTPChannel() : FConnection(std::make_unique<Connection>()) {}

TROHTTPChannel::TROHTTPChannel(const std::string& targetURL) : TROHTTPChannel() {
  SetTargetURL(targetURL);
}

TROHTTPChannel::~TROHTTPChannel() = default;

// A long may be 32 bits, so the sum is made in unsigned long long and clamped to the largest long.
// Example: a 64 KiB request adds 65536 * 2 * 1000 / 65536 = 2000 ms, so the default gives 300000 +
// 2000 = 302000 ms.
long TROHTTPChannel::ExchangeTimeoutMs(std::size_t requestBytes) const {
  constexpr auto kMax = static_cast<unsigned long long>(std::numeric_limits<long>::max());
  // There and back again: the request, and an answer of its size.
  const unsigned long long transferMs =
      static_cast<unsigned long long>(requestBytes) * 2 * 1000 / kSlowLinkBytesPerSecond;
  const unsigned long long total = static_cast<unsigned long long>(FTimeoutMs) + transferMs;
  return static_cast<long>(std::min(total, kMax));
}

void TROHTTPChannel::SetTargetURL(const std::string& url) {
  const std::optional<THttpUrlParts> parts = ParseHttpUrl(url);
  // A URL that parses but has no host, or that carries a user name or password, is refused like
  // one that does not parse; the old target URL then stays.
  if (!parts || parts->Origin.Host.empty() || parts->HasCredentials) {
    throw EROTransportError(0, "'" + url + "' is not an http or https URL of a host");
  }
  FTargetURL = url;
}

std::string TROHTTPChannel::Exchange(const std::string& request, int& httpStatus) {
  // Reset first, so an exception raised before any answer came reports status 0.
  httpStatus = 0;
  if (FTargetURL.empty()) throw EROTransportError(0, "The channel has no target URL");
  THttpRequest post;
  post.URL = FTargetURL;
  post.Post = true;
  post.Body = request;
  post.UserAgent = "Kavex Plenwise remoting";
  post.CAFile = FCAFile;
  post.ConnectTimeoutMs = FConnectTimeoutMs;
  post.TimeoutMs = ExchangeTimeoutMs(request.size());
  post.StallTimeoutSeconds = FStallTimeoutSeconds;
  post.KeepBody = true;
  post.MaxAnswerBytes = kMaxAnswerBytes;
  // A call that must never be repeated goes on a connection of its own, so the library cannot send
  // it again by itself.
  post.FreshConnection = CurrentCallRepeat() == TROCallRepeat::Never;

  THttpResponse answer = FConnection->Transport.Perform(post);
  // The status is taken before the outcome is checked, so the errors raised below carry the
  // answer's status too.
  httpStatus = static_cast<int>(answer.Status);
  switch (answer.Outcome) {
    case THttpResponse::TOutcome::TooLarge:
      throw EROTransportError(httpStatus, "The server's answer is larger than the channel takes");
    case THttpResponse::TOutcome::Failed:
      throw EROTransportError(httpStatus, "No answer from " + FTargetURL + ": " + answer.Failure);
    case THttpResponse::TOutcome::Answered:
      break;
  }
  return std::move(answer.Body);
}

}  // namespace kavex::platform::remoting
