// A program a test starts with its standard output in a file (the process facility passes no
// redirected stream on). Windows build only: on Linux the facility's child shares the streams.
#pragma once

#include <filesystem>
#include <string>

namespace kavex::test {

struct StartedProcess {
  void* Handle = nullptr;  // the process handle, the caller's to close; nullptr when not started
  int ProcessId = 0;
};

// Starts program with arguments (quoted as the command line wants them), its standard output
// written to output (made anew), its standard input and error the caller's.
StartedProcess StartWithOutput(const std::filesystem::path& program, const std::wstring& arguments,
                               const std::filesystem::path& output);

}  // namespace kavex::test
