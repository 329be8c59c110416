// The host's side of an add-in: load its library through its class key, create its module and
// drive it through the extensibility interface, then free and unload it.
#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/addinhost/AddinDiscovery.h"
#include "platform/addinhost/Extensibility.h"

namespace kavex::platform::windows {
class ILibrary;
}

namespace kavex::platform::addinhost {

class TComObject;

// An add-in that could not be loaded: names the add-in and the reason.
class EAddinLoadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TLoadedAddin {
 public:
  // Loads the registered library, asks its class object for an instance of the class and the
  // instance for IDTExtensibility2. Raises EAddinLoadError when any step fails; nothing stays
  // loaded then.
  static std::unique_ptr<TLoadedAddin> Load(const TRegisteredAddin& addin);
  // Disconnects the add-in if still connected (or half-connected), frees its module and unloads
  // the library. What the disconnection raises is dropped before the library goes.
  ~TLoadedAddin();
  TLoadedAddin(const TLoadedAddin&) = delete;
  TLoadedAddin& operator=(const TLoadedAddin&) = delete;

  const TRegisteredAddin& Registration() const { return FRegistration; }
  bool Connected() const { return FConnected; }
  // The add-in's module as the interface of that id (its QueryInterface), or nullptr.
  void* QueryInterface(std::string_view interfaceID) const;

  // Raises what the add-in's OnConnection raises; the add-in is then not connected, but it is
  // still disconnected (by Disconnect or at the latest when freed), as it may have put handlers
  // on the application. A caller holding the error lets go of it before freeing the add-in.
  void Connect(std::shared_ptr<outlook::Application> Application, ext_ConnectMode ConnectMode);
  void StartupComplete();
  void BeginShutdown();
  void Disconnect(ext_DisconnectMode RemoveMode = ext_dm_HostShutdown);

 private:
  TLoadedAddin() = default;

  TRegisteredAddin FRegistration;
  std::unique_ptr<windows::ILibrary> FLibrary;
  std::unique_ptr<TComObject> FObject;  // freed before the library
  IDTExtensibility2* FExtensibility = nullptr;
  bool FConnected = false;
  bool FHalfConnected = false;  // OnConnection was called and did not return
};

// Loads every registered add-in that Outlook loads at start-up (LoadBehavior with bit 2), in the
// order of discovery. An add-in that fails to load is passed to onFailure and skipped.
// The registry is the system's (DefaultRegistryKeys()) or a store's keys.
std::vector<std::unique_ptr<TLoadedAddin>> LoadStartupAddins(
    const std::shared_ptr<windows::IRegistryKeys>& keys,
    const std::function<void(const TRegisteredAddin&, const std::string& reason)>& onFailure);
inline std::vector<std::unique_ptr<TLoadedAddin>> LoadStartupAddins(
    windows::IRegistryStore& store,
    const std::function<void(const TRegisteredAddin&, const std::string& reason)>& onFailure) {
  return LoadStartupAddins(windows::StoreRegistryKeys(store), onFailure);
}

}  // namespace kavex::platform::addinhost
