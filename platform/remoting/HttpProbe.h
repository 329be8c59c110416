// One HTTP(S) GET that answers only whether a server is there: the status of the final answer.
#pragma once

#include <string>

namespace kavex::platform::remoting {

struct THttpProbeOptions {
  long ConnectTimeoutMs = 1000;
  // The answer's own time after the connection stands.
  long ResponseTimeoutMs = 1000;
  std::string UserAgent;
  // A PEM file of certificates to trust instead of the system's store; empty keeps the store.
  std::string CAFile;
};

// GETs url (http or https) with certificates verified (chain, host name, dates) and the proxy
// route of NoProxyList. Redirects are followed only within url's own scheme, host and port: a
// redirect anywhere else is no answer. Returns the final answer's status, or 0 when no answer
// came.
long ProbeHttpStatus(const std::string& url, const THttpProbeOptions& options);

}  // namespace kavex::platform::remoting
