// Writing and removing the registry keys of a COM add-in class, per user or machine-wide.
#pragma once

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/addinhost/ComTypes.h"
#include "platform/windows/registry/RegistryKeys.h"
#include "platform/windows/registry/RegistryStore.h"

namespace kavex::platform::addinhost {

class ERegistrationError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class TRegistrationScope { PerUser, AllUsers };

// The file beside the library with its name and the extension ".ini".
std::filesystem::path RegistrationIniFile(const std::filesystem::path& libraryFile);

// PerUser when that file has [CONFIG] PRIVILEGES=USER (any letter case); AllUsers otherwise,
// also when it cannot be read.
TRegistrationScope RegistrationScopeFor(const std::filesystem::path& libraryFile);

// The root of the keys of a scope: HKEY_CURRENT_USER or HKEY_LOCAL_MACHINE.
windows::RegistryRoot RootOf(TRegistrationScope scope);

inline constexpr const char* kClassesKey = "\\Software\\Classes";
// The value of the interface key holding the interface's help string.
inline constexpr const char* kInterfaceHelpValue = "HelpString";
inline constexpr const char* kOutlookAddinsKey = "\\Software\\Microsoft\\Office\\Outlook\\Addins";

// Writes the class key (InprocServer32 = libraryFile), the programmatic id, the type library and
// interface keys (with the interface's help string), and the Outlook add-in key (LoadBehavior,
// FriendlyName, Description) under the scope's root. Raises ERegistrationError for an identity that
// is not usable as key names (ids that are not GUIDs, a ProgID with "\"), and registry errors as
// they come; what was written before a failure is removed again.
void RegisterComClass(const std::shared_ptr<windows::IRegistryKeys>& keys,
                      const TComClassInfo& info, const std::filesystem::path& libraryFile,
                      TRegistrationScope scope);
// Removes those keys; keys already missing are no error.
void UnregisterComClass(const std::shared_ptr<windows::IRegistryKeys>& keys,
                        const TComClassInfo& info, TRegistrationScope scope);

// What DllRegisterServer / DllUnregisterServer of a module do for its classes: the scope follows
// the ".ini" rule; when per-user registration fails at any point, machine-wide registration runs.
// Never throws: S_OK, or SELFREG_E_CLASS when registration failed.
HRESULT RegisterServer(const std::shared_ptr<windows::IRegistryKeys>& keys,
                       const std::vector<TComClassInfo>& classes,
                       const std::filesystem::path& libraryFile);
HRESULT UnregisterServer(const std::shared_ptr<windows::IRegistryKeys>& keys,
                         const std::vector<TComClassInfo>& classes,
                         const std::filesystem::path& libraryFile);

// The same on the keys of a registry store.
inline void RegisterComClass(windows::IRegistryStore& store, const TComClassInfo& info,
                             const std::filesystem::path& libraryFile, TRegistrationScope scope) {
  RegisterComClass(windows::StoreRegistryKeys(store), info, libraryFile, scope);
}
inline void UnregisterComClass(windows::IRegistryStore& store, const TComClassInfo& info,
                               TRegistrationScope scope) {
  UnregisterComClass(windows::StoreRegistryKeys(store), info, scope);
}
inline HRESULT RegisterServer(windows::IRegistryStore& store,
                              const std::vector<TComClassInfo>& classes,
                              const std::filesystem::path& libraryFile) {
  return RegisterServer(windows::StoreRegistryKeys(store), classes, libraryFile);
}
inline HRESULT UnregisterServer(windows::IRegistryStore& store,
                                const std::vector<TComClassInfo>& classes,
                                const std::filesystem::path& libraryFile) {
  return UnregisterServer(windows::StoreRegistryKeys(store), classes, libraryFile);
}

}  // namespace kavex::platform::addinhost
