// The binary COM a class object speaks to Windows' own COM (CoGetClassObject, CoCreateInstance):
// GUIDs as COM lays them out in memory, and IUnknown and IClassFactory as tables of virtual
// functions, which GCC lays out as COM does (one table pointer first, the functions in order, the
// Microsoft x64 calling convention on Windows).
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/addinhost/ComTypes.h"

namespace kavex::platform::addinhost {

// REFCLSID and REFIID point at one: Data1 to Data3 in the machine's byte order.
struct TComGuid {
  std::uint32_t Data1 = 0;
  std::uint16_t Data2 = 0;
  std::uint16_t Data3 = 0;
  std::uint8_t Data4[8] = {};
  friend bool operator==(const TComGuid&, const TComGuid&) = default;
};

// From the registry text form (any letter case, braces or not); throws GuidFormatError.
TComGuid ComGuid(std::string_view text);

inline constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
inline constexpr HRESULT CLASS_E_NOAGGREGATION = static_cast<HRESULT>(0x80040110u);

class IComUnknown {
 public:
  virtual HRESULT QueryInterface(const TComGuid& interfaceID, void** object) = 0;
  virtual std::uint32_t AddRef() = 0;
  virtual std::uint32_t Release() = 0;

 protected:
  ~IComUnknown() = default;  // freed by Release only
};

class IComClassFactory : public IComUnknown {
 public:
  virtual HRESULT CreateInstance(IComUnknown* outer, const TComGuid& interfaceID,
                                 void** object) = 0;
  virtual HRESULT LockServer(std::int32_t lock) = 0;

 protected:
  ~IComClassFactory() = default;
};

// The add-in pack's own interface of a class object: the module's TComObjectFactory itself, which
// lives as long as the module and is not counted. The pack's host asks for it, so an error the
// add-in's creation raises reaches the host whole.
inline constexpr const char* IID_IadxClassFactory = "{6D3B7A52-1E4C-4F0B-9A87-2C5E0D94B1F3}";

}  // namespace kavex::platform::addinhost
