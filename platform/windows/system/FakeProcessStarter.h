// A process starter for tests: records starts, ends processes after a scripted number of checks.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/windows/system/Process.h"

namespace kavex::platform::windows {

class FakeProcessStarter final : public IProcessStarter {
 public:
  // What the next started processes do: end with exitCode after that many checks of a wait
  // (0: already ended at the first check), or never end (std::nullopt).
  void SetBehaviour(std::optional<int> checksUntilExit, int exitCode = 0);
  // Makes every start fail with ProcessStartError carrying this reason; empty: starts succeed.
  void SetStartFailure(std::string reason);

  std::unique_ptr<IProcess> Start(const ProcessStartInfo& info) override;

  const std::vector<ProcessStartInfo>& Started() const { return FStarted; }
  // Checks made by all waits so far; a wait never sleeps.
  int Checks() const { return *FChecks; }

 private:
  std::optional<int> FChecksUntilExit = 0;
  int FExitCode = 0;
  std::string FStartFailure;
  std::vector<ProcessStartInfo> FStarted;
  std::shared_ptr<int> FChecks = std::make_shared<int>(0);
};

}  // namespace kavex::platform::windows
