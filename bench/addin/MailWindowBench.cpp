// The add-in's share of two things a user does many times a day, with the module started and
// logged in to kavex-appserver on loopback: sending a mail that is not filed (the item-send
// handler, no dialog), and opening a mail window whose compose pane shows a cached case. Each
// beside the same step without the add-in; a relay in front of the server shows that the timed
// part makes no network call.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QApplication>
#include <QVBoxLayout>
#include <QWidget>
#include <map>
#include <memory>
#include <string>

#include "appserver/AppServerWorld.h"
#include "bench/support/CountingRelay.h"
#include "platform/addinhost/Extensibility.h"
#include "platform/addinhost/qt/OlFormsManager.h"
#include "platform/logkit/LogKit.h"
#include "platform/outlook/Inspector.h"
#include "platform/outlook/MemoryApplication.h"
#include "platform/outlook/Outlook.h"
#include "src/addin/KavexPlenwiseOutlookAddin_IMPL.h"
#include "src/addin/untDOTimer.h"
#include "src/addin/untDialogWiring.h"
#include "src/itemdata/untSysOfficePropertyAccess.h"
#include "src/server/untAppServer.h"
#include "src/ui/frmUITaskPaneEmailNew.h"

namespace {

namespace addinhost = kavex::platform::addinhost;
namespace outlook = kavex::platform::outlook;
using namespace kavex;

constexpr char kPassword[] = "bench password 7";
constexpr std::int32_t kCase = 1001;  // ACME / 0001 of the demo firm

QApplication& Application() {
  static int argc = 1;
  static char name[] = "bench_addin_mail";
  static char* argv[] = {name, nullptr};
  static QApplication* application = [] {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    return new QApplication(argc, argv);
  }();
  return *application;
}

// The host's window of an inspector: a column the forms manager docks its pane at the top of.
class TInspectorWindows {
 public:
  QWidget* Open(outlook::Inspector& inspector) {
    auto& window = FWindows[&inspector];
    if (!window) {
      window = std::make_unique<QWidget>();
      window->resize(1000, 300);
      new QVBoxLayout(window.get());
      window->show();
    }
    return window.get();
  }
  void Close(outlook::Inspector& inspector) { FWindows.erase(&inspector); }
  // The pane of that class docked in the inspector's window, or nullptr.
  template <typename TPane>
  TPane* PaneOf(outlook::Inspector& inspector) const {
    const auto window = FWindows.find(&inspector);
    return window == FWindows.end() ? nullptr : window->second->findChild<TPane*>();
  }

 private:
  std::map<outlook::Inspector*, std::unique_ptr<QWidget>> FWindows;
};

// kavex-appserver behind the relay, the module connected at Outlook's start and logged in as jdoe.
class TMailWorld {
 public:
  TMailWorld()
      : FServer("kavex-bench-mail", KAVEX_BENCH_TOOLS_DIR, kPassword), FRelay(FServer.Port()) {
    Application();
    InitializeDialogWiring();
    // Writes jdoe's settings for the relay's port into the world's registry.
    appserver_test::MakeFacade("localhost", FRelay.Port(), "jdoe", kPassword);
    Module = std::make_unique<TAddInModule>(FKit);
    Module->OnConnection(App, addinhost::ext_cm_Startup);
    Module->FormsManager()->SetInspectorContainer(
        [this](outlook::Inspector& inspector) { return Windows.Open(inspector); });
    LoggedIn = Module->AppServer() != nullptr && Module->AppServer()->ShouldEmailTaskPaneShow();
  }
  ~TMailWorld() {
    Module->OnDisconnection(addinhost::ext_dm_HostShutdown);
    Module.reset();
  }

  std::size_t SentBytes() const { return FRelay.SentBytes(); }

  std::shared_ptr<outlook::MailItem> NewMail() {
    auto mail = std::dynamic_pointer_cast<outlook::MailItem>(App->CreateItem(outlook::olMailItem));
    mail->SetTo("legal@acme.example");
    mail->SetSubject("Supply contract");
    mail->SetBody("Please find the draft attached.");
    return mail;
  }

  std::shared_ptr<outlook::MemoryApplication> App = outlook::MemoryApplication::Create();
  std::unique_ptr<TAddInModule> Module;
  TInspectorWindows Windows;
  bool LoggedIn = false;

 private:
  appserver_test::TAppServerWorld FServer;
  bench::TCountingRelay FRelay;
  platform::logkit::Manager FKit;
};

TMailWorld& World() {
  // Destroyed at exit, which stops its server.
  static TMailWorld world;
  return world;
}

// Skips the run unless the module is logged in; afterwards, fails it if the relay saw a byte.
class TNoNetworkCheck {
 public:
  explicit TNoNetworkCheck(benchmark::State& state) : FState(state) {
    // The login went through the relay, so the relay is known to see the module's calls.
    if (!World().LoggedIn || World().SentBytes() == 0)
      state.SkipWithError("the module did not log in through the relay");
    FBefore = World().SentBytes();
  }
  ~TNoNetworkCheck() {
    const std::size_t sent = World().SentBytes() - FBefore;
    FState.counters["bytes_to_server"] = static_cast<double>(sent);
    if (sent != 0) FState.SkipWithError("the timed part called the server");
  }

 private:
  benchmark::State& FState;
  std::size_t FBefore = 0;
};

// A composed mail whose timer has neither case nor contact: the handler finds the timer, stops it
// and files nothing, so no dialog opens.
void BM_ItemSendUnfiled(benchmark::State& state) {
  TMailWorld& world = World();
  TNoNetworkCheck check(state);
  TOfficePropertyAccess& access = *world.Module->PropAccess();
  TTimerObjList& timers = *world.Module->TimerObjList();
  // One slot of the list takes each new mail's timer, so the list does not grow with the run.
  auto first = std::make_unique<TTimerObj>();
  first->SetItemGuid("{00000000-0000-0000-0000-00000000B0B0}");
  const int slot = timers.Add(first);
  for (auto _ : state) {
    state.PauseTiming();
    const auto mail = world.NewMail();
    auto timer = std::make_unique<TTimerObj>();
    timer->SetItemGuid(access.TouchItem(mail));
    timers.SetItem(slot, std::move(timer));
    state.ResumeTiming();
    mail->Send();
  }
}
BENCHMARK(BM_ItemSendUnfiled)->Unit(benchmark::kMicrosecond);

// The peer: the same mail sent in an Outlook without the add-in.
void BM_ItemSendWithoutAddin(benchmark::State& state) {
  Application();
  const auto app = outlook::MemoryApplication::Create();
  for (auto _ : state) {
    state.PauseTiming();
    auto mail = std::dynamic_pointer_cast<outlook::MailItem>(app->CreateItem(outlook::olMailItem));
    mail->SetTo("legal@acme.example");
    mail->SetSubject("Supply contract");
    mail->SetBody("Please find the draft attached.");
    state.ResumeTiming();
    mail->Send();
  }
}
BENCHMARK(BM_ItemSendWithoutAddin)->Unit(benchmark::kMicrosecond);

// A mail window opened and closed: the forms manager makes the compose pane, whose before-show
// shows case 1001 from the facade's cache (filled by one opening before the timed part).
void BM_OpenComposeWindowCachedCase(benchmark::State& state) {
  TMailWorld& world = World();
  const auto mail = world.NewMail();
  world.Module->PropAccess()->SetCaseOID(mail, kCase);
  const auto openAndClose = [&] {
    const auto inspector = mail->GetInspector();
    inspector->Display();
    if (world.Windows.PaneOf<TUITaskPaneEmailNew>(*inspector) == nullptr) return false;
    inspector->Close(outlook::olDiscard);
    world.Windows.Close(*inspector);
    return true;
  };
  if (!openAndClose()) state.SkipWithError("no compose pane was docked");
  TNoNetworkCheck check(state);
  for (auto _ : state) openAndClose();
}
BENCHMARK(BM_OpenComposeWindowCachedCase)->Unit(benchmark::kMicrosecond);

// The peer: the same mail's window opened and closed by the host of an Outlook without the add-in.
void BM_OpenMailWindowWithoutAddin(benchmark::State& state) {
  Application();
  const auto app = outlook::MemoryApplication::Create();
  auto mail = std::dynamic_pointer_cast<outlook::MailItem>(app->CreateItem(outlook::olMailItem));
  mail->SetTo("legal@acme.example");
  mail->SetSubject("Supply contract");
  TInspectorWindows windows;
  for (auto _ : state) {
    const auto inspector = mail->GetInspector();
    inspector->Display();
    windows.Open(*inspector);
    inspector->Close(outlook::olDiscard);
    windows.Close(*inspector);
  }
}
BENCHMARK(BM_OpenMailWindowWithoutAddin)->Unit(benchmark::kMicrosecond);

}  // namespace
