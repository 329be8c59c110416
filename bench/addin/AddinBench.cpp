// Add-in start-up (the real library loaded through its class key to initialised, all stages, no
// server configured) against a tiny add-in's, and one tick delivered to 50 panes.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/addinhost/AddinLoader.h"
#include "platform/addinhost/ComRegistration.h"
#include "platform/logkit/LogKit.h"
#include "platform/outlook/MemoryApplication.h"
#include "platform/windows/desktop/FakeTimerClock.h"
#include "platform/windows/desktop/Timers.h"
#include "platform/windows/registry/MemoryRegistryStore.h"
#include "platform/windows/registry/RegistryStore.h"
#include "src/addin/AddinIdentity.h"
#include "src/addin/KavexPlenwiseOutlookAddin_IMPL.h"
#include "src/diagnostics/MsgTransceiver.h"

namespace {

namespace addinhost = kavex::platform::addinhost;
namespace windows = kavex::platform::windows;

// A registry and desktop of the benchmark's own, so the user's settings are never touched.
void UseOwnSandbox() {
  static const bool done = [] {
    std::string folder = (std::filesystem::temp_directory_path() / "kavex-bench-XXXXXX").string();
    if (::mkdtemp(folder.data()) == nullptr) return false;
    ::setenv("KAVEX_REGISTRY_DIR", (folder + "/registry").c_str(), 1);
    ::setenv("KAVEX_DESKTOP_DIR", (folder + "/desktop").c_str(), 1);
    return true;
  }();
  (void)done;
}

addinhost::TRegisteredAddin Registered(const addinhost::TComClassInfo& info, const char* library) {
  addinhost::TRegisteredAddin addin;
  addin.ProgID = info.ProgID();
  addin.ClassID = info.ClassID;
  addin.LibraryFile = library;
  addin.LoadBehavior = 3;
  return addin;
}

void LoadConnectDisconnect(benchmark::State& state, const addinhost::TRegisteredAddin& addin) {
  UseOwnSandbox();
  auto app = kavex::platform::outlook::MemoryApplication::Create();
  for (auto _ : state) {
    auto loaded = addinhost::TLoadedAddin::Load(addin);
    loaded->Connect(app, addinhost::ext_cm_Startup);
    loaded->Disconnect();
  }
}

void BM_AddinStartup(benchmark::State& state) {
  LoadConnectDisconnect(state,
                        Registered(kavex::KavexPlenwiseOutlookAddinClass(), KAVEX_ADDIN_LIBRARY));
}
BENCHMARK(BM_AddinStartup)->Unit(benchmark::kMillisecond);

// The peer: a tiny add-in whose module only leaves a draft per event.
void BM_TinyAddinStartup(benchmark::State& state) {
  addinhost::TComClassInfo info;
  info.ServerName = "KavexTestAddin";
  info.ClassName = "Test_Addin";
  info.ClassID = "{0D9A4E27-3B6F-4C81-A5D2-7E1F0B8C6A45}";
  LoadConnectDisconnect(state, Registered(info, KAVEX_TEST_ADDIN));
}
BENCHMARK(BM_TinyAddinStartup)->Unit(benchmark::kMillisecond);

// A started module (all stages, logging off) and 50 endpoints standing for email task panes.
struct TTickWorld {
  TTickWorld() {
    windows::SetDefaultRegistryStore(&store);
    windows::SetTimerClock(clock);
    module = std::make_unique<kavex::TAddInModule>(kit);
    module->OnConnection(app, addinhost::ext_cm_Startup);
    for (int i = 0; i < 50; ++i) {
      auto pane = std::make_unique<kavex::TorMsgTransceiver>(nullptr);
      pane->SetOnReceiveMessage(
          [this](kavex::TorMsgGroup, kavex::TorMessage, kavex::TorSender,
                 const kavex::TorVariant& Data) { received += Data.AsString().size(); });
      panes.push_back(std::move(pane));
    }
  }
  ~TTickWorld() {
    panes.clear();
    module->OnDisconnection(addinhost::ext_dm_HostShutdown);
    module.reset();
    windows::SetTimerClock(nullptr);
    windows::SetDefaultRegistryStore(nullptr);
  }

  windows::MemoryRegistryStore store;
  std::shared_ptr<windows::FakeTimerClock> clock = std::make_shared<windows::FakeTimerClock>();
  kavex::platform::logkit::Manager kit;
  std::shared_ptr<kavex::platform::outlook::MemoryApplication> app =
      kavex::platform::outlook::MemoryApplication::Create();
  std::unique_ptr<kavex::TAddInModule> module;
  std::vector<std::unique_ptr<kavex::TorMsgTransceiver>> panes;
  std::size_t received = 0;
};

// One second passes: the window timer falls due, the pump dispatches it, the bus delivers.
void BM_TickTo50Panes(benchmark::State& state) {
  UseOwnSandbox();
  TTickWorld world;
  for (auto _ : state) {
    world.clock->Advance(std::chrono::milliseconds(1000));
    world.module->PumpDesktopMessages();
  }
  if (world.received != static_cast<std::size_t>(state.iterations()) * 50 * 9) {
    state.SkipWithError("a tick was lost");
  }
}
BENCHMARK(BM_TickTo50Panes);

// The peer: the same message sent straight on the bus, without timer and pump.
void BM_BusMessageTo50Panes(benchmark::State& state) {
  UseOwnSandbox();
  TTickWorld world;
  for (auto _ : state) {
    kavex::TorMsgTransceiver::SendMessageToGroup(kavex::mgpApplicationUI, kavex::msgDataChange,
                                                 nullptr, kavex::TorVariant("TIMERTICK"));
  }
}
BENCHMARK(BM_BusMessageTo50Panes);

}  // namespace
