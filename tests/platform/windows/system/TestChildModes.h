// The child program's modes that look at one build's own mechanism.
#pragma once

#include <string>

namespace kavex::platform::windows::testing {

// Runs the mode and returns the exit code; 64 for a mode this build does not know.
int RunSystemChildMode(const std::string& mode, const std::string& file, int argc, char** argv);

}  // namespace kavex::platform::windows::testing
