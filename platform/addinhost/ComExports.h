// The four entry points of an in-process COM server, as a thin shim over the module's COM server.
#pragma once

#include "platform/addinhost/ComInterfaces.h"
#include "platform/addinhost/ComServer.h"
#include "platform/addinhost/ComTypes.h"

namespace kavex::platform::addinhost {

inline constexpr const char* kDllRegisterServer = "DllRegisterServer";
inline constexpr const char* kDllUnregisterServer = "DllUnregisterServer";
inline constexpr const char* kDllGetClassObject = "DllGetClassObject";
inline constexpr const char* kDllCanUnloadNow = "DllCanUnloadNow";

using TDllRegisterServer = HRESULT (*)();
using TDllUnregisterServer = HRESULT (*)();
// COM's own: REFCLSID and REFIID point at GUIDs in COM's layout.
using TDllGetClassObject = HRESULT (*)(const TComGuid& classID, const TComGuid& interfaceID,
                                       void** ppv);
using TDllCanUnloadNow = HRESULT (*)();

// Register or unregister every class of the running module's COM server for the library that
// holds addressInModule, in the default registry, following the ".ini" rule. Never throw.
HRESULT DllRegisterServerOfModule(const void* addressInModule) noexcept;
HRESULT DllUnregisterServerOfModule(const void* addressInModule) noexcept;

}  // namespace kavex::platform::addinhost

#define KAVEX_COM_EXPORT extern "C" __attribute__((visibility("default")))

// Defines DllRegisterServer, DllUnregisterServer, DllGetClassObject and DllCanUnloadNow of the
// library it is used in. Link the library with its static libraries kept private
// (-Wl,--exclude-libs,ALL) so its COM server is its own and not the host's.
#define KAVEX_DEFINE_COM_SERVER_EXPORTS()                                                         \
  namespace {                                                                                     \
  const char kavexComModuleAnchor = 0;                                                            \
  }                                                                                               \
  KAVEX_COM_EXPORT ::kavex::platform::addinhost::HRESULT DllRegisterServer() {                    \
    return ::kavex::platform::addinhost::DllRegisterServerOfModule(&kavexComModuleAnchor);        \
  }                                                                                               \
  KAVEX_COM_EXPORT ::kavex::platform::addinhost::HRESULT DllUnregisterServer() {                  \
    return ::kavex::platform::addinhost::DllUnregisterServerOfModule(&kavexComModuleAnchor);      \
  }                                                                                               \
  KAVEX_COM_EXPORT ::kavex::platform::addinhost::HRESULT DllGetClassObject(                       \
      const ::kavex::platform::addinhost::TComGuid& classID,                                      \
      const ::kavex::platform::addinhost::TComGuid& interfaceID, void** ppv) {                    \
    return ::kavex::platform::addinhost::TComServer::Instance().GetClassObject(classID,           \
                                                                               interfaceID, ppv); \
  }                                                                                               \
  KAVEX_COM_EXPORT ::kavex::platform::addinhost::HRESULT DllCanUnloadNow() {                      \
    return ::kavex::platform::addinhost::TComServer::Instance().CanUnloadNow();                   \
  }
