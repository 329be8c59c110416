// COM result codes and the identity of one COM class of an in-process server, as the add-in pack
// uses them.
#pragma once

#include <cstdint>
#include <string>

namespace kavex::platform::addinhost {

using HRESULT = std::int32_t;

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
inline constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
inline constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
inline constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
inline constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = static_cast<HRESULT>(0x80040111u);
inline constexpr HRESULT SELFREG_E_CLASS = static_cast<HRESULT>(0x80040201u);

inline bool Succeeded(HRESULT hr) { return hr >= 0; }

// The interface ids a class object answers to.
inline constexpr const char* IID_IUnknown = "{00000000-0000-0000-C000-000000000046}";
inline constexpr const char* IID_IClassFactory = "{00000001-0000-0000-C000-000000000046}";

// One COM class of a server with its type library and dispatch interface, and how Outlook lists
// it as an add-in. Ids are GUIDs in registry text form.
struct TComClassInfo {
  std::string ServerName;  // the type library's name, e.g. "KavexPlenwiseOutlookAddin"
  std::string ServerHelp;  // the type library's help string
  std::string TypeLibID;
  std::string TypeLibVersion = "1.0";
  std::string ClassName;  // e.g. "Kavex_Plenwise"
  std::string ClassHelp;  // e.g. "Kavex_Plenwise Object"
  std::string ClassID;
  std::string InterfaceName;  // e.g. "IKavex_Plenwise"
  std::string InterfaceID;
  std::string InterfaceHelp;  // e.g. "Dispatch interface for Kavex_Plenwise Object"
  std::string FriendlyName;   // the add-in's name in Outlook's list
  std::string Description;
  std::int32_t LoadBehavior = 3;  // load at start-up, connected

  // Formed as the platform does: server name, a dot, class name.
  std::string ProgID() const { return ServerName + "." + ClassName; }
};

}  // namespace kavex::platform::addinhost
