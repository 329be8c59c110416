// posix_spawn-based processes, waited for through a pidfd and reaped with waitpid.
#include "platform/windows/system/Process.h"

#include "platform/windows/system/SteppedProcess.h"

#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <system_error>
#include <thread>

// Passed to posix_spawn as the child's environment.
extern char** environ;

namespace kavex::platform::windows {
namespace {

// Pids of children whose handles were destroyed while they ran. They are kept so that a later
// waitpid can reap them and they do not stay as zombies.
std::mutex gAbandonedMutex;
std::vector<pid_t> gAbandoned;

// A normal exit gives its code; death by signal n gives 128 + n, so signal 9 gives 137. Any other
// status gives nullopt.
std::optional<int> DecodeStatus(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return std::nullopt;
}

void Abandon(pid_t pid) {
  std::lock_guard lock(gAbandonedMutex);
  gAbandoned.push_back(pid);
}

class SpawnedProcess final : public SteppedProcess {
 public:
  explicit SpawnedProcess(pid_t pid) : FPid(pid) {
    // A pidfd lets a wait end as soon as the child does; without one the wait sleeps.
    FPidFd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  }
  ~SpawnedProcess() override {
    if (FPidFd >= 0) close(FPidFd);
    // Reaps the child if it has already ended; otherwise hands its pid to the abandoned list.
    if (!HasExited()) Abandon(FPid);
  }
  SpawnedProcess(const SpawnedProcess&) = delete;
  SpawnedProcess& operator=(const SpawnedProcess&) = delete;

  int ProcessId() const override { return FPid; }

  bool HasExited() override {
    if (FExited) return true;
    int status = 0;
    pid_t result;
    do {
      // WNOHANG makes this a check: 0 means still running, and FExited stays false. Calls
      // interrupted by a signal are retried.
      result = waitpid(FPid, &status, WNOHANG);
    } while (result < 0 && errno == EINTR);
    if (result == FPid) {
      FExited = true;
      FExitCode = DecodeStatus(status);
    } else if (result < 0 && errno == ECHILD) {
      // Someone else reaped it: it has ended, its code is lost.
      FExited = true;
    }
    return FExited;
  }

  std::optional<int> ExitCode() const override { return FExitCode; }

 private:
  // A pidfd becomes readable when the child ends, so poll returns before the interval is up. If
  // poll fails for a reason other than EINTR, the method sleeps the whole interval instead.
  void WaitUpTo(std::chrono::milliseconds interval) override {
    if (FPidFd >= 0) {
      pollfd fd{FPidFd, POLLIN, 0};
      const int result = poll(&fd, 1, static_cast<int>(interval.count()));
      if (result >= 0 || errno == EINTR) return;
    }
    std::this_thread::sleep_for(interval);
  }

  pid_t FPid;
  int FPidFd = -1;
  bool FExited = false;
  std::optional<int> FExitCode;
};

class SpawnAttributes {
 public:
  // Wraps the file actions so they are destroyed on every path out of Start, including the throws
  // from fail.
  SpawnAttributes() { posix_spawn_file_actions_init(&FActions); }
  ~SpawnAttributes() { posix_spawn_file_actions_destroy(&FActions); }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;
  posix_spawn_file_actions_t* Actions() { return &FActions; }

 private:
  posix_spawn_file_actions_t FActions;
};

}  // namespace

int ReapAbandonedProcesses() {
  std::lock_guard lock(gAbandonedMutex);
  // Drops pids that are reaped now or were already reaped elsewhere (ECHILD); children still
  // running stay in the list.
  std::erase_if(gAbandoned, [](pid_t pid) {
    int status = 0;
    const pid_t result = waitpid(pid, &status, WNOHANG);
    return result == pid || (result < 0 && errno == ECHILD);
  });
  return static_cast<int>(gAbandoned.size());
}

std::unique_ptr<IProcess> SpawnProcessStarter::Start(const ProcessStartInfo& info) {
  // Every start first collects ended abandoned children.
  ReapAbandonedProcesses();
  if (info.Program.empty()) throw ProcessStartError("Cannot start a program without a name");
  // Made absolute first: the child resolves a relative path after changing its folder.
  const std::string program = std::filesystem::absolute(info.Program).string();

  const auto fail = [&](int error) {
    std::string text = "Cannot start " + program;
    if (!info.WorkingFolder.empty()) text += " in " + info.WorkingFolder.string();
    // The posix_spawn functions return their error number rather than setting errno, so the number
    // is passed in directly.
    throw ProcessStartError(text + ": " + std::system_category().message(error));
  };

  SpawnAttributes attributes;
  if (!info.WorkingFolder.empty()) {
    if (const int error = posix_spawn_file_actions_addchdir_np(attributes.Actions(),
                                                               info.WorkingFolder.c_str())) {
      fail(error);
    }
  }
  // The caller's sockets and files are not the child's business.
  if (const int error = posix_spawn_file_actions_addclosefrom_np(attributes.Actions(), 3)) {
    fail(error);
  }

  std::vector<char*> argv;
  // argv[0] is the absolute program path; the strings must outlive posix_spawn, which they do as
  // locals of Start.
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& argument : info.Arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  pid_t pid = 0;
  // posix_spawn, unlike posix_spawnp, does not search PATH, so the path is used exactly as made
  // absolute above.
  const int error =
      posix_spawn(&pid, program.c_str(), attributes.Actions(), nullptr, argv.data(), environ);
  if (error != 0) fail(error);
  return std::make_unique<SpawnedProcess>(pid);
}

}  // namespace kavex::platform::windows
