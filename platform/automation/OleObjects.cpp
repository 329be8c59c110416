// Creating automation objects from in-process server libraries named by the registry.
#include "platform/automation/OleObjects.h"

#include <optional>

#include "platform/windows/registry/Registry.h"
#include "platform/windows/system/Library.h"

namespace kavex::platform::automation {

namespace {

using windows::RegistryRoot;
using windows::TRegistry;

// Names become registry key paths: refuse what would step into another key.
void CheckKeyName(std::string_view what, std::string_view name) {
  // A backslash would step into a subkey, and a NUL character would cut the key name short.
  if (name.empty() || name.find('\\') != std::string_view::npos ||
      name.find('\0') != std::string_view::npos)
    throw EOleError("Invalid class string (" + std::string(what) + ")");
}

std::optional<std::string> ReadDefault(RegistryRoot root, const std::string& key) {
  TRegistry registry;
  registry.SetRootKey(root);
  // A missing key and an empty default value both come back as nullopt.
  if (!registry.OpenKeyReadOnly(key)) return std::nullopt;
  // The empty value name reads the key's default value.
  std::string value = registry.ReadString("");
  if (value.empty()) return std::nullopt;
  return value;
}

std::optional<std::string> ReadClassesDefault(const std::string& key) {
  // The per-user classes come first; the machine-wide key is read only when the user has no
  // non-empty value.
  for (RegistryRoot root : {RegistryRoot::CurrentUser, RegistryRoot::LocalMachine})
    if (auto value = ReadDefault(root, "Software\\Classes\\" + key)) return value;
  return std::nullopt;
}

struct LoadedObject {
  std::unique_ptr<windows::ILibrary> Library;
  std::unique_ptr<IDispatch> Object;
  ~LoadedObject() { Object.reset(); }  // the object's code lives in the library
};

}  // namespace

std::shared_ptr<IDispatch> RegistryOleObjectFactory::CreateOleObject(std::string_view progId) {
  CheckKeyName("programmatic id", progId);
  const auto classId = ReadClassesDefault(std::string(progId) + "\\CLSID");
  if (!classId) throw EOleError("Invalid class string");
  CheckKeyName("class id", *classId);
  const auto file = ReadClassesDefault("CLSID\\" + *classId + "\\InprocServer32");
  if (!file) throw EOleError("Class not registered");

  // The object and its library share one heap block, so the returned pointer keeps the library
  // loaded.
  auto loaded = std::make_shared<LoadedObject>();
  try {
    loaded->Library = windows::DynamicLibraryLoader::LoadFile(*file);
  } catch (const windows::LibraryLoadError& error) {
    throw EOleError(std::string("Cannot load the server of the class: ") + error.what());
  }
  // A library without the export is reported just like a class with no registration.
  const auto create = loaded->Library->GetProc<CreateObjectFunction>(CreateObjectExport);
  if (create == nullptr) throw EOleError("Class not registered");
  // The class id is passed so one library can serve several classes; nullptr means this one is not
  // among them.
  loaded->Object.reset(static_cast<IDispatch*>(create(classId->c_str())));
  if (!loaded->Object) throw EOleError("ClassFactory cannot supply requested class");
  // The aliasing constructor points at the object but owns the LoadedObject, so the library is
  // unloaded only after the last copy goes.
  return std::shared_ptr<IDispatch>(loaded, loaded->Object.get());
}

void RegisterInprocServer(RegistryRoot root, std::string_view progId, std::string_view classId,
                          const std::filesystem::path& library) {
  CheckKeyName("programmatic id", progId);
  CheckKeyName("class id", classId);
  TRegistry registry;
  registry.SetRootKey(root);
  // The second argument creates each key as needed. The three keys link ProgID to CLSID, CLSID to
  // library, and CLSID back to ProgID.
  registry.OpenKey("Software\\Classes\\" + std::string(progId) + "\\CLSID", true);
  registry.WriteString("", classId);
  registry.CloseKey();
  registry.OpenKey("Software\\Classes\\CLSID\\" + std::string(classId) + "\\InprocServer32", true);
  registry.WriteString("", library.string());
  registry.CloseKey();
  registry.OpenKey("Software\\Classes\\CLSID\\" + std::string(classId) + "\\ProgID", true);
  registry.WriteString("", progId);
}

void UnregisterInprocServer(RegistryRoot root, std::string_view progId, std::string_view classId) {
  CheckKeyName("programmatic id", progId);
  CheckKeyName("class id", classId);
  TRegistry registry;
  registry.SetRootKey(root);
  // Both whole key trees are removed, including the InprocServer32 and ProgID subkeys.
  registry.DeleteKey("Software\\Classes\\CLSID\\" + std::string(classId));
  registry.DeleteKey("Software\\Classes\\" + std::string(progId));
}

}  // namespace kavex::platform::automation
