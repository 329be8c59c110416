// The COM add-in module base: the host's extensibility calls become the module's events.
#include "platform/addinhost/AddinModule.h"

#include <algorithm>
#include <cctype>
#include <iostream>

#include "platform/addinhost/OutlookAppEvents.h"
#include "platform/outlook/Application.h"
#include "platform/ui/CrashReporter.h"
#include "platform/windows/system/Guid.h"

namespace kavex::platform::addinhost {

namespace {

// Compares parsed values, not text, so two spellings that TryStringToGUID reads as the same GUID
// match. Text that does not parse never matches anything.
bool SameGuid(std::string_view a, std::string_view b) {
  const auto left = windows::TryStringToGUID(a);
  const auto right = windows::TryStringToGUID(b);
  return left && right && *left == *right;
}

}  // namespace

// SetErrorHandler may replace this with an empty function, in which case Dispatch reports to the
// crash reporter itself.
TadxCOMAddInModule::TadxCOMAddInModule()
    : FErrorHandler([](std::exception_ptr error) { ui::ReportUnhandledError(error); }) {}

TadxCOMAddInModule::~TadxCOMAddInModule() {
  // Pointers here are not owned: the module only disconnects the events objects still attached.
  for (TadxOutlookAppEvents* events : FAppEvents) {
    events->Disconnect();
  }
}

void* TadxCOMAddInModule::QueryInterface(std::string_view interfaceID) {
  // Only IDTExtensibility2 is answered here; every other id goes to TComObject.
  if (SameGuid(interfaceID, IID_IDTExtensibility2)) {
    return static_cast<IDTExtensibility2*>(this);
  }
  return TComObject::QueryInterface(interfaceID);
}

int TadxCOMAddInModule::HostMajorVersion() const {
  int major = 0;
  for (char c : FHostVersion) {
    // Reads only the leading digits. For "16.0.0.17928", '1' gives 1, '6' gives 16, and '.' stops
    // the loop. Text that is empty or starts with a non-digit gives 0. The 100000 limit stops
    // before another digit could overflow int.
    if (!std::isdigit(static_cast<unsigned char>(c)) || major > 100000) break;
    major = major * 10 + (c - '0');
  }
  return major;
}

void TadxCOMAddInModule::Dispatch(const std::function<void()>& handler) noexcept {
  try {
    handler();
  } catch (...) {
    // The error is captured first so it can still be reported if the handler itself throws.
    const std::exception_ptr error = std::current_exception();
    try {
      if (FErrorHandler) {
        FErrorHandler(error);
      } else {
        ui::ReportUnhandledError(error);
      }
    } catch (...) {
      // The error handler itself failed: the report is the last resort.
      ui::ReportUnhandledError(error);
    }
  }
}

void TadxCOMAddInModule::RaiseModuleEvent(const TModuleEvent& event) noexcept {
  if (event) {
    // The reference capture holds because Dispatch runs the handler before returning.
    Dispatch([&] { event(*this); });
  }
}

void TadxCOMAddInModule::OnConnection(std::shared_ptr<outlook::Application> Application,
                                      ext_ConnectMode ConnectMode) {
  if (!Application || Connected()) {
    return;  // a second connection of the same module is the host's mistake; nothing changes
  }
  // Connected() tests FApplication, so the module counts as connected from here on, before any
  // handler runs.
  FApplication = std::move(Application);
  // A failing Version() is routed to the error handler. FHostVersion stays empty and
  // HostMajorVersion gives 0, but the connection goes on.
  Dispatch([&] { FHostVersion = FApplication->Version(); });
  for (TadxOutlookAppEvents* events : FAppEvents) {
    // Each events object is connected in its own Dispatch, so one failure does not keep the rest
    // unconnected.
    Dispatch([&] { events->ConnectTo(*FApplication); });
  }
  RaiseModuleEvent(OnAddInInitialize);
  // Loaded after the host had started: its start-up is complete already.
  if (ConnectMode == ext_cm_AfterStartup) {
    RaiseModuleEvent(OnAddInStartupComplete);
  }
}

void TadxCOMAddInModule::OnStartupComplete() {
  if (Connected()) RaiseModuleEvent(OnAddInStartupComplete);
}

void TadxCOMAddInModule::OnBeginShutdown() {
  if (Connected()) RaiseModuleEvent(OnAddInBeginShutdown);
}

void TadxCOMAddInModule::OnDisconnection(ext_DisconnectMode RemoveMode) {
  if (!Connected()) {
    return;
  }
  // Finalize runs while HostApplication() and the events are still live, so its handler can still
  // use them.
  RaiseModuleEvent(OnAddInFinalize);
  for (TadxOutlookAppEvents* events : FAppEvents) {
    events->Disconnect();
  }
  FApplication.reset();
  FHostVersion.clear();
}

void TadxCOMAddInModule::Attach(TadxOutlookAppEvents* events) {
  // Nothing stops the same object being attached twice. An object attached before connection waits
  // for OnConnection to be connected.
  FAppEvents.push_back(events);
  if (FApplication) {
    Dispatch([&] { events->ConnectTo(*FApplication); });
  }
}

void TadxCOMAddInModule::Detach(TadxOutlookAppEvents* events) {
  events->Disconnect();
  // Removes every occurrence of the pointer, after disconnecting it once.
  FAppEvents.erase(std::remove(FAppEvents.begin(), FAppEvents.end(), events), FAppEvents.end());
}

}  // namespace kavex::platform::addinhost
