// Loading an add-in library found through the registry and driving its module.
#include "platform/addinhost/AddinLoader.h"

#include "platform/addinhost/ComExports.h"
#include "platform/addinhost/ComInterfaces.h"
#include "platform/addinhost/ComServer.h"
#include "platform/outlook/Application.h"
#include "platform/windows/system/Library.h"

namespace kavex::platform::addinhost {

namespace {

// Formats the code as "0x" and eight lowercase hex digits, high nibble first, so failure codes
// show their full 32-bit pattern. E_OUTOFMEMORY (0x8007000E) comes out as "0x8007000e": shift 28
// gives 8, shift 24 gives 0, and so on down to shift 0, which gives e.
std::string HexCode(HRESULT hr) {
  static const char* digits = "0123456789abcdef";
  std::string text = "0x";
  for (int shift = 28; shift >= 0; shift -= 4) {
    text += digits[(static_cast<unsigned>(hr) >> shift) & 0xFu];
  }
  return text;
}

}  // namespace

// Every failure below throws while `loaded` owns the partly built add-in. Its destructor then
// resets the object before the library, so nothing stays loaded. Disconnect returns early because
// neither connection flag is set yet.
std::unique_ptr<TLoadedAddin> TLoadedAddin::Load(const TRegisteredAddin& addin) {
  const std::string name = "The add-in " + addin.ProgID;
  // An empty class id or library is how discovery reports a programmatic id without a class, or a
  // class without InprocServer32.
  if (addin.ClassID.empty() || addin.LibraryFile.empty()) {
    throw EAddinLoadError(name + " has no registered class library.");
  }
  // The constructor is private, so std::make_unique cannot reach it.
  std::unique_ptr<TLoadedAddin> loaded(new TLoadedAddin());
  loaded->FRegistration = addin;
  try {
    // The loader's own message is kept and prefixed with the add-in's name.
    loaded->FLibrary = windows::DynamicLibraryLoader::LoadFile(addin.LibraryFile);
  } catch (const std::exception& error) {
    throw EAddinLoadError(name + " could not be loaded: " + error.what());
  }
  const auto getClassObject = loaded->FLibrary->GetProc<TDllGetClassObject>(kDllGetClassObject);
  if (getClassObject == nullptr) {
    throw EAddinLoadError(name + " has no DllGetClassObject entry point.");
  }
  TComGuid classID;
  try {
    // The registered text is parsed again into COM's layout, and any parse error becomes a load
    // error naming the text.
    classID = ComGuid(addin.ClassID);
  } catch (const std::exception&) {
    throw EAddinLoadError(name + " has a class id that is no GUID: " + addin.ClassID);
  }
  // The pack's own interface of the class object: the factory itself, whose errors reach the host.
  void* classObject = nullptr;
  // The pack's interface is asked for instead of IClassFactory. The pointer is then the module's
  // TComObjectFactory, which is not counted and needs no Release, and whose exceptions reach the
  // host.
  const HRESULT hr = getClassObject(classID, ComGuid(IID_IadxClassFactory), &classObject);
  // A success code with a null pointer counts as failure too; the message carries the code in hex.
  if (!Succeeded(hr) || classObject == nullptr) {
    throw EAddinLoadError(name + " gave no class object (" + HexCode(hr) + ").");
  }
  try {
    // CreateInstance is a plain C++ call into the library and may throw anything.
    loaded->FObject = static_cast<TComObjectFactory*>(classObject)->CreateInstance();
  } catch (const std::exception& error) {
    throw EAddinLoadError(name + " could not be created: " + error.what());
  } catch (...) {
    // Turned into the host's own error here, while the library is still loaded.
    throw EAddinLoadError(name + " could not be created: an unknown error.");
  }
  // FObject may be null if CreateInstance returned nothing, so it is checked before asking for the
  // interface.
  void* extensibility =
      loaded->FObject ? loaded->FObject->QueryInterface(IID_IDTExtensibility2) : nullptr;
  if (extensibility == nullptr) {
    throw EAddinLoadError(name + " is not an Office add-in (no IDTExtensibility2).");
  }
  // A raw pointer into FObject: it is valid only while FObject lives, which is why the destructor
  // disconnects before resetting FObject.
  loaded->FExtensibility = static_cast<IDTExtensibility2*>(extensibility);
  return loaded;
}

TLoadedAddin::~TLoadedAddin() {
  try {
    Disconnect();
  } catch (...) {
    // Left here, before the library goes: nothing the add-in raised outlives its code.
  }
  // The object's code lives in the library, so the object must go first.
  FObject.reset();
  FLibrary.reset();
}

void* TLoadedAddin::QueryInterface(std::string_view interfaceID) const {
  return FObject ? FObject->QueryInterface(interfaceID) : nullptr;
}

void TLoadedAddin::Connect(std::shared_ptr<outlook::Application> Application,
                           ext_ConnectMode ConnectMode) {
  // A throwing OnConnection leaves FHalfConnected set, so Connect is never retried; the add-in
  // only waits for its OnDisconnection.
  if (FConnected || FHalfConnected || FExtensibility == nullptr) return;
  // An add-in that fails half-way may have put handlers on the application: it is owed its
  // OnDisconnection all the same.
  FHalfConnected = true;
  FExtensibility->OnConnection(std::move(Application), ConnectMode);
  FHalfConnected = false;
  FConnected = true;
}

void TLoadedAddin::StartupComplete() {
  // A half-connected add-in gets neither start-up nor shutdown notices, only its disconnection.
  if (FConnected) FExtensibility->OnStartupComplete();
}

void TLoadedAddin::BeginShutdown() {
  if (FConnected) FExtensibility->OnBeginShutdown();
}

void TLoadedAddin::Disconnect(ext_DisconnectMode RemoveMode) {
  if (!FConnected && !FHalfConnected) return;
  // The flags are cleared before the call, so an OnDisconnection that throws is not called a
  // second time by the destructor.
  FConnected = false;
  FHalfConnected = false;
  FExtensibility->OnDisconnection(RemoveMode);
}

std::vector<std::unique_ptr<TLoadedAddin>> LoadStartupAddins(
    const std::shared_ptr<windows::IRegistryKeys>& keys,
    const std::function<void(const TRegisteredAddin&, const std::string& reason)>& onFailure) {
  std::vector<std::unique_ptr<TLoadedAddin>> loaded;
  // Only EAddinLoadError is caught per add-in; any other exception, such as one from
  // ListRegisteredAddins, ends the whole call.
  for (const TRegisteredAddin& addin : ListRegisteredAddins(keys)) {
    if (!addin.LoadsAtStartup()) continue;
    try {
      loaded.push_back(TLoadedAddin::Load(addin));
    } catch (const EAddinLoadError& error) {
      // With an empty onFailure the failing add-in is skipped without notice.
      if (onFailure) onFailure(addin, error.what());
    }
  }
  return loaded;
}

}  // namespace kavex::platform::addinhost
