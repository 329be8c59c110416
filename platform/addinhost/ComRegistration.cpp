// The registry keys Windows keeps for an in-process COM add-in, written into the registry stand-in.
#include "platform/addinhost/ComRegistration.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <iostream>

#include "platform/windows/ini/IniFile.h"
#include "platform/windows/registry/Registry.h"
#include "platform/windows/system/Guid.h"

namespace kavex::platform::addinhost {

namespace {

using windows::TRegistry;

// The OLE automation marshaller, used for dispatch interfaces described by a type library.
constexpr const char* kAutomationProxyStub = "{00020424-0000-0000-C000-000000000046}";

std::string Upper(std::string text) {
  // Converting through unsigned char keeps std::toupper defined for bytes above 0x7F.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

std::string RegistryGuid(const std::string& text, const char* what) {
  const auto guid = windows::TryStringToGUID(text);
  if (!guid) {
    throw ERegistrationError(std::string("The ") + what + " \"" + text + "\" is not a GUID");
  }
  // Parsing and printing again gives one spelling for each GUID, so register and unregister build
  // identical key names whatever the caller's formatting.
  return windows::GUIDToString(*guid);
}

// A name used as one key name: not empty, no key separator, no control characters.
void CheckKeyName(const std::string& text, const char* what) {
  const bool bad = text.empty() || std::any_of(text.begin(), text.end(), [](unsigned char c) {
                     // A backslash would split the name into nested keys; control characters and
                     // DEL are refused as well.
                     return c == '\\' || c < 0x20 || c == 0x7F;
                   });
  if (bad) {
    throw ERegistrationError(std::string("The ") + what + " \"" + text +
                             "\" cannot be a registry key name");
  }
}

struct TKeyNames {
  std::string ClassID, TypeLibID, InterfaceID, ProgID, Version;
};

// Every name is checked before anything is written, so invalid class info fails with no registry
// change.
TKeyNames CheckedNames(const TComClassInfo& info) {
  TKeyNames names;
  names.ClassID = RegistryGuid(info.ClassID, "class id");
  names.TypeLibID = RegistryGuid(info.TypeLibID, "type library id");
  names.InterfaceID = RegistryGuid(info.InterfaceID, "interface id");
  CheckKeyName(info.ServerName, "server name");
  CheckKeyName(info.ClassName, "class name");
  names.ProgID = info.ProgID();
  CheckKeyName(names.ProgID, "programmatic id");
  CheckKeyName(info.TypeLibVersion, "type library version");
  names.Version = info.TypeLibVersion;
  return names;
}

// Opens (creating) the key and writes its default value.
void WriteKey(TRegistry& reg, const std::string& key, const std::string& defaultValue) {
  // Creates the key if needed and leaves it open: later WriteString calls without a key go to this
  // key.
  if (!reg.OpenKey(key, true)) {
    throw ERegistrationError("Cannot create the registry key " + key);
  }
  reg.WriteString("", defaultValue);
}

void DeleteKeyIfThere(TRegistry& reg, const std::string& key) {
  // Only existing keys are deleted, so unregistering a class that was never, or only partly,
  // registered goes through.
  if (reg.KeyExists(key)) {
    reg.DeleteKey(key);
  }
}

std::string LibraryText(const std::filesystem::path& libraryFile) {
  // Stored absolute and normalised, so the path does not depend on the working directory:
  // "lib/../addin.so" run from /opt becomes "/opt/addin.so".
  return std::filesystem::absolute(libraryFile).lexically_normal().string();
}

}  // namespace

std::filesystem::path RegistrationIniFile(const std::filesystem::path& libraryFile) {
  std::filesystem::path ini = libraryFile;
  // "/opt/addin.so" gives "/opt/addin.ini"; a name without an extension gets ".ini" appended.
  ini.replace_extension(".ini");
  return ini;
}

TRegistrationScope RegistrationScopeFor(const std::filesystem::path& libraryFile) {
  try {
    const std::filesystem::path file = RegistrationIniFile(libraryFile);
    std::error_code error;
    // The error_code overload makes a file that cannot be checked count as missing instead of
    // throwing.
    if (!std::filesystem::is_regular_file(file, error)) {
      return TRegistrationScope::AllUsers;
    }
    const windows::TIniFile ini(file);
    // Per-user registration needs a CONFIG section whose PRIVILEGES value reads USER in any letter
    // case. Any other value, a missing key or a missing file keeps AllUsers.
    if (ini.SectionExists("CONFIG") &&
        Upper(ini.ReadString("CONFIG", "PRIVILEGES", "")) == "USER") {
      return TRegistrationScope::PerUser;
    }
  } catch (const std::exception&) {
    // An unreadable file leaves the standard, machine-wide registration.
  }
  return TRegistrationScope::AllUsers;
}

windows::RegistryRoot RootOf(TRegistrationScope scope) {
  return scope == TRegistrationScope::PerUser ? windows::RegistryRoot::CurrentUser
                                              : windows::RegistryRoot::LocalMachine;
}

void RegisterComClass(const std::shared_ptr<windows::IRegistryKeys>& keys,
                      const TComClassInfo& info, const std::filesystem::path& libraryFile,
                      TRegistrationScope scope) {
  // Checked before the library path, so invalid names are reported first.
  const TKeyNames names = CheckedNames(info);
  if (libraryFile.empty()) {
    throw ERegistrationError("The library file of the class is not known");
  }
  const std::string library = LibraryText(libraryFile);
  const std::string classes = kClassesKey;
  TRegistry reg(keys);
  reg.SetRootKey(RootOf(scope));
  try {
    const std::string classKey = classes + "\\CLSID\\" + names.ClassID;
    WriteKey(reg, classKey, info.ClassHelp);
    WriteKey(reg, classKey + "\\InprocServer32", library);
    // Goes to the InprocServer32 key, the one WriteKey left open.
    reg.WriteString("ThreadingModel", "Apartment");
    WriteKey(reg, classKey + "\\ProgID", names.ProgID);
    WriteKey(reg, classKey + "\\TypeLib", names.TypeLibID);
    WriteKey(reg, classKey + "\\Version", names.Version);
    // Programmable is only created; it gets no default value.
    if (!reg.OpenKey(classKey + "\\Programmable", true)) {
      throw ERegistrationError("Cannot create the registry key " + classKey + "\\Programmable");
    }

    const std::string progKey = classes + "\\" + names.ProgID;
    WriteKey(reg, progKey, info.ClassHelp);
    WriteKey(reg, progKey + "\\CLSID", names.ClassID);

    const std::string libKey = classes + "\\TypeLib\\" + names.TypeLibID + "\\" + names.Version;
    WriteKey(reg, libKey, info.ServerHelp);
    WriteKey(reg, libKey + "\\0\\win64", library);
    WriteKey(reg, libKey + "\\FLAGS", "0");
    WriteKey(reg, libKey + "\\HELPDIR", std::filesystem::path(library).parent_path().string());

    const std::string interfaceKey = classes + "\\Interface\\" + names.InterfaceID;
    WriteKey(reg, interfaceKey, info.InterfaceName);
    // The type library's help string of the interface, kept beside its name.
    reg.WriteString(kInterfaceHelpValue, info.InterfaceHelp);
    WriteKey(reg, interfaceKey + "\\ProxyStubClsid32", kAutomationProxyStub);
    WriteKey(reg, interfaceKey + "\\TypeLib", names.TypeLibID);
    // This Version value goes to the interface's TypeLib subkey, opened by the line before.
    reg.WriteString("Version", names.Version);

    const std::string addinKey = std::string(kOutlookAddinsKey) + "\\" + names.ProgID;
    if (!reg.OpenKey(addinKey, true)) {
      throw ERegistrationError("Cannot create the registry key " + addinKey);
    }
    // These three values of the add-in key are what discovery reads back as LoadBehavior,
    // FriendlyName and Description.
    reg.WriteInteger("LoadBehavior", info.LoadBehavior);
    reg.WriteString("FriendlyName", info.FriendlyName);
    reg.WriteString("Description", info.Description);
    reg.CloseKey();
  } catch (...) {
    try {
      // Rollback removes every key UnregisterComClass names for this scope. Its own failure is
      // dropped so that `throw;` rethrows the original error.
      UnregisterComClass(keys, info, scope);
    } catch (const std::exception&) {
      // The first error is the one to report.
    }
    throw;
  }
}

void UnregisterComClass(const std::shared_ptr<windows::IRegistryKeys>& keys,
                        const TComClassInfo& info, TRegistrationScope scope) {
  const TKeyNames names = CheckedNames(info);
  const std::string classes = kClassesKey;
  TRegistry reg(keys);
  reg.SetRootKey(RootOf(scope));
  // Whole trees are deleted: the type library key goes with all of its versions, not only this
  // class's.
  DeleteKeyIfThere(reg, std::string(kOutlookAddinsKey) + "\\" + names.ProgID);
  DeleteKeyIfThere(reg, classes + "\\CLSID\\" + names.ClassID);
  DeleteKeyIfThere(reg, classes + "\\" + names.ProgID);
  DeleteKeyIfThere(reg, classes + "\\TypeLib\\" + names.TypeLibID);
  DeleteKeyIfThere(reg, classes + "\\Interface\\" + names.InterfaceID);
}

namespace {

template <typename Action>
bool RunForAll(const char* entryName, const std::vector<TComClassInfo>& classes,
               TRegistrationScope scope, Action action) {
  try {
    // Stops at the first failing class, and classes handled before it stay done. The error goes to
    // stderr and the result is false.
    for (const TComClassInfo& info : classes) {
      action(info, scope);
    }
    return true;
  } catch (const std::exception& error) {
    std::cerr << entryName << ": " << error.what() << '\n';
  } catch (...) {
    std::cerr << entryName << ": unknown error\n";
  }
  return false;
}

template <typename Action>
HRESULT RunWithIniRule(const char* entryName, const std::vector<TComClassInfo>& classes,
                       const std::filesystem::path& libraryFile, Action action) {
  // When the ".ini" asks for per-user and any class fails there, every class is run again
  // machine-wide. An add-in whose user keys fail can still end up registered for all users.
  if (RegistrationScopeFor(libraryFile) == TRegistrationScope::PerUser &&
      RunForAll(entryName, classes, TRegistrationScope::PerUser, action)) {
    return S_OK;
  }
  // Without a per-user request this machine-wide run is the only one; SELFREG_E_CLASS means it
  // failed too.
  return RunForAll(entryName, classes, TRegistrationScope::AllUsers, action) ? S_OK
                                                                             : SELFREG_E_CLASS;
}

}  // namespace

HRESULT RegisterServer(const std::shared_ptr<windows::IRegistryKeys>& keys,
                       const std::vector<TComClassInfo>& classes,
                       const std::filesystem::path& libraryFile) {
  return RunWithIniRule("DllRegisterServer", classes, libraryFile,
                        [&](const TComClassInfo& info, TRegistrationScope scope) {
                          // Each class gets the same library path; the scope is chosen per run by
                          // RunWithIniRule.
                          RegisterComClass(keys, info, libraryFile, scope);
                        });
}

HRESULT UnregisterServer(const std::shared_ptr<windows::IRegistryKeys>& keys,
                         const std::vector<TComClassInfo>& classes,
                         const std::filesystem::path& libraryFile) {
  return RunWithIniRule("DllUnregisterServer", classes, libraryFile,
                        [&](const TComClassInfo& info, TRegistrationScope scope) {
                          // The library path only picks the scope here, since removal needs the
                          // class names alone.
                          UnregisterComClass(keys, info, scope);
                        });
}

}  // namespace kavex::platform::addinhost
