// Environment values through setenv and unsetenv; stop requests as signals to this process.
#include <signal.h>
#include <unistd.h>

#include <cstdlib>

#include "SystemTestSupport.h"

namespace kavex::platform::windows::testing {

void SetEnvironmentValue(const std::string& name, const std::optional<std::string>& value) {
  if (value) {
    ::setenv(name.c_str(), value->c_str(), 1);
  } else {
    ::unsetenv(name.c_str());
  }
}

std::vector<std::string> StopRequestKinds() { return {"SIGINT", "SIGTERM"}; }

bool AskOwnStop(const std::string& kind) {
  return ::kill(::getpid(), kind == "SIGINT" ? SIGINT : SIGTERM) == 0;
}

}  // namespace kavex::platform::windows::testing
