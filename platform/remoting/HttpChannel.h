// The HTTP(S) channel on libcurl: POST to the target URL, one reused connection, verified TLS.
#pragma once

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
  static constexpr std::size_t kMaxAnswerBytes = std::size_t{1} << 30;

  TROHTTPChannel();
  explicit TROHTTPChannel(const std::string& targetURL);
  ~TROHTTPChannel() override;

  // An http:// or https:// URL with a host and without user name or password; anything else
  // raises EROTransportError.
  void SetTargetURL(const std::string& url);
  const std::string& TargetURL() const { return FTargetURL; }

  // A PEM file of certificates to trust (libcurl's CA file); empty keeps the system's trust store.
  // Peer and host are verified either way.
  void SetCAFile(const std::string& path) { FCAFile = path; }
  const std::string& CAFile() const { return FCAFile; }

  void SetConnectTimeoutMs(long ms) { FConnectTimeoutMs = ms; }
  long ConnectTimeoutMs() const { return FConnectTimeoutMs; }
  // The whole exchange; 0 for no limit beyond the stall time-out.
  void SetTimeoutMs(long ms) { FTimeoutMs = ms; }
  long TimeoutMs() const { return FTimeoutMs; }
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
  long FTimeoutMs = 0;
  long FStallTimeoutSeconds = kDefaultStallTimeoutSeconds;
};

}  // namespace kavex::platform::remoting
