// Which hosts libcurl reaches without the environment's HTTP proxy; the probe and the channel
// both take it, so a server is reached the same way by both.
#pragma once

#include <string>

namespace kavex::platform::remoting {

// Loopback (localhost, 127.0.0.0/8, ::1) followed by the environment's no_proxy (or NO_PROXY)
// list; "*" when the environment names every host. For libcurl's CURLOPT_NOPROXY, which
// replaces the environment's list.
std::string NoProxyList();

}  // namespace kavex::platform::remoting
