// Reads Outlook's add-in keys and resolves each add-in's library through its class keys.
#include "platform/addinhost/AddinDiscovery.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "platform/addinhost/ComRegistration.h"
#include "platform/windows/registry/Registry.h"
#include "platform/windows/system/Guid.h"

namespace kavex::platform::addinhost {

namespace {

using windows::RegistryRoot;
using windows::TRegDataType;
using windows::TRegistry;

// Order matters: the current user's hive is read first, so its add-ins and class values win over
// the machine's.
constexpr RegistryRoot kHives[] = {RegistryRoot::CurrentUser, RegistryRoot::LocalMachine};

// Compares byte by byte after toupper, so names of different lengths are never equal; only
// single-byte case is folded.
bool SameText(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) ==
                  std::toupper(static_cast<unsigned char>(y));
         });
}

// Gives nullopt for a missing value or a non-string type, so a FriendlyName stored as a number
// ends up as "".
std::optional<std::string> StringValue(TRegistry& reg, const std::string& name) {
  if (!reg.ValueExists(name)) {
    return std::nullopt;
  }
  const TRegDataType type = reg.GetDataType(name);
  if (type != TRegDataType::rdString && type != TRegDataType::rdExpandString) {
    return std::nullopt;
  }
  return reg.ReadString(name);
}

// A string value of a key under Software\Classes, the user's before the machine's.
std::optional<std::string> ClassesValue(const std::shared_ptr<windows::IRegistryKeys>& keys,
                                        const std::string& key) {
  // Each hive gets a fresh TRegistry. A key that exists but has no string default value falls
  // through to the machine hive.
  for (RegistryRoot hive : kHives) {
    TRegistry reg(keys);
    reg.SetRootKey(hive);
    if (reg.OpenKeyReadOnly(std::string(kClassesKey) + "\\" + key)) {
      if (auto value = StringValue(reg, "")) {
        return value;
      }
    }
  }
  return std::nullopt;
}

void ResolveClass(const std::shared_ptr<windows::IRegistryKeys>& keys, TRegisteredAddin& addin) {
  // The default value of ProgID\CLSID is expected to hold the class GUID text.
  const auto classID = ClassesValue(keys, addin.ProgID + "\\CLSID");
  const auto guid = classID ? windows::TryStringToGUID(*classID) : std::nullopt;
  if (!guid) {
    return;  // not a GUID: never used as a key path
  }
  // The stored ClassID is the GUIDToString spelling of the parsed GUID, not the registry's raw
  // text, so the InprocServer32 path uses that normalized form.
  addin.ClassID = windows::GUIDToString(*guid);
  if (auto library = ClassesValue(keys, "CLSID\\" + addin.ClassID + "\\InprocServer32")) {
    addin.LibraryFile = *library;
  }
}

}  // namespace

std::vector<TRegisteredAddin> ListRegisteredAddins(
    const std::shared_ptr<windows::IRegistryKeys>& keys) {
  std::vector<TRegisteredAddin> addins;
  // A ProgID found under both hives is listed once, with Hive set to CurrentUser, because that
  // hive is scanned first.
  for (RegistryRoot hive : kHives) {
    TRegistry reg(keys);
    reg.SetRootKey(hive);
    if (!reg.OpenKeyReadOnly(kOutlookAddinsKey)) {
      continue;
    }
    for (const std::string& progID : reg.GetKeyNames()) {
      // This is a linear scan with a case-insensitive match, so "MyAddin" and "MYADDIN" in the two
      // hives count as one.
      const bool listed = std::any_of(addins.begin(), addins.end(), [&](const auto& known) {
        return SameText(known.ProgID, progID);
      });
      if (listed) {
        continue;
      }
      // Each add-in key is opened in its own TRegistry, leaving reg on the add-ins key.
      TRegistry key(keys);
      key.SetRootKey(hive);
      if (!key.OpenKeyReadOnly(std::string(kOutlookAddinsKey) + "\\" + progID)) {
        continue;
      }
      TRegisteredAddin addin;
      addin.ProgID = progID;
      addin.Hive = hive;
      // LoadBehavior is read only when it is stored as an integer; otherwise the field keeps
      // TRegisteredAddin's default.
      if (key.ValueExists("LoadBehavior") &&
          key.GetDataType("LoadBehavior") == TRegDataType::rdInteger) {
        addin.LoadBehavior = key.ReadInteger("LoadBehavior");
      }
      addin.FriendlyName = StringValue(key, "FriendlyName").value_or("");
      addin.Description = StringValue(key, "Description").value_or("");
      // If the class cannot be resolved, ClassID and LibraryFile stay at their defaults, but the
      // add-in is still listed.
      ResolveClass(keys, addin);
      addins.push_back(std::move(addin));
    }
  }
  return addins;
}

}  // namespace kavex::platform::addinhost
