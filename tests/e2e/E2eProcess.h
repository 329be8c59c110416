// Running the project's programs as real processes from a test: wait with a limit, capture output.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace kavex::e2e {

struct TRunResult {
  int ExitCode = -1;  // 128 + signal when it was killed
  std::string Out;
  std::string Err;
};

// The test's own scratch folder under $TMPDIR, made empty.
std::filesystem::path ScratchFolder(const std::string& name);

// Runs the program to its end (killed after limit) with stdout and stderr captured in files of
// folder; extraEnv entries are "NAME=value" that replace or add to the test's environment.
TRunResult RunProgram(const std::vector<std::string>& argv, const std::filesystem::path& folder,
                      const std::vector<std::string>& extraEnv = {},
                      std::chrono::seconds limit = std::chrono::seconds(120));

// A program left running while the test works, stopped with SIGTERM at the end.
class TBackgroundProcess {
 public:
  TBackgroundProcess(const std::vector<std::string>& argv, const std::filesystem::path& outFile);
  ~TBackgroundProcess();
  TBackgroundProcess(const TBackgroundProcess&) = delete;
  TBackgroundProcess& operator=(const TBackgroundProcess&) = delete;

  bool Running() const { return FPid > 0; }
  // Sends it a signal (SIGSTOP: hung, SIGCONT: going on, SIGKILL: gone); false when not running.
  bool Signal(int signal) const;
  // Stops it and answers its standard output.
  std::string Stop();

 private:
  pid_t FPid = -1;
  std::filesystem::path FOutFile;
};

// Polls the condition until it holds or the limit passes; answers the last result.
bool WaitUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds limit = std::chrono::milliseconds(20000));

std::string ReadFile(const std::filesystem::path& file);

// The lines of text in which the fragments appear in this order (each after the one before);
// empty when they all do, else the first fragment missing.
std::string MissingInOrder(const std::string& text, const std::vector<std::string>& fragments);

}  // namespace kavex::e2e
