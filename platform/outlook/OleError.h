// The error Outlook's objects raise: an OLE exception carrying its HRESULT, and the codes used.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/Exceptions.h"

namespace kavex::platform::outlook {

using HRESULT = std::int32_t;

// Codes as Outlook and OLE automation report them (names kept clear of the Windows macros).
namespace hresult {
inline constexpr HRESULT Ok = 0;
inline constexpr HRESULT Fail = static_cast<HRESULT>(0x80004005u);              // E_FAIL
inline constexpr HRESULT InvalidArg = static_cast<HRESULT>(0x80070057u);        // E_INVALIDARG
inline constexpr HRESULT PropertyNotFound = static_cast<HRESULT>(0x8004010Fu);  // MAPI_E_NOT_FOUND
inline constexpr HRESULT ObjectDeleted =
    static_cast<HRESULT>(0x8004010Au);                                   // MAPI_E_OBJECT_DELETED
inline constexpr HRESULT Collision = static_cast<HRESULT>(0x80040604u);  // MAPI_E_COLLISION
inline constexpr HRESULT NoAccess = static_cast<HRESULT>(0x80070005u);   // E_ACCESSDENIED
inline constexpr HRESULT BadIndex = static_cast<HRESULT>(0x8002000Bu);   // DISP_E_BADINDEX
inline constexpr HRESULT MemberNotFound =
    static_cast<HRESULT>(0x80020003u);                                      // DISP_E_MEMBERNOTFOUND
inline constexpr HRESULT TypeMismatch = static_cast<HRESULT>(0x80020005u);  // DISP_E_TYPEMISMATCH
inline constexpr HRESULT Disconnected = static_cast<HRESULT>(0x80010108u);  // RPC_E_DISCONNECTED
inline constexpr HRESULT CannotSave = static_cast<HRESULT>(0x80030103u);    // STG_E_CANTSAVE
}  // namespace hresult

// An error raised by an Outlook object; ErrorCode is the HRESULT a COM caller would see.
class EOleException : public kavex::Exception {
 public:
  EOleException(const std::string& message, HRESULT errorCode);
  HRESULT ErrorCode() const { return errorCode_; }
  // The object that raised it, as OLE reports it.
  std::string Source() const { return "Microsoft Outlook"; }
  std::string ClassName() const override { return "EOleException"; }

 private:
  HRESULT errorCode_;
};

// "The property "<schema name>" is unknown or cannot be found.", as Outlook words an absent one.
[[noreturn]] void ThrowPropertyNotFound(const std::string& schemaName);
[[noreturn]] void ThrowBadIndex();
// Use of an object whose window, item or application is gone.
[[noreturn]] void ThrowDisconnected();

}  // namespace kavex::platform::outlook
