// The add-in's COM identity: type library, class, dispatch interface and programmatic id.
#pragma once

#include "platform/addinhost/ComTypes.h"

namespace kavex {

inline constexpr const char* kAddInName = "Kavex_Plenwise";

inline platform::addinhost::TComClassInfo KavexPlenwiseOutlookAddinClass() {
  platform::addinhost::TComClassInfo info;
  info.ServerName = "KavexPlenwiseOutlookAddin";
  info.ServerHelp = "KavexPlenwiseOutlookAddin Library";
  info.TypeLibID = "{2E0C5A87-BE4C-4BAD-AC93-400703B486CF}";
  info.ClassName = "Kavex_Plenwise";
  info.ClassHelp = "Kavex_Plenwise Object";
  info.ClassID = "{C10B5100-C0F1-4448-93EE-808C7076F2FC}";
  info.InterfaceName = "IKavex_Plenwise";
  info.InterfaceID = "{4892D563-5460-4D70-A873-66E6BD8285FE}";
  info.InterfaceHelp = "Dispatch interface for Kavex_Plenwise Object";
  // Outlook lists the add-in by the module's name.
  info.FriendlyName = kAddInName;
  info.Description = kAddInName;
  info.LoadBehavior = 3;
  return info;
}

}  // namespace kavex
