// What registration left in the system's registry (TRegistry's default) for a class, and taking it
// out again.
#pragma once

#include <string>

#include "platform/addinhost/ComRegistration.h"
#include "platform/addinhost/ComTypes.h"
#include "platform/windows/registry/Registry.h"
#include "platform/windows/registry/RegistryKeys.h"

namespace kavex::platform::addinhost::test {

// The class's InprocServer32 under root's classes, or "<none>".
inline std::string InprocServer(windows::RegistryRoot root, const TComClassInfo& info) {
  windows::TRegistry reg;
  reg.SetRootKey(root);
  if (!reg.OpenKeyReadOnly("\\Software\\Classes\\CLSID\\" + info.ClassID + "\\InprocServer32"))
    return "<none>";
  return reg.ReadString("");
}

// Whether Outlook's add-in key of the class is under root.
inline bool AddinKeyExists(windows::RegistryRoot root, const TComClassInfo& info) {
  windows::TRegistry reg;
  reg.SetRootKey(root);
  return reg.KeyExists(std::string(kOutlookAddinsKey) + "\\" + info.ProgID());
}

// Removes the class's keys in both scopes: what an earlier run that failed half-way may have left.
inline void ForgetRegistration(const TComClassInfo& info) {
  for (const TRegistrationScope scope : {TRegistrationScope::PerUser, TRegistrationScope::AllUsers})
    UnregisterComClass(windows::DefaultRegistryKeys(), info, scope);
}

}  // namespace kavex::platform::addinhost::test
