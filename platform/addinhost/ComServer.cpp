// A module's COM server: class factories, live-object count, class-object look-up.
#include "platform/addinhost/ComServer.h"

#include <stdexcept>

#include "platform/windows/system/Guid.h"

namespace kavex::platform::addinhost {

namespace {

bool SameGuid(std::string_view a, std::string_view b) {
  const auto left = windows::TryStringToGUID(a);
  const auto right = windows::TryStringToGUID(b);
  return left && right && *left == *right;
}

}  // namespace

TComObject::TComObject() { ++TComServer::Instance().FObjectCount; }

TComObject::~TComObject() { --TComServer::Instance().FObjectCount; }

void* TComObject::QueryInterface(std::string_view interfaceID) {
  return SameGuid(interfaceID, IID_IUnknown) ? this : nullptr;
}

TComObjectFactory::TComObjectFactory(TComClassInfo info, TCreator creator)
    : FInfo(std::move(info)), FCreator(std::move(creator)) {
  if (!FCreator) {
    throw std::invalid_argument("A class factory needs a creator");
  }
}

std::unique_ptr<TComObject> TComObjectFactory::CreateInstance() const { return FCreator(); }

TComServer& TComServer::Instance() {
  static TComServer server;
  return server;
}

void TComServer::AddFactory(TComClassInfo info, TComObjectFactory::TCreator creator) {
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

const TComObjectFactory* TComServer::FindFactory(std::string_view classID) const {
  for (const auto& factory : FFactories) {
    if (SameGuid(factory->ClassInfo().ClassID, classID)) {
      return factory.get();
    }
  }
  return nullptr;
}

HRESULT TComServer::GetClassObject(const char* classID, const char* interfaceID, void** ppv) const {
  if (ppv == nullptr) {
    return E_POINTER;
  }
  *ppv = nullptr;
  if (classID == nullptr || interfaceID == nullptr) {
    return E_INVALIDARG;
  }
  const TComObjectFactory* factory = FindFactory(classID);
  if (factory == nullptr) {
    return CLASS_E_CLASSNOTAVAILABLE;
  }
  if (!SameGuid(interfaceID, IID_IClassFactory) && !SameGuid(interfaceID, IID_IUnknown)) {
    return E_NOINTERFACE;
  }
  *ppv = const_cast<TComObjectFactory*>(factory);
  return S_OK;
}

HRESULT TComServer::CanUnloadNow() const { return ObjectCount() == 0 ? S_OK : S_FALSE; }

}  // namespace kavex::platform::addinhost
