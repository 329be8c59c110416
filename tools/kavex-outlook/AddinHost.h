// The host's side of the registered add-ins: loading, connecting, events and orderly shutdown.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/outlook/OutlookFwd.h"

class QWidget;

namespace kavex::platform::windows {
class IRegistryKeys;
class IRegistryStore;
}  // namespace kavex::platform::windows

namespace kavex::platform::addinhost {
class TLoadedAddin;
class TadxCOMAddInModule;
class TadxRibbonTab;
}  // namespace kavex::platform::addinhost

namespace kavex::outlookhost {

// A ribbon tab an add-in shows, with the module its clicks run through.
struct THostedTab {
  platform::addinhost::TadxRibbonTab* Tab;
  platform::addinhost::TadxCOMAddInModule* Module;
  std::string ProgID;
};

// Loads the add-ins Outlook would load at start-up, as Outlook finds them: through the add-in keys
// and class keys of the registry. Everything runs on the host's one thread. No widget toolkit: the
// console host (Windows too) and the windowed one share it.
class TAddinHost {
 public:
  using TReport = std::function<void(const std::string&)>;
  // Where an inspector's task panes dock: the widget of the inspector's window, or nullptr.
  using TContainer = std::function<QWidget*(platform::outlook::Inspector&)>;

  // say reports what happened; warn reports what went wrong (an add-in skipped, a failing call).
  TAddinHost(std::shared_ptr<platform::outlook::Application> application,
             std::shared_ptr<platform::windows::IRegistryKeys> registry, TReport say, TReport warn);
  // On a registry store of the stand-in's, which must outlive the host.
  TAddinHost(std::shared_ptr<platform::outlook::Application> application,
             platform::windows::IRegistryStore& registry, TReport say, TReport warn);
  ~TAddinHost();
  TAddinHost(const TAddinHost&) = delete;
  TAddinHost& operator=(const TAddinHost&) = delete;

  // Loads each add-in registered to load at start-up, lists every registered add-in in the
  // application's COMAddIns, gives each loaded add-in the inspector container and connects it.
  // An add-in that fails to load or connect is reported and skipped. listAddIn is told each
  // registered add-in (ProgID, Description, connected) before the first connects.
  void Start(TContainer container,
             const std::function<void(const std::string&, const std::string&, bool)>& listAddIn);
  // The host has finished starting: each connected add-in's OnStartupComplete.
  void StartupComplete();
  // The ribbon tabs of the connected add-ins, in load order.
  std::vector<THostedTab> RibbonTabs() const;
  // BeginShutdown to every add-in, then beforeDisconnect (the host takes the add-ins' tabs off
  // its windows), then Disconnect to every add-in, then unloads them, last loaded first.
  void Shutdown(const std::function<void()>& beforeDisconnect);

  std::size_t ConnectedCount() const;

  // Runs after the add-ins disconnected and before their code is unloaded: what the host's toolkit
  // still holds of theirs (widgets let go of later) goes then.
  void SetBeforeUnload(std::function<void()> beforeUnload) {
    FBeforeUnload = std::move(beforeUnload);
  }

 private:
  struct TAddin;

  // Connects one loaded add-in; false (reported) when it failed. Its error is released here, before
  // the caller unloads it: the error object's code lives in the add-in.
  bool Connect(TAddin& addin, const std::string& progID, const TContainer& container);

  std::shared_ptr<platform::outlook::Application> FApplication;
  std::shared_ptr<platform::windows::IRegistryKeys> FRegistry;
  TReport FSay;
  TReport FWarn;
  std::function<void()> FBeforeUnload;
  std::vector<std::unique_ptr<TAddin>> FAddins;
};

}  // namespace kavex::outlookhost
