// kavex-outlook: the stand-in mail client that hosts the registered Outlook add-ins, in a window or
// headless.

#include <CLI/CLI.hpp>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFile>
#include <QPixmap>
#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/outlook/MailboxFile.h"
#include "platform/outlook/MemoryApplication.h"
#include "platform/ui/CrashReporter.h"
#include "platform/ui/PromptService.h"
#include "platform/ui/QtPromptService.h"
#include "platform/ui/QtScreenTaskbar.h"
#include "platform/windows/registry/RegistryStore.h"
#include "platform/windows/system/StopSignals.h"
#include "tools/kavex-outlook/AddinHost.h"
#include "tools/kavex-outlook/DesktopPump.h"
#include "tools/kavex-outlook/ExplorerWindow.h"
#include "tools/kavex-outlook/SampleMailbox.h"
#include "tools/kavex-outlook/WalkScript.h"
#include "tools/kavex-outlook/WalkThrough.h"

namespace {

namespace outlook = kavex::platform::outlook;
namespace host = kavex::outlookhost;

bool gStopRequested = false;

void Say(const std::string& text) { std::cout << "kavex-outlook: " << text << std::endl; }
void Warn(const std::string& text) { std::cerr << "kavex-outlook: " << text << std::endl; }

// Errors that escape a handler of the host's own reach the crash reporter; the host goes on.
class THostApplication final : public QApplication {
 public:
  using QApplication::QApplication;

  bool notify(QObject* receiver, QEvent* event) override {
    try {
      return QApplication::notify(receiver, event);
    } catch (...) {
      const std::exception_ptr error = std::current_exception();
      try {
        std::rethrow_exception(error);
      } catch (const std::exception& e) {
        Warn(std::string("an error reached the host: ") + e.what());
      } catch (...) {
        Warn("an unknown error reached the host");
      }
      kavex::platform::ui::ReportUnhandledError(error);
      return false;
    }
  }
};

bool HasDisplay() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

// Ends the run: open modal dialogs are cancelled, then every event loop ends.
void Stop() {
  gStopRequested = true;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* dialog = qobject_cast<QDialog*>(widget); dialog != nullptr && dialog->isVisible()) {
      dialog->reject();
    }
  }
  QCoreApplication::exit(0);
}

// The pause between the demo's steps when a person watches it.
constexpr int kDemoStepDelayMs = 800;
// A script is a page of steps; anything far larger is no script.
constexpr std::streamoff kMaxScriptBytes = 1 << 20;

// The steps of the script file, or of the built-in demo; nullopt (and the reason told) when it
// cannot be read or has an error.
std::optional<std::vector<host::TWalkStep>> ReadScript(const std::string& file, bool demo) {
  std::string text;
  const std::string name = demo ? std::string("the demo walk-through") : file;
  if (demo) {
    QFile resource(QStringLiteral(":/kavex-outlook/demo.walk"));
    if (!resource.open(QIODevice::ReadOnly)) {
      Warn("the demo walk-through is missing from the program");
      return std::nullopt;
    }
    text = resource.readAll().toStdString();
  } else {
    std::ifstream in(file, std::ios::binary);
    if (in) {
      in.seekg(0, std::ios::end);
      const std::streamoff size = in.tellg();
      in.seekg(0);
      if (size > kMaxScriptBytes) {
        Warn("the script " + file + " is too large (at most 1 MiB)");
        return std::nullopt;
      }
      text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    if (!in && !in.eof()) {
      Warn("the script " + file + " cannot be read: " + std::strerror(errno));
      return std::nullopt;
    }
  }
  try {
    return host::ParseWalkScript(text);
  } catch (const host::EWalkScriptError& error) {
    Warn(name + ": " + error.what());
    return std::nullopt;
  }
}

// The kept mailbox, read into application; nullopt when it cannot be kept this run. A damaged one
// is set aside and told, and application stays empty so the samples are used.
std::optional<outlook::MailboxFile> OpenStore(
    std::shared_ptr<outlook::MemoryApplication>& application) {
  outlook::MailboxFile store(outlook::MailboxFile::DefaultPath());
  try {
    outlook::MailboxOpened opened = store.Open(host::OwnerMailboxOptions());
    if (!opened.Problem.empty()) {
      Warn("the kept mailbox " + store.Path().string() + " is damaged (" + opened.Problem +
           "); it is set aside as " + opened.SetAside.string() + " and the sample mailbox is used");
    }
    application = std::move(opened.Application);
    if (application) Say("mailbox read from " + store.Path().string());
    return store;
  } catch (const std::exception& error) {
    Warn(std::string(error.what()) + "; the mailbox is not kept in this run");
    return std::nullopt;
  }
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App cli{
      "Stand-in mail client: hosts the Outlook add-ins registered in the registry stand-in, over "
      "an in-memory mailbox."};
  bool headless = false;
  std::optional<double> runSeconds;
  std::string screenshot;
  std::string tab;
  cli.add_flag("--headless", headless,
               "run without a display (Qt's offscreen platform); also the default without one");
  cli.add_option("--run-seconds", runSeconds, "stop in order after this many seconds")
      ->check(CLI::Range(0.0, 2000000.0));
  cli.add_option("--screenshot", screenshot, "save a PNG picture of the main window once started");
  cli.add_option("--tab", tab, "make the ribbon tab with this caption current at start");
  std::string script;
  bool demo = false;
  double stepTimeout = 20.0;
  std::optional<int> stepDelay;
  auto* scriptOption = cli.add_option(
      "--script", script, "run this walk-through script after start-up, then stop in order");
  cli.add_flag("--demo", demo, "play the built-in demo walk-through, then stop in order")
      ->excludes(scriptOption);
  cli.add_option("--step-timeout", stepTimeout,
                 "seconds a walk-through step waits for its control, dialog or item (20)")
      ->check(CLI::Range(0.0, 3600.0));
  cli.add_option("--step-delay", stepDelay,
                 "milliseconds between walk-through steps (0; the demo with a display: 800)")
      ->check(CLI::Range(0, 60000));
  bool freshMailbox = false;
  cli.add_flag(
      "--fresh-mailbox", freshMailbox,
      "start from the sample mailbox and leave the kept one alone (not read, not written)");
  bool offline = false;
  cli.add_flag("--offline", offline,
               "start working offline: sent mail waits in the Outbox until Work Offline is "
               "cleared");
  // Further switches belong to the add-ins, which read the host's command line themselves.
  cli.allow_extras();
  CLI11_PARSE(cli, argc, argv);

  const char* platform = std::getenv("QT_QPA_PLATFORM");
  const bool platformChosen = platform != nullptr && *platform != '\0';
  if (headless || (!HasDisplay() && !platformChosen)) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    headless = true;
  } else if (platformChosen && std::string(platform) == "offscreen") {
    headless = true;
  }
  // Nothing runs when the script has an error.
  std::optional<std::vector<host::TWalkStep>> steps;
  if (demo || !script.empty()) {
    steps = ReadScript(script, demo);
    if (!steps) return 2;
  }
  // On Linux the waitable is a descriptor.
  const int stopDescriptor = static_cast<int>(kavex::platform::windows::InstallStopSignals());
  if (stopDescriptor < 0) {
    Warn(std::string("the stop signals cannot be handled: ") + std::strerror(errno));
    return 1;
  }

  THostApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("kavex-outlook"));
  QApplication::setQuitOnLastWindowClosed(false);
  kavex::platform::ui::SetApplicationTitle("Outlook");
  kavex::platform::ui::SetCurrentPromptService(
      std::make_shared<kavex::platform::ui::QtPromptService>());

  int code = 0;
  try {
    std::optional<outlook::MailboxFile> store;
    std::shared_ptr<outlook::MemoryApplication> mailbox;
    if (!freshMailbox) store = OpenStore(mailbox);
    if (!mailbox) {
      mailbox = outlook::MemoryApplication::Create(host::OwnerMailboxOptions());
      host::SeedSampleMailbox(*mailbox);
    }
    // Every change is kept at once: the host may be ended at any moment, as Outlook may.
    const auto keepMailbox = [&store, application = mailbox.get()] {
      if (!store) return;
      try {
        store->Save(*application);
      } catch (const std::exception& error) {
        Warn(std::string("the mailbox cannot be kept: ") + error.what());
      }
    };
    keepMailbox();
    mailbox->SetStoreChanged(keepMailbox);
    mailbox->SetOffline(offline);
    Say("mailbox of " + mailbox->Options().OwnerName + " opened" + (headless ? " (headless)" : ""));

    std::optional<host::TDesktopPump> pump;
    try {
      pump.emplace();
    } catch (const std::exception& error) {
      Warn(std::string("desktop windows are not pumped: ") + error.what());
    }
    // The desktop's taskbar where the screen's panel is; windows place themselves beside it.
    std::optional<kavex::platform::ui::QtScreenTaskbar> taskbar;
    try {
      taskbar.emplace();
    } catch (const std::exception& error) {
      Warn(std::string("there is no taskbar: ") + error.what());
    }

    // The explorer listens to the application before any add-in does.
    host::TExplorerWindow explorer(mailbox);
    host::TAddinHost addins(mailbox, kavex::platform::windows::DefaultRegistryStore(), Say, Warn);
    // Widgets the add-ins let go of with deleteLater run their code: they go before the code does.
    addins.SetBeforeUnload(
        [] { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); });
    addins.Start(
        [&explorer](outlook::Inspector& inspector) {
          return explorer.TaskPaneContainer(inspector);
        },
        [&mailbox](const std::string& progID, const std::string& description, bool connected) {
          mailbox->AddCOMAddIn(progID, description, connected);
        });
    for (const std::string& error : explorer.AddAddinTabs(addins.RibbonTabs())) Warn(error);
    if (!tab.empty() && !explorer.SelectTab(QString::fromStdString(tab))) {
      Warn("there is no ribbon tab \"" + tab + "\"");
    }
    QObject::connect(&explorer, &host::TExplorerWindow::Closing, &Stop);
    explorer.show();
    addins.StartupComplete();
    Say("started with " + std::to_string(addins.ConnectedCount()) + " add-in(s) connected");
    if (offline) {
      Say("working offline");
    } else {
      // As Outlook sends its Outbox once connected, with the add-ins listening.
      try {
        const int sent = mailbox->SendOutbox();
        if (sent > 0) Say(std::to_string(sent) + " mail(s) sent from the Outbox");
      } catch (const std::exception& error) {
        Warn(std::string("the Outbox was not sent: ") + error.what());
      }
    }
    for (const std::string& line : explorer.DescribeRibbon()) Say(line);

    QSocketNotifier stopNotifier(stopDescriptor, QSocketNotifier::Read);
    QObject::connect(&stopNotifier, &QSocketNotifier::activated, [] {
      kavex::platform::windows::DrainStopSignals();
      Say("stop signal received");
      Stop();
    });
    if (!screenshot.empty()) {
      QCoreApplication::processEvents();
      if (explorer.grab().save(QString::fromStdString(screenshot), "PNG")) {
        Say("screenshot saved to " + screenshot);
      } else {
        Warn("the screenshot cannot be saved to " + screenshot);
        code = 1;
      }
    }

    // Armed only now: a stop asked for outside the event loop would be lost.
    if (runSeconds) {
      QTimer::singleShot(static_cast<int>(*runSeconds * 1000.0), [] { Stop(); });
    }
    std::optional<host::TWalkThrough> walk;
    if (steps) {
      host::TWalkOptions options;
      options.StepTimeout = std::chrono::milliseconds(static_cast<long long>(stepTimeout * 1000.0));
      options.StepDelay =
          std::chrono::milliseconds(stepDelay.value_or(demo && !headless ? kDemoStepDelayMs : 0));
      walk.emplace(explorer, std::move(*steps), options, Say);
      QObject::connect(&*walk, &host::TWalkThrough::Finished, [&walk] {
        if (walk->Passed()) {
          Say("walk-through done");
        } else {
          Warn(walk->Failure());
        }
        Stop();
      });
      walk->Start();
    }
    const int loopCode = gStopRequested ? 0 : QApplication::exec();
    if (code == 0) code = loopCode;
    // A walk-through the host stopped short of has not passed.
    if (walk && !walk->Passed()) {
      if (!walk->Ended()) Warn(walk->Failure());
      code = 2;
    }
    Say("stopping");
    explorer.CloseInspectors();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    addins.Shutdown([&explorer] { explorer.RemoveAddinTabs(); });
    mailbox->SetStoreChanged({});
    keepMailbox();
    Say("stopped");
  } catch (const std::exception& error) {
    Warn(error.what());
    return 1;
  }
  return code;
}
