// The host process's command-line parameters (ParamCount, ParamStr).
#pragma once

#include <string>
#include <vector>

namespace kavex::platform::windows {

class CommandLine {
 public:
  CommandLine() = default;
  CommandLine(std::string programName, std::vector<std::string> parameters)
      : FProgramName(std::move(programName)), FParameters(std::move(parameters)) {}

  // The number of parameters, the program's name not counted.
  int ParamCount() const { return static_cast<int>(FParameters.size()); }
  // 0: the program's file; 1 to ParamCount: the parameters; any other index: empty.
  std::string ParamStr(int index) const;
  const std::vector<std::string>& Parameters() const { return FParameters; }

 private:
  std::string FProgramName;
  std::vector<std::string> FParameters;
};

// This process's command line: /proc/self/cmdline on Linux, GetCommandLine split by Windows' rules
// (CommandLineToArgvW) on Windows.
CommandLine ReadProcessCommandLine();

// The command line the add-in sees: the process's own unless a test has set one.
CommandLine HostCommandLine();
void SetHostCommandLine(CommandLine commandLine);
void ResetHostCommandLine();

}  // namespace kavex::platform::windows
