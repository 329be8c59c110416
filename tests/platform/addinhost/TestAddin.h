// The identities of the tiny add-in libraries built for the registration and loading tests.
#pragma once

#include "platform/addinhost/ComTypes.h"

namespace kavex::platform::addinhost::test {

inline TComClassInfo TestAddinClass() {
  TComClassInfo info;
  info.ServerName = "KavexTestAddin";
  info.ServerHelp = "KavexTestAddin Library";
  info.TypeLibID = "{6B1D3C52-8E0A-4F57-9C2B-1A4E7D90F3C1}";
  info.ClassName = "Test_Addin";
  info.ClassHelp = "Test_Addin Object";
  info.ClassID = "{0D9A4E27-3B6F-4C81-A5D2-7E1F0B8C6A45}";
  info.InterfaceName = "ITest_Addin";
  info.InterfaceID = "{9F2C7B14-5D3A-4E60-B8F1-2C6D0A7E9B38}";
  info.InterfaceHelp = "Dispatch interface for Test_Addin Object";
  info.FriendlyName = "Kavex Test Add-in";
  info.Description = "Add-in used by the registration tests";
  return info;
}

// The add-in whose connect fails half-way.
inline TComClassInfo FailingAddinClass() {
  TComClassInfo info = TestAddinClass();
  info.ServerName = "KavexFailingAddin";
  info.ClassName = "Failing_Addin";
  info.ClassID = "{5C3E8A19-7B2D-4F46-9E01-3D8B6A2F7C54}";
  info.FriendlyName = "Kavex Failing Add-in";
  return info;
}

}  // namespace kavex::platform::addinhost::test
