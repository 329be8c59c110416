// The registration entry points of a module: its own file, the system's registry (the stand-in's
// default store on Linux), the ".ini" rule.
#include "platform/addinhost/ComExports.h"

#include <exception>
#include <iostream>

#include "platform/addinhost/ComRegistration.h"
#include "platform/windows/registry/RegistryKeys.h"
#include "platform/windows/system/ModuleFile.h"

namespace kavex::platform::addinhost {

namespace {

template <typename Run>
HRESULT Guarded(const char* entryName, Run run) noexcept {
  try {
    return run();
  } catch (const std::exception& error) {
    std::cerr << entryName << ": " << error.what() << '\n';
  } catch (...) {
    std::cerr << entryName << ": unknown error\n";
  }
  return SELFREG_E_CLASS;
}

}  // namespace

HRESULT DllRegisterServerOfModule(const void* addressInModule) noexcept {
  return Guarded(kDllRegisterServer, [&] {
    return RegisterServer(windows::DefaultRegistryKeys(), TComServer::Instance().Classes(),
                          windows::ModuleFileName(addressInModule));
  });
}

HRESULT DllUnregisterServerOfModule(const void* addressInModule) noexcept {
  return Guarded(kDllUnregisterServer, [&] {
    return UnregisterServer(windows::DefaultRegistryKeys(), TComServer::Instance().Classes(),
                            windows::ModuleFileName(addressInModule));
  });
}

}  // namespace kavex::platform::addinhost
