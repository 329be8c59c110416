// The interface Office calls on every COM add-in it loads (IDTExtensibility2).
#pragma once

#include <memory>

#include "platform/outlook/OutlookFwd.h"

namespace kavex::platform::addinhost {

inline constexpr const char* IID_IDTExtensibility2 = "{B65AD801-ABAF-11D0-BB8B-00A0C90F2744}";

enum ext_ConnectMode {
  ext_cm_AfterStartup = 0,
  ext_cm_Startup = 1,
  ext_cm_External = 2,
  ext_cm_CommandLine = 3
};
enum ext_DisconnectMode { ext_dm_HostShutdown = 0, ext_dm_UserClosed = 1 };

// The host calls these in order: OnConnection, OnStartupComplete (when the host itself has
// started), OnBeginShutdown (when the host closes), OnDisconnection. None of them throws: what an
// add-in's handler raises is reported by the add-in's side.
class IDTExtensibility2 {
 public:
  virtual ~IDTExtensibility2() = default;
  virtual void OnConnection(std::shared_ptr<outlook::Application> Application,
                            ext_ConnectMode ConnectMode) = 0;
  virtual void OnStartupComplete() = 0;
  virtual void OnBeginShutdown() = 0;
  virtual void OnDisconnection(ext_DisconnectMode RemoveMode) = 0;
};

}  // namespace kavex::platform::addinhost
