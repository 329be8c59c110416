// Environment values through _wputenv_s, which changes the C runtime's copy and Windows' own.
#include <stdlib.h>

#include "SystemTestSupport.h"
#include "platform/windows/win32/WideText.h"

namespace kavex::platform::windows::testing {

void SetEnvironmentValue(const std::string& name, const std::optional<std::string>& value) {
  // An empty value removes the variable on Windows; the tests' "empty" cases use std::nullopt.
  ::_wputenv_s(WideText(name).c_str(), WideText(value.value_or("")).c_str());
}

}  // namespace kavex::platform::windows::testing
