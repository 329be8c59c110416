// Loads, connects and shuts down the registered add-ins of the stand-in mail client.
#include "tools/kavex-outlook/AddinHost.h"

#include <exception>
#include <utility>

#include "platform/addinhost/AddinDiscovery.h"
#include "platform/addinhost/AddinLoader.h"
#include "platform/addinhost/AddinModule.h"
#include "platform/addinhost/HostedUI.h"
#include "platform/outlook/Application.h"
#include "platform/ui/CrashReporter.h"
#include "platform/windows/registry/RegistryKeys.h"

namespace kavex::outlookhost {

namespace addinhost = platform::addinhost;

// Loaded owns the add-in's module; HostedUI and Tabs point into it and are valid only while Loaded
// is alive.
struct TAddinHost::TAddin {
  std::unique_ptr<addinhost::TLoadedAddin> Loaded;
  addinhost::IadxHostedUI* HostedUI = nullptr;  // nullptr for an add-in without windows
  std::vector<addinhost::TadxRibbonTab*> Tabs;
};

namespace {

// Rethrows to read the message; an error that is not a std::exception gets generic text.
std::string ErrorText(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "an unknown error";
  }
}

}  // namespace

TAddinHost::TAddinHost(std::shared_ptr<platform::outlook::Application> application,
                       std::shared_ptr<platform::windows::IRegistryKeys> registry, TReport say,
                       TReport warn)
    : FApplication(std::move(application)),
      FRegistry(std::move(registry)),
      FSay(std::move(say)),
      FWarn(std::move(warn)) {}

// Delegates to the other constructor, wrapping the store with StoreRegistryKeys.
TAddinHost::TAddinHost(std::shared_ptr<platform::outlook::Application> application,
                       platform::windows::IRegistryStore& registry, TReport say, TReport warn)
    : TAddinHost(std::move(application), platform::windows::StoreRegistryKeys(registry),
                 std::move(say), std::move(warn)) {}

// Shuts down with no callback, so any add-ins still loaded are disconnected and unloaded when the
// host is destroyed.
TAddinHost::~TAddinHost() { Shutdown({}); }

void TAddinHost::Start(
    TContainer container,
    const std::function<void(const std::string&, const std::string&, bool)>& listAddIn) {
  std::vector<addinhost::TRegisteredAddin> registered;
  try {
    // If the registry cannot be read, start-up is abandoned: nothing is loaded and listAddIn is
    // never called.
    registered = addinhost::ListRegisteredAddins(FRegistry);
  } catch (const std::exception& error) {
    FWarn(std::string("the registered add-ins cannot be read: ") + error.what());
    return;
  }
  // Indexed like registered, so the listing below can report each registration as loaded or not,
  // including skipped ones.
  std::vector<bool> loaded(registered.size(), false);
  for (std::size_t i = 0; i < registered.size(); ++i) {
    const addinhost::TRegisteredAddin& addin = registered[i];
    if (!addin.LoadsAtStartup()) {
      FSay("add-in " + addin.ProgID + " is registered but not loaded at start-up (LoadBehavior " +
           std::to_string(addin.LoadBehavior) + ")");
      continue;
    }
    try {
      auto entry = std::make_unique<TAddin>();
      entry->Loaded = addinhost::TLoadedAddin::Load(addin);
      // Null when the add-in does not offer the hosted-UI interface; it then gets no inspector
      // container and no ribbon tabs.
      entry->HostedUI = static_cast<addinhost::IadxHostedUI*>(
          entry->Loaded->QueryInterface(addinhost::kHostedUIInterfaceID));
      FSay("add-in " + addin.ProgID + " (\"" + addin.FriendlyName + "\") loaded from " +
           addin.LibraryFile.string());
      FAddins.push_back(std::move(entry));
      loaded[i] = true;
    } catch (const std::exception& error) {
      // A load failure skips only this add-in; the remaining registrations are still tried.
      FWarn(std::string("add-in skipped: ") + error.what());
    }
  }
  // Outlook lists every registered add-in, connected or not, before any of them starts.
  if (listAddIn) {
    for (std::size_t i = 0; i < registered.size(); ++i) {
      listAddIn(registered[i].ProgID, registered[i].Description, loaded[i]);
    }
  }
  // The iterator moves on only after a successful connect; erase returns the next element.
  for (auto it = FAddins.begin(); it != FAddins.end();) {
    TAddin& addin = **it;
    const std::string progID = addin.Loaded->Registration().ProgID;
    if (Connect(addin, progID, container)) {
      ++it;
    } else {
      // Unloaded only now: the add-in's error object is gone, its code is no longer needed.
      it = FAddins.erase(it);
    }
  }
}

bool TAddinHost::Connect(TAddin& addin, const std::string& progID, const TContainer& container) {
  std::exception_ptr error;
  try {
    // The container is set before Connect so the add-in has it while connecting; its tabs are read
    // only after it has connected.
    if (addin.HostedUI != nullptr) addin.HostedUI->SetInspectorContainer(container);
    addin.Loaded->Connect(FApplication, addinhost::ext_cm_Startup);
    if (addin.HostedUI != nullptr) addin.Tabs = addin.HostedUI->RibbonTabs();
    FSay("add-in " + progID + " connected");
    return true;
  } catch (...) {
    error = std::current_exception();
  }
  FWarn("add-in " + progID + " failed to connect and is unloaded: " + ErrorText(error));
  platform::ui::ReportUnhandledError(error);
  // Listed as connected before it connected; Outlook shows it as not connected from now on.
  try {
    // Marks the registration as not connected in the add-in list, which was filled before
    // connecting; an error here is ignored.
    FApplication->COMAddIns()->Item(progID)->SetConnect(false);
  } catch (const std::exception&) {
    // Not listed by the caller: nothing to mend.
  }
  return false;
}

void TAddinHost::StartupComplete() {
  for (const auto& addin : FAddins) {
    try {
      // Called for each add-in in load order; a failure in one is reported and does not stop the
      // others.
      addin->Loaded->StartupComplete();
    } catch (...) {
      FWarn("add-in " + addin->Loaded->Registration().ProgID +
            " failed in its start-up: " + ErrorText(std::current_exception()));
      platform::ui::ReportUnhandledError(std::current_exception());
    }
  }
}

std::vector<THostedTab> TAddinHost::RibbonTabs() const {
  std::vector<THostedTab> tabs;
  for (const auto& addin : FAddins) {
    // Only connected add-ins with a hosted UI contribute tabs, null entries are skipped, and each
    // tab is paired with its module and ProgID.
    if (addin->HostedUI == nullptr || !addin->Loaded->Connected()) continue;
    for (addinhost::TadxRibbonTab* tab : addin->Tabs) {
      if (tab == nullptr) continue;
      tabs.push_back({tab, &addin->HostedUI->HostedModule(), addin->Loaded->Registration().ProgID});
    }
  }
  return tabs;
}

void TAddinHost::Shutdown(const std::function<void()>& beforeDisconnect) {
  // With no add-ins loaded the callback still runs, so the caller's step happens in either case.
  if (FAddins.empty()) {
    if (beforeDisconnect) beforeDisconnect();
    return;
  }
  // Reports and swallows any exception, so each shutdown step still runs for every add-in.
  const auto guarded = [this](addinhost::TLoadedAddin& addin, const char* step, auto&& call) {
    try {
      call();
    } catch (...) {
      FWarn("add-in " + addin.Registration().ProgID + " failed in " + step + ": " +
            ErrorText(std::current_exception()));
      platform::ui::ReportUnhandledError(std::current_exception());
    }
  };
  for (const auto& addin : FAddins) {
    // The order is: BeginShutdown for all, the caller's callback, Disconnect for all,
    // FBeforeUnload, then unloading.
    guarded(*addin->Loaded, "BeginShutdown", [&] { addin->Loaded->BeginShutdown(); });
  }
  if (beforeDisconnect) beforeDisconnect();
  for (const auto& addin : FAddins) {
    guarded(*addin->Loaded, "OnDisconnection", [&] { addin->Loaded->Disconnect(); });
    FSay("add-in " + addin->Loaded->Registration().ProgID + " disconnected");
  }
  if (FBeforeUnload) FBeforeUnload();
  while (!FAddins.empty()) {
    // Unloads in reverse load order; the ProgID is copied before pop_back destroys the entry.
    const std::string progID = FAddins.back()->Loaded->Registration().ProgID;
    FAddins.pop_back();
    FSay("add-in " + progID + " unloaded");
  }
}

std::size_t TAddinHost::ConnectedCount() const {
  std::size_t count = 0;
  // Counts only the add-ins that report themselves connected.
  for (const auto& addin : FAddins) count += addin->Loaded->Connected() ? 1 : 0;
  return count;
}

}  // namespace kavex::outlookhost
