// Backslashes count only before a quote: 2n before a quote are n, 2n+1 are n and a literal quote.
#include "platform/windows/system/WindowsArguments.h"

namespace kavex::platform::windows {

std::string QuoteWindowsArgument(const std::string& argument) {
  if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string::npos) {
    return argument;
  }
  std::string quoted = "\"";
  std::size_t backslashes = 0;
  for (const char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '"') {
      quoted.append(backslashes * 2 + 1, '\\');
    } else {
      quoted.append(backslashes, '\\');
    }
    backslashes = 0;
    quoted += c;
  }
  // Doubled before the closing quote, so they stay backslashes.
  quoted.append(backslashes * 2, '\\');
  return quoted + "\"";
}

std::string JoinWindowsArguments(const std::vector<std::string>& arguments) {
  std::string line;
  for (const auto& argument : arguments) {
    if (!line.empty()) line += ' ';
    line += QuoteWindowsArgument(argument);
  }
  return line;
}

}  // namespace kavex::platform::windows
