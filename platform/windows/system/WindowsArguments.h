// A program's arguments as one Windows command line, quoted so the program reads them back
// unchanged (the rules of CommandLineToArgvW and the C runtime).
#pragma once

#include <string>
#include <vector>

namespace kavex::platform::windows {

std::string QuoteWindowsArgument(const std::string& argument);
std::string JoinWindowsArguments(const std::vector<std::string>& arguments);

}  // namespace kavex::platform::windows
