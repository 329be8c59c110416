// The probe's GET and its redirects, over the system's HTTP library (HttpTransport.h).
#include "platform/remoting/HttpProbe.h"

#include <chrono>
#include <optional>

#include "platform/remoting/HttpTransport.h"
#include "platform/remoting/RemotingErrors.h"

namespace kavex::platform::remoting {

namespace {

constexpr int kMaxRedirects = 10;

std::optional<THttpOrigin> OriginOf(const std::string& url) {
  const std::optional<THttpUrlParts> parts = ParseHttpUrl(url);
  if (!parts) return std::nullopt;
  return parts->Origin;
}

}  // namespace

long ProbeHttpStatus(const std::string& url, const THttpProbeOptions& options) {
  const std::optional<THttpOrigin> asked = OriginOf(url);
  if (!asked) return 0;
  std::optional<THttpTransport> transport;
  try {
    transport.emplace();
  } catch (const EROTransportError&) {
    return 0;
  }
  THttpRequest get;
  get.UserAgent = options.UserAgent;
  get.CAFile = options.CAFile;
  get.ConnectTimeoutMs = options.ConnectTimeoutMs;

  // The library has no separate response time-out: the whole probe, redirects included, gets
  // both.
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline =
      Clock::now() +
      std::chrono::milliseconds(options.ConnectTimeoutMs + options.ResponseTimeoutMs);
  get.URL = url;
  // Redirects are followed here, one checked hop at a time, never by the library itself.
  for (int hop = 0; hop <= kMaxRedirects; ++hop) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return 0;
    get.TimeoutMs = static_cast<long>(left);
    const THttpResponse answer = transport->Perform(get);
    if (answer.Outcome != THttpResponse::TOutcome::Answered) return 0;
    if (answer.RedirectURL.empty()) return answer.Status;
    // An answer from elsewhere says nothing about this server, and must not choose its scheme.
    if (OriginOf(answer.RedirectURL) != asked) return 0;
    get.URL = answer.RedirectURL;
  }
  return 0;
}

}  // namespace kavex::platform::remoting
