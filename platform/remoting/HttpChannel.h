// The HTTP(S) channel: POST to the target URL, one reused connection, verified TLS (libcurl on
// Linux, WinHTTP on Windows).
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/remoting/Channel.h"

namespace kavex::platform::remoting {

// One channel serves one thread at a time, as the add-in makes its calls from one thread.
class TROHTTPChannel final : public TROTransportChannel {
 public:
  // The path the server answers messages on; the target URL is the base URL followed by it.
  static constexpr std::string_view kMessagePath = "/V7JSON";
  static constexpr long kDefaultConnectTimeoutMs = 30'000;
  // A transfer that moves no byte for this long is given up, however large the message.
  static constexpr long kDefaultStallTimeoutSeconds = 60;
  // The whole exchange of a small request. A server that trickles its answer is given up then.
  static constexpr long kDefaultTimeoutMs = 5 * 60'000;
  // Each request byte adds to the whole exchange's time as much as sending it and reading an
  // answer of its size back at this rate (about half a megabit per second) take.
  static constexpr std::size_t kSlowLinkBytesPerSecond = 64 * 1024;
  // The largest answer is a journal echoed after its email data was saved: the largest mail a
  // mail server passes (150 MB) grows by a third when encoded. Anything larger is refused.
  static constexpr std::size_t kMaxAnswerBytes = std::size_t{256} << 20;

  TROHTTPChannel();
  explicit TROHTTPChannel(const std::string& targetURL);
  ~TROHTTPChannel() override;

  // An http:// or https:// URL with a host and without user name or password; anything else
  // raises EROTransportError.
  void SetTargetURL(const std::string& url);
  const std::string& TargetURL() const { return FTargetURL; }

  // A PEM file of certificates to trust (the CA file); empty keeps the system's trust store.
  // Peer and host are verified either way.
  void SetCAFile(const std::string& path) { FCAFile = path; }
  const std::string& CAFile() const { return FCAFile; }

  void SetConnectTimeoutMs(long ms) { FConnectTimeoutMs = ms; }
  long ConnectTimeoutMs() const { return FConnectTimeoutMs; }
  // The whole exchange of a small request; a value of 0 or less restores the default.
  void SetTimeoutMs(long ms) { FTimeoutMs = ms > 0 ? ms : kDefaultTimeoutMs; }
  long TimeoutMs() const { return FTimeoutMs; }
  // The time the whole exchange of a request of this size may take: TimeoutMs, and the time to
  // send it and read as much back on a slow link.
  long ExchangeTimeoutMs(std::size_t requestBytes) const;
  void SetStallTimeoutSeconds(long seconds) { FStallTimeoutSeconds = seconds; }
  long StallTimeoutSeconds() const { return FStallTimeoutSeconds; }

 protected:
  std::string Exchange(const std::string& request, int& httpStatus) override;

 private:
  struct Connection;
  std::unique_ptr<Connection> FConnection;
  std::string FTargetURL;
  std::string FCAFile;
  long FConnectTimeoutMs = kDefaultConnectTimeoutMs;
  long FTimeoutMs = kDefaultTimeoutMs;
  long FStallTimeoutSeconds = kDefaultStallTimeoutSeconds;
};

}  // namespace kavex::platform::remoting
