// Environment values through setenv and unsetenv.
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

}  // namespace kavex::platform::windows::testing
