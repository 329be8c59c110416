// Windows' own regsvr32 (Wine's under Wine), as a user runs it. Windows build only: on Linux the
// stand-in kavex-regsvr takes its place.
#pragma once

#include <string>
#include <vector>

namespace kavex::platform::addinhost::test {

// Runs regsvr32 /s with the arguments; its exit code, -1 when it did not end within a minute.
int RunSystemRegsvr32(std::vector<std::string> arguments);

}  // namespace kavex::platform::addinhost::test
