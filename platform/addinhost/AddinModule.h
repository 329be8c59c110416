// The COM add-in module base of the add-in pack: module events, host facts, error routing.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/addinhost/ComServer.h"
#include "platform/addinhost/Extensibility.h"

namespace kavex::platform::addinhost {

class TadxOutlookAppEvents;

// The Office applications an add-in supports; the stand-in hosts Outlook only.
enum TadxOfficeHostApp : unsigned { ohaOutlook = 1u << 0 };

// The pack's version text, as the module reports it.
inline constexpr const char* kAddinPackVersion = "Kavex add-in pack stand-in 1.0";

class TadxCOMAddInModule : public TComObject, public IDTExtensibility2 {
 public:
  using TModuleEvent = std::function<void(TadxCOMAddInModule& Sender)>;
  using TErrorHandler = std::function<void(std::exception_ptr Error)>;

  TadxCOMAddInModule();
  ~TadxCOMAddInModule() override;

  void* QueryInterface(std::string_view interfaceID) override;

  void OnConnection(std::shared_ptr<outlook::Application> Application,
                    ext_ConnectMode ConnectMode) override;
  void OnStartupComplete() override;
  void OnBeginShutdown() override;
  void OnDisconnection(ext_DisconnectMode RemoveMode) override;

  // Design-time settings.
  std::string AddInName;
  unsigned SupportedApps = ohaOutlook;
  bool RegisterForAllUsers = false;

  // Module events, raised on the host's thread.
  TModuleEvent OnAddInInitialize;
  TModuleEvent OnAddInStartupComplete;
  TModuleEvent OnAddInBeginShutdown;
  TModuleEvent OnAddInFinalize;

  // The host's application while connected, else nullptr.
  const std::shared_ptr<outlook::Application>& HostApplication() const { return FApplication; }
  // From the host's version text ("16.0.0.17928": 16); 0 while not connected.
  int HostMajorVersion() const;
  std::string HostVersion() const { return FHostVersion; }
  bool Connected() const { return FApplication != nullptr; }
  static std::string AddinPackVersion() { return kAddinPackVersion; }

  // Where errors escaping a handler go: by default the crash reporter. The host goes on either way.
  void SetErrorHandler(TErrorHandler handler) { FErrorHandler = std::move(handler); }
  // Runs a handler; an error escaping it goes to the error handler, never to the caller.
  void Dispatch(const std::function<void()>& handler) noexcept;

 private:
  friend class TadxOutlookAppEvents;
  void Attach(TadxOutlookAppEvents* events);
  void Detach(TadxOutlookAppEvents* events);
  void RaiseModuleEvent(const TModuleEvent& event) noexcept;

  std::shared_ptr<outlook::Application> FApplication;
  std::string FHostVersion;
  TErrorHandler FErrorHandler;
  std::vector<TadxOutlookAppEvents*> FAppEvents;
};

}  // namespace kavex::platform::addinhost
