// A module's COM server: class factories, live-object count, class-object look-up.
#include "platform/addinhost/ComServer.h"

#include <new>
#include <stdexcept>

#include "platform/windows/system/Guid.h"

namespace kavex::platform::addinhost {

namespace {

// Compares the parsed GUID values rather than the text; when either string fails to parse the
// answer is false, even for two identical strings.
bool SameGuid(std::string_view a, std::string_view b) {
  const auto left = windows::TryStringToGUID(a);
  const auto right = windows::TryStringToGUID(b);
  return left && right && *left == *right;
}

// The text form's bytes are Data1 to Data3 written most significant first, then Data4.
TComGuid FromTextOrder(const windows::TGUID& guid) {
  // Each field is read most significant byte first: bytes 12 34 56 78 give Data1 0x12345678, and
  // bytes 9A BC give Data2 0x9ABC, while Data4 keeps the last eight bytes in order.
  const auto& b = guid.Bytes;
  TComGuid com;
  com.Data1 =
      (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) | (std::uint32_t{b[2]} << 8) | b[3];
  // The byte is promoted to int before the shift, so no bits are lost before the cast to 16 bits.
  com.Data2 = static_cast<std::uint16_t>((b[4] << 8) | b[5]);
  com.Data3 = static_cast<std::uint16_t>((b[6] << 8) | b[7]);
  for (int i = 0; i < 8; ++i) com.Data4[i] = b[8 + i];
  return com;
}

// The constant text is converted to the binary form on each call and then compared with the id the
// client passed.
bool IsInterface(const TComGuid& interfaceID, const char* text) {
  return interfaceID == ComGuid(text);
}

// A COM object of ours: one reference at birth, freed at the last Release; it answers
// QueryInterface for IUnknown and for the interface ids given.
template <typename Derived, typename Interface>
class TComCounted : public Interface {
 public:
  // Answers IUnknown for every derived class, plus whatever Derived::Serves accepts. A success
  // adds a reference that the caller must release.
  HRESULT QueryInterface(const TComGuid& interfaceID, void** object) override {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (!IsInterface(interfaceID, IID_IUnknown) && !Derived::Serves(interfaceID))
      return E_NOINTERFACE;
    AddRef();
    *object = static_cast<Interface*>(this);
    return S_OK;
  }
  // The count starts at 1 (FReferences), so whoever calls new owns the first reference without
  // calling AddRef.
  std::uint32_t AddRef() override { return ++FReferences; }
  std::uint32_t Release() override {
    // Only the call that brings the count to zero deletes the object, and it deletes through the
    // Derived type because the base destructor is protected.
    const std::uint32_t left = --FReferences;
    if (left == 0) delete static_cast<Derived*>(this);
    return left;
  }

 protected:
  // Protected, so the object cannot be deleted through this base; it goes away only in Release.
  ~TComCounted() = default;

 private:
  std::atomic<std::uint32_t> FReferences{1};
};

// An instance made for a COM client: its IUnknown owns the pack's object.
class TComInstance final : public TComCounted<TComInstance, IComUnknown> {
 public:
  // Owns the pack's object, so that object lives until the last COM reference is released. Its
  // TComObject constructor and destructor keep FObjectCount in step.
  explicit TComInstance(std::unique_ptr<TComObject> object) : FObject(std::move(object)) {}
  // Nothing besides IUnknown, so a client can reach only IUnknown on the instance.
  static bool Serves(const TComGuid&) { return false; }

 private:
  friend class TComCounted<TComInstance, IComUnknown>;
  ~TComInstance() = default;

  std::unique_ptr<TComObject> FObject;
};

}  // namespace

// Converts text to a TGUID in text byte order, then to the field layout used for comparisons.
TComGuid ComGuid(std::string_view text) { return FromTextOrder(windows::StringToGUID(text)); }

// The class object a COM client holds: the module stays loaded while it lives.
class TComClassObject final : public TComCounted<TComClassObject, IComClassFactory> {
 public:
  // Every live class object raises FLockCount, so CanUnloadNow answers S_FALSE while a client
  // holds one. The destructor lowers it again. FFactory refers to an entry of FFactories, which
  // lasts as long as the server.
  explicit TComClassObject(const TComObjectFactory& factory) : FFactory(factory) {
    ++TComServer::Instance().FLockCount;
  }
  static bool Serves(const TComGuid& interfaceID) {
    return IsInterface(interfaceID, IID_IClassFactory);
  }

  // An error of the creation cannot cross COM: the client gets E_FAIL (the pack's own host asks
  // for IadxClassFactory and gets the error itself).
  HRESULT CreateInstance(IComUnknown* outer, const TComGuid& interfaceID, void** object) override {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    // Aggregation is refused, and only IUnknown is handed out, matching what TComInstance serves.
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    if (!IsInterface(interfaceID, IID_IUnknown)) return E_NOINTERFACE;
    // The new instance's single reference goes to the client. A bad_alloc, whether from new or
    // from the creator, becomes E_OUTOFMEMORY; any other exception becomes E_FAIL.
    try {
      *object = static_cast<IComUnknown*>(new TComInstance(FFactory.CreateInstance()));
      return S_OK;
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    } catch (...) {
      return E_FAIL;
    }
  }
  HRESULT LockServer(std::int32_t lock) override {
    // Any nonzero value locks and zero unlocks; both change the same counter that live class
    // objects use.
    if (lock != 0) {
      ++TComServer::Instance().FLockCount;
    } else {
      --TComServer::Instance().FLockCount;
    }
    return S_OK;
  }

 private:
  friend class TComCounted<TComClassObject, IComClassFactory>;
  ~TComClassObject() { --TComServer::Instance().FLockCount; }

  const TComObjectFactory& FFactory;
};

// Every object a factory makes is counted from construction to destruction, and CanUnloadNow reads
// that count.
TComObject::TComObject() { ++TComServer::Instance().FObjectCount; }

TComObject::~TComObject() { --TComServer::Instance().FObjectCount; }

// The base answers only IUnknown, compared by value through SameGuid; derived objects override
// this to serve more ids.
void* TComObject::QueryInterface(std::string_view interfaceID) {
  return SameGuid(interfaceID, IID_IUnknown) ? this : nullptr;
}

TComObjectFactory::TComObjectFactory(TComClassInfo info, TCreator creator)
    : FInfo(std::move(info)), FCreator(std::move(creator)) {
  // An empty creator is rejected here, so CreateInstance can call FCreator without a check.
  if (!FCreator) {
    throw std::invalid_argument("A class factory needs a creator");
  }
}

std::unique_ptr<TComObject> TComObjectFactory::CreateInstance() const { return FCreator(); }

// This function-local static is built on first use, including by TComFactoryRegistration statics
// while the module loads, so the order in which static objects of different files start does not
// matter.
TComServer& TComServer::Instance() {
  static TComServer server;
  return server;
}

void TComServer::AddFactory(TComClassInfo info, TComObjectFactory::TCreator creator) {
  // Factories are held by unique_ptr, so their addresses stay fixed as the vector grows; class
  // objects and GetClassObject keep plain references and pointers to them.
  FFactories.push_back(std::make_unique<TComObjectFactory>(std::move(info), std::move(creator)));
}

std::vector<TComClassInfo> TComServer::Classes() const {
  std::vector<TComClassInfo> classes;
  classes.reserve(FFactories.size());
  for (const auto& factory : FFactories) {
    classes.push_back(factory->ClassInfo());
  }
  return classes;
}

// A linear search that parses each ClassID on every call. A ClassID that does not parse never
// matches, and when two classes share an id the first one registered wins.
const TComObjectFactory* TComServer::FindFactory(const TComGuid& classID) const {
  for (const auto& factory : FFactories) {
    const auto id = windows::TryStringToGUID(factory->ClassInfo().ClassID);
    if (id && FromTextOrder(*id) == classID) return factory.get();
  }
  return nullptr;
}

HRESULT TComServer::GetClassObject(const TComGuid& classID, const TComGuid& interfaceID,
                                   void** ppv) {
  if (ppv == nullptr) return E_POINTER;
  *ppv = nullptr;
  const TComObjectFactory* factory = FindFactory(classID);
  if (factory == nullptr) return CLASS_E_CLASSNOTAVAILABLE;
  // For IadxClassFactory the factory itself is returned. There is no reference count and no lock
  // on this path, so it does not keep the module loaded and must not be released.
  if (IsInterface(interfaceID, IID_IadxClassFactory)) {
    *ppv = const_cast<TComObjectFactory*>(factory);
    return S_OK;
  }
  if (!IsInterface(interfaceID, IID_IClassFactory) && !IsInterface(interfaceID, IID_IUnknown))
    return E_NOINTERFACE;
  // The new class object carries one reference, which belongs to the caller, and it raises
  // FLockCount until it is destroyed.
  try {
    *ppv = static_cast<IComClassFactory*>(new TComClassObject(*factory));
    return S_OK;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

HRESULT TComServer::CanUnloadNow() const {
  // Both counts must be zero: a live object keeps the module loaded, and so does a held or locked
  // class object.
  return ObjectCount() == 0 && FLockCount.load() == 0 ? S_OK : S_FALSE;
}

}  // namespace kavex::platform::addinhost
