// What a frame of a report's stack trace shows in this build: on Linux the function, demangled,
// and its module; on Windows the module and the offset in it.
#pragma once

#include <string>
#include <vector>

namespace kavex::platform::ui::testing {

// Texts the trace of a report made by ReportUnhandledError in this test program holds.
std::vector<std::string> ExpectedFrameTexts();

}  // namespace kavex::platform::ui::testing
