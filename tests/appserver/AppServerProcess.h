// Starts kavex-appserver as a child process for a test and stops it in the destructor.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace kavex::appserver_test {

// The program built beside the tests (KAVEX_TOOLS_DIR).
std::filesystem::path AppServerProgram();

// Runs the program to its end with input on its standard input; returns its exit code and what
// it printed on standard output.
int RunAppServer(const std::vector<std::string>& arguments, std::string& output,
                 const std::string& input = {});

class AppServerProcess {
 public:
  // "serve" with the arguments; waits for the "listening on" line (at most 60 seconds).
  explicit AppServerProcess(const std::vector<std::string>& serveArguments);
  ~AppServerProcess();
  AppServerProcess(const AppServerProcess&) = delete;
  AppServerProcess& operator=(const AppServerProcess&) = delete;

  const std::string& BaseURL() const { return FBaseURL; }
  int Port() const { return FPort; }
  // Ends the server with SIGTERM and returns its exit code.
  int Stop();
  // Ends it at once with SIGKILL, whatever it was doing (a crash, a power cut).
  void Kill();

 private:
  int FPid = -1;
  int FOutput = -1;
  std::string FBaseURL;
  int FPort = 0;
};

}  // namespace kavex::appserver_test
