// posix_spawn of kavex-appserver with its standard output on a pipe.
#include "appserver/AppServerProcess.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>

// Declared here so posix_spawn can pass the test process's own environment, including
// KAVEX_TOOLS_DIR and LC_ALL, on to the child.
extern char** environ;

namespace kavex::appserver_test {
namespace {

// inputFd, when given, receives the write end of a pipe on the program's standard input.
int Spawn(const std::vector<std::string>& arguments, int& outputFd, int* inputFd = nullptr) {
  // pipeFds[0] stays with the parent for reading; pipeFds[1] becomes the child's standard output.
  // If the optional input pipe cannot be made, the output pipe is closed before the throw.
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) throw std::runtime_error("pipe failed");
  int inputFds[2] = {-1, -1};
  if (inputFd != nullptr && ::pipe(inputFds) != 0) {
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    throw std::runtime_error("pipe failed");
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // In the child, the write end is copied onto standard output and both original descriptors are
  // closed. Once the parent drops its copy, the child's output is the pipe's only writer, so the
  // parent's reads end at end of file when the child exits.
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
  if (inputFd != nullptr) {
    // The same is done for input: the read end becomes standard input, and the child keeps no
    // write end, which would otherwise keep it from ever seeing end of file.
    posix_spawn_file_actions_adddup2(&actions, inputFds[0], STDIN_FILENO);
    posix_spawn_file_actions_addclose(&actions, inputFds[0]);
    posix_spawn_file_actions_addclose(&actions, inputFds[1]);
  }
  const std::string program = AppServerProgram().string();
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  // The parent's copies of the child's ends are closed whether or not the spawn worked. On
  // failure, the parent's own ends are closed too before the throw, so no descriptor outlives it.
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeFds[1]);
  if (inputFd != nullptr) ::close(inputFds[0]);
  if (rc != 0) {
    ::close(pipeFds[0]);
    if (inputFd != nullptr) ::close(inputFds[1]);
    throw std::runtime_error("cannot start " + program);
  }
  outputFd = pipeFds[0];
  if (inputFd != nullptr) *inputFd = inputFds[1];
  return pid;
}

int WaitExit(int pid) {
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return -1;
  // A normal exit returns its exit status, and death by a signal returns 128 plus the signal
  // number, so SIGTERM (15) gives 143 and SIGKILL (9) gives 137. A failed waitpid gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

std::filesystem::path AppServerProgram() {
  const char* tools = std::getenv("KAVEX_TOOLS_DIR");
  if (!tools) throw std::runtime_error("KAVEX_TOOLS_DIR is not set");
  // With KAVEX_TOOLS_DIR=/build/tools the program is /build/tools/kavex-appserver/kavex-appserver.
  return std::filesystem::path(tools) / "kavex-appserver" / "kavex-appserver";
}

int RunAppServer(const std::vector<std::string>& arguments, std::string& output,
                 const std::string& input) {
  int fd = -1;
  int inputFd = -1;
  const int pid = Spawn(arguments, fd, &inputFd);
  // Small texts only (a password): they fit the pipe before the program reads them.
  for (std::size_t at = 0; at < input.size();) {
    const ssize_t n = ::write(inputFd, input.data() + at, input.size() - at);
    // A failed or zero-byte write stops the feeding and the rest of the input is dropped. The
    // write end is closed next in every case, which gives the child end of file on standard input.
    if (n <= 0) break;
    at += static_cast<std::size_t>(n);
  }
  ::close(inputFd);
  output.clear();
  char buffer[4096];
  // Output is collected until end of file, which comes when the child's standard output is closed;
  // the child is then reaped for its exit code.
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) output.append(buffer, n);
  ::close(fd);
  return WaitExit(pid);
}

AppServerProcess::AppServerProcess(const std::vector<std::string>& serveArguments) {
  std::vector<std::string> arguments{"serve"};
  arguments.insert(arguments.end(), serveArguments.begin(), serveArguments.end());
  FPid = Spawn(arguments, FOutput);
  const std::string marker = "listening on ";
  std::string text;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // One 60 s deadline covers every read until the first newline arrives. A spent deadline, a
  // failed or timed-out poll, or end of file (the child exiting early) stops the child and throws
  // with whatever text has come so far.
  while (text.find('\n') == std::string::npos) {
    pollfd p{FOutput, POLLIN, 0};
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    char c[256];
    ssize_t n = 0;
    if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0 ||
        (n = ::read(FOutput, c, sizeof c)) <= 0) {
      Stop();
      throw std::runtime_error("kavex-appserver did not start: " + text);
    }
    text.append(c, n);
  }
  const auto at = text.find(marker);
  if (at == std::string::npos) {
    Stop();
    throw std::runtime_error("unexpected first line: " + text);
  }
  FBaseURL = text.substr(at + marker.size(), text.find('\n') - at - marker.size());
  FPort = std::stoi(FBaseURL.substr(FBaseURL.rfind(':') + 1));
}

// Sends SIGTERM and blocks until the child ends. FPid is reset to -1 so that later calls, from
// Kill or the destructor, return -1 and signal nothing.
int AppServerProcess::Stop() {
  if (FPid <= 0) return -1;
  ::kill(FPid, SIGTERM);
  const int code = WaitExit(FPid);
  FPid = -1;
  if (FOutput >= 0) ::close(FOutput);
  FOutput = -1;
  return code;
}

// After SIGKILL, Stop's SIGTERM reaches a process that is already dying, and its waitpid reaps it.
void AppServerProcess::Kill() {
  if (FPid > 0) ::kill(FPid, SIGKILL);
  Stop();
}

AppServerProcess::~AppServerProcess() { Stop(); }

}  // namespace kavex::appserver_test
