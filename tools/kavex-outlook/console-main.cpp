// kavex-outlook-console: the stand-in mail client without windows of its own, for Windows as for
// Linux. It loads the add-ins registered to load at start-up into a sample mailbox in memory,
// connects and starts them, serves their windows and timers until it is asked to stop or the time
// given is up, and shuts them down in order.
#include <CLI/CLI.hpp>
#include <chrono>
#include <exception>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "platform/outlook/MemoryApplication.h"
#include "platform/windows/registry/RegistryKeys.h"
#include "platform/windows/system/StopSignals.h"
#include "tools/kavex-outlook/AddinHost.h"
#include "tools/kavex-outlook/SampleMailbox.h"
#include "tools/message-loop/MessageLoop.h"

namespace {

namespace outlook = kavex::platform::outlook;
namespace host = kavex::outlookhost;

void Say(const std::string& text) { std::cout << "kavex-outlook-console: " << text << std::endl; }
void Warn(const std::string& text) { std::cerr << "kavex-outlook-console: " << text << std::endl; }

}  // namespace

int main(int argc, char** argv) {
  CLI::App cli{
      "Stand-in mail client without windows: hosts the Outlook add-ins registered in the registry "
      "in a sample mailbox, until it is asked to stop or the time given is up."};
  std::optional<double> runSeconds;
  cli.add_option("--run-seconds", runSeconds, "stop in order after this many seconds")
      ->check(CLI::PositiveNumber);
  // Further switches belong to the add-ins, which read the host's command line themselves.
  cli.allow_extras();
  CLI11_PARSE(cli, argc, argv);

  if (kavex::platform::windows::InstallStopSignals() == kavex::platform::windows::kNoStopWaitable) {
    Warn("the stop requests cannot be handled");
    return 1;
  }
  try {
    const auto mailbox = outlook::MemoryApplication::Create(host::OwnerMailboxOptions());
    host::SeedSampleMailbox(*mailbox);
    Say("mailbox of " + mailbox->Options().OwnerName + " opened");
    host::TAddinHost addins(mailbox, kavex::platform::windows::DefaultRegistryKeys(), Say, Warn);
    // No windows of the host's: a task pane has nowhere to dock.
    addins.Start(
        [](outlook::Inspector&) { return nullptr; },
        [&mailbox](const std::string& progID, const std::string& description, bool connected) {
          mailbox->AddCOMAddIn(progID, description, connected);
        });
    addins.StartupComplete();
    Say("started with " + std::to_string(addins.ConnectedCount()) + " add-in(s) connected");

    std::optional<std::chrono::milliseconds> limit;
    if (runSeconds) limit = std::chrono::milliseconds(static_cast<long long>(*runSeconds * 1000.0));
    switch (kavex::tools::RunMessageLoop(limit)) {
      case kavex::tools::TLoopEnd::Stopped:
        Say("stop request received");
        break;
      case kavex::tools::TLoopEnd::TimeUp:
        Say("run time is up");
        break;
      case kavex::tools::TLoopEnd::Quit:
        break;
    }
    Say("stopping");
    addins.Shutdown({});
    Say("stopped");
  } catch (const std::exception& error) {
    Warn(error.what());
    return 1;
  }
  return 0;
}
