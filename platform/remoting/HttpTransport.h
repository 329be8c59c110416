// The seam under the HTTP channel and the probe: one request through the system's HTTP library
// (libcurl on Linux, WinHTTP on Windows). What to send, time-outs, answer caps and errors are
// decided above it, the same on both.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace kavex::platform::remoting {

struct THttpOrigin {
  std::string Scheme;  // "http" or "https", lower case
  std::string Host;    // lower case
  std::string Port;    // the scheme's own when the URL names none
  bool operator==(const THttpOrigin&) const = default;
};

struct THttpUrlParts {
  THttpOrigin Origin;
  bool HasCredentials = false;  // a user name or password written in the URL
};

// The parts of an absolute http or https URL; nullopt for anything else.
std::optional<THttpUrlParts> ParseHttpUrl(const std::string& url);

struct THttpRequest {
  std::string URL;
  bool Post = false;  // a POST of Body as application/octet-stream, else a GET
  std::string_view Body;
  std::string UserAgent;  // empty: the library's own
  std::string CAFile;     // PEM certificates trusted besides the system's; peer and host checked
  long ConnectTimeoutMs = 0;
  long TimeoutMs = 0;            // the whole exchange
  long StallTimeoutSeconds = 0;  // no byte moving for this long ends it; 0: no such limit
  bool KeepBody = false;         // else the answer's body is not read
  std::size_t MaxAnswerBytes = 0;
  // On a connection of its own, so the library cannot send the request again by itself after a
  // kept-alive connection closed under it.
  bool FreshConnection = false;
};

struct THttpResponse {
  enum class TOutcome { Answered, TooLarge, Failed };
  TOutcome Outcome = TOutcome::Failed;
  long Status = 0;          // of the answer's head, 0 when none came
  std::string Body;         // with KeepBody
  std::string RedirectURL;  // absolute, of a redirect answer
  std::string Failure;      // why, when Failed
};

// One per channel or probe; it keeps its connection for the next request.
class THttpTransport {
 public:
  THttpTransport();  // raises EROTransportError when the library cannot be set up
  ~THttpTransport();
  THttpTransport(const THttpTransport&) = delete;
  THttpTransport& operator=(const THttpTransport&) = delete;

  THttpResponse Perform(const THttpRequest& request);

 private:
  struct Impl;
  std::unique_ptr<Impl> FImpl;
};

}  // namespace kavex::platform::remoting
