// What a loaded add-in's module offers the host's windows: its ribbon tabs, and where its
// inspector task panes dock.
#pragma once

#include <string_view>
#include <vector>

#include "platform/addinhost/OlFormTypes.h"
#include "platform/addinhost/RibbonModel.h"

namespace kavex::platform::addinhost {

class TadxCOMAddInModule;

// The id the host passes to the module's QueryInterface to reach IadxHostedUI.
inline constexpr std::string_view kHostedUIInterfaceID = "{6F3B2C1A-0D4E-4B8F-9A7C-2E5D1F8B3C40}";

// Both sides are built from the same headers but hold separate copies of the stand-ins' code, so
// the host reaches the add-in only through virtual members.
class IadxHostedUI {
 public:
  // The module that owns the tabs; ribbon clicks run through it (TadxRibbonBar::AddRibbonTab).
  virtual TadxCOMAddInModule& HostedModule() = 0;
  // The tabs to show; they live until the module is freed. Asked after OnConnection.
  virtual std::vector<TadxRibbonTab*> RibbonTabs() = 0;
  // Where the add-in's inspector panes dock; the host sets it before OnConnection.
  virtual void SetInspectorContainer(TadxInspectorContainer Container) = 0;

 protected:
  ~IadxHostedUI() = default;
};

}  // namespace kavex::platform::addinhost
