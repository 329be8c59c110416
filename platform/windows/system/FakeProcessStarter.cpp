// Scripted processes whose waits count checks instead of sleeping.
#include "platform/windows/system/FakeProcessStarter.h"

#include <algorithm>

namespace kavex::platform::windows {
namespace {

class FakeProcess final : public IProcess {
 public:
  FakeProcess(int id, std::optional<int> checksUntilExit, int exitCode, std::shared_ptr<int> checks)
      : FId(id), FRemaining(checksUntilExit), FCode(exitCode), FChecks(std::move(checks)) {}

  int ProcessId() const override { return FId; }

  // Each call adds one to the starter's shared check count and counts down the remaining checks.
  // With checksUntilExit 2, the first call leaves 1 and answers false, and the second leaves 0 and
  // answers true. With std::nullopt it never ends.
  bool HasExited() override {
    ++*FChecks;
    if (FRemaining && *FRemaining > 0) --*FRemaining;
    return Ended();
  }

  std::optional<int> ExitCode() const override {
    return Ended() ? std::optional<int>(FCode) : std::nullopt;
  }

  bool WaitForExit(std::chrono::milliseconds timeout, const std::function<void()>& pump,
                   std::chrono::milliseconds interval) override {
    // A process that has already ended returns at once and adds no check.
    if (Ended()) return true;
    interval = std::max(interval, std::chrono::milliseconds(1));
    // The number of checks is the timeout divided by the interval, rounded up, where the interval
    // is at least 1 ms and a negative timeout counts as 0. Timeout 100 with interval 30 gives
    // (100+29)/30 = 4 checks. Timeout 0 gives none, so only Ended() decides.
    const auto checks =
        (std::max(timeout.count(), std::chrono::milliseconds::rep{0}) + interval.count() - 1) /
        interval.count();
    for (std::chrono::milliseconds::rep check = 0; check < checks; ++check) {
      if (HasExited()) return true;
      // The pump runs only after a check that found the process still running.
      if (pump) pump();
    }
    return Ended();
  }

 private:
  bool Ended() const { return FRemaining && *FRemaining == 0; }

  int FId;
  std::optional<int> FRemaining;
  int FCode;
  std::shared_ptr<int> FChecks;
};

}  // namespace

void FakeProcessStarter::SetBehaviour(std::optional<int> checksUntilExit, int exitCode) {
  FChecksUntilExit = checksUntilExit;
  FExitCode = exitCode;
}

void FakeProcessStarter::SetStartFailure(std::string reason) { FStartFailure = std::move(reason); }

std::unique_ptr<IProcess> FakeProcessStarter::Start(const ProcessStartInfo& info) {
  // A failing start throws before it is recorded, so it never appears in Started.
  if (!FStartFailure.empty()) {
    throw ProcessStartError("Cannot start " + info.Program.string() + ": " + FStartFailure);
  }
  FStarted.push_back(info);
  // The count is taken after push_back, so the first process gets id 1001. Each process copies the
  // behaviour set at its start but shares the starter's check counter.
  return std::make_unique<FakeProcess>(static_cast<int>(FStarted.size()) + 1000, FChecksUntilExit,
                                       FExitCode, FChecks);
}

}  // namespace kavex::platform::windows
