// A module's COM server: the class factories it registers at load, its live objects, and the
// class-object and unload answers its entry points give.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/addinhost/ComInterfaces.h"
#include "platform/addinhost/ComTypes.h"

namespace kavex::platform::addinhost {

// Every object a class factory makes; while one lives, the module cannot be unloaded.
class TComObject {
 public:
  TComObject();
  virtual ~TComObject();
  TComObject(const TComObject&) = delete;
  TComObject& operator=(const TComObject&) = delete;

  // The object as the interface of that id, or nullptr when it has none (QueryInterface).
  virtual void* QueryInterface(std::string_view interfaceID);
};

// The class object of one COM class: its identity and how to make an instance.
class TComObjectFactory {
 public:
  using TCreator = std::function<std::unique_ptr<TComObject>()>;

  TComObjectFactory(TComClassInfo info, TCreator creator);
  virtual ~TComObjectFactory() = default;

  const TComClassInfo& ClassInfo() const { return FInfo; }
  // Raises what the creator raises.
  virtual std::unique_ptr<TComObject> CreateInstance() const;

 private:
  TComClassInfo FInfo;
  TCreator FCreator;
};

// One per module (a library built with its static libraries kept private holds its own).
class TComServer {
 public:
  static TComServer& Instance();

  TComServer(const TComServer&) = delete;
  TComServer& operator=(const TComServer&) = delete;

  void AddFactory(TComClassInfo info, TComObjectFactory::TCreator creator);
  std::vector<TComClassInfo> Classes() const;
  // The factory of the class id, or nullptr.
  const TComObjectFactory* FindFactory(const TComGuid& classID) const;
  int ObjectCount() const { return FObjectCount.load(); }

  // DllGetClassObject. For IClassFactory or IUnknown a new class object Windows' COM can use (its
  // reference is the caller's to release); for IadxClassFactory the module's factory itself.
  // E_POINTER without ppv, CLASS_E_CLASSNOTAVAILABLE for a class this module does not serve,
  // E_NOINTERFACE for another interface id.
  HRESULT GetClassObject(const TComGuid& classID, const TComGuid& interfaceID, void** ppv);
  // DllCanUnloadNow: S_OK when no object of the module lives and no class object is held or
  // locked, else S_FALSE.
  HRESULT CanUnloadNow() const;

 private:
  friend class TComObject;
  friend class TComClassObject;
  TComServer() = default;

  std::vector<std::unique_ptr<TComObjectFactory>> FFactories;
  std::atomic<int> FObjectCount{0};
  std::atomic<int> FLockCount{0};  // class objects held by COM clients, and LockServer
};

// Registers a factory while the module loads: a static object of the module's own code.
struct TComFactoryRegistration {
  TComFactoryRegistration(TComClassInfo info, TComObjectFactory::TCreator creator) {
    TComServer::Instance().AddFactory(std::move(info), std::move(creator));
  }
};

}  // namespace kavex::platform::addinhost
