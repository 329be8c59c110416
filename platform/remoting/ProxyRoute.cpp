#include "platform/remoting/ProxyRoute.h"

#include <cstdlib>
#include <string_view>

namespace kavex::platform::remoting {

std::string NoProxyList() {
  std::string list = "localhost,127.0.0.0/8,::1";
  for (const char* name : {"no_proxy", "NO_PROXY"}) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') continue;
    // libcurl reads "*" as every host only when it stands alone.
    if (std::string_view(value) == "*") return "*";
    list += ",";
    list += value;
    break;
  }
  return list;
}

}  // namespace kavex::platform::remoting
