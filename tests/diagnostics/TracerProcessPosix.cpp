// The tracer process on posix_spawn, stopped by SIGTERM.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <string>

#include "TracerProcess.h"
#include "tests/support/PeerControl.h"

// The child is given this environment, so the tracer sees the same variables as the test.
extern char** environ;

namespace kavex::testing {

TracerProcess::TracerProcess(const std::filesystem::path& stdoutFile,
                             const std::filesystem::path& outFile) {
  const std::string program = KAVEX_TRACER;
  const std::string out = outFile.string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Only descriptor 1 is redirected, and it is truncated so each run's file starts empty. The
  // child keeps the test's standard input and error.
  posix_spawn_file_actions_addopen(&actions, 1, stdoutFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>("--out"),
                  const_cast<char*>(out.c_str()), nullptr};
  pid_t pid = 0;
  // posix_spawn takes the program as a path without searching PATH. On failure processId_ stays 0,
  // so Started() is false and the destructor neither kills nor waits.
  if (::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ) == 0) {
    processId_ = pid;
  }
  posix_spawn_file_actions_destroy(&actions);
}

TracerProcess::~TracerProcess() {
  if (processId_ > 0) {
    test::KillProcess(processId_);
    ::waitpid(processId_, nullptr, 0);
  }
}

void TracerProcess::Suspend() { test::SuspendProcess(processId_); }
void TracerProcess::Resume() { test::ResumeProcess(processId_); }

bool TracerProcess::Terminate() {
  ::kill(processId_, SIGTERM);
  int status = 0;
  const bool waited = ::waitpid(processId_, &status, 0) == processId_;
  // Cleared so the destructor neither kills nor reaps a process that was already reaped here.
  processId_ = 0;
  // A tracer ended by a signal fails WIFEXITED, so it counts as not ended cleanly.
  return waited && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace kavex::testing
