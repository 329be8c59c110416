// An explicit access list rather than the folder's inherited one: a private file may be made in a
// folder others can read, and must stay the user's alone there too.
#include <windows.h>
// After <windows.h>, which it needs.
#include <aclapi.h>

#include <system_error>

#include "platform/windows/files/FileText.h"
#include "platform/windows/files/win32/PrivateSecurity.h"
#include "platform/windows/files/win32/SecurityCheck.h"
#include "platform/windows/win32/WideText.h"
#include "runtime/Utf8Path.h"

namespace kavex::platform::windows {

// Kept together behind one pointer: the descriptor points at Acl, and the attributes point at
// Descriptor.
struct PrivateSecurity::Parts {
  std::vector<BYTE> User;
  std::vector<BYTE> Acl;
  SECURITY_DESCRIPTOR Descriptor{};
  SECURITY_ATTRIBUTES Attributes{};
};

namespace {

[[noreturn]] void Fail(const std::string& what) {
  // Read first, before the message is built.
  const int error = static_cast<int>(::GetLastError());
  throw EFileTextError(what + ": " + std::system_category().message(error));
}

}  // namespace

PrivateSecurity::PrivateSecurity() : FParts(std::make_unique<Parts>()) {
  Parts& parts = *FParts;
  parts.User = CurrentUserSid();
  // CurrentUserSid returns an empty SID when the token cannot be read.
  if (parts.User.empty()) Fail("cannot find the current user's security id");
  const PSID user = parts.User.data();
  // Room for the list header and one allowed entry holding the user's SID.
  parts.Acl.resize(sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + ::GetLengthSid(user));
  auto* acl = reinterpret_cast<PACL>(parts.Acl.data());
  // Folders pass the entry on to what they hold.
  if (!::InitializeAcl(acl, static_cast<DWORD>(parts.Acl.size()), ACL_REVISION) ||
      !::AddAccessAllowedAceEx(acl, ACL_REVISION, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE,
                               FILE_ALL_ACCESS, user) ||
      !::InitializeSecurityDescriptor(&parts.Descriptor, SECURITY_DESCRIPTOR_REVISION) ||
      !::SetSecurityDescriptorDacl(&parts.Descriptor, TRUE, acl, FALSE) ||
      !::SetSecurityDescriptorControl(&parts.Descriptor, SE_DACL_PROTECTED, SE_DACL_PROTECTED)) {
    // SE_DACL_PROTECTED stops entries from being inherited from the parent, so the user's entry is
    // the only one. Any failing step throws with the last error.
    Fail("cannot make a private access list");
  }
  // FALSE: the handles made with these attributes are not inherited by child processes.
  parts.Attributes = {sizeof(SECURITY_ATTRIBUTES), &parts.Descriptor, FALSE};
}

PrivateSecurity::~PrivateSecurity() = default;

// A void pointer keeps <windows.h> out of the header; callers cast it to SECURITY_ATTRIBUTES*.
void* PrivateSecurity::Attributes() { return &FParts->Attributes; }

const void* PrivateSecurity::User() const { return FParts->User.data(); }

void PrivateSecurity::Apply(const std::filesystem::path& entry) {
  std::wstring name = WidePath(entry);
  // PROTECTED_DACL_SECURITY_INFORMATION drops the entry's inherited entries. The owner and group
  // stay as they are (null arguments).
  const DWORD error = ::SetNamedSecurityInfoW(
      name.data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
      nullptr, nullptr, reinterpret_cast<PACL>(FParts->Acl.data()), nullptr);
  if (error != ERROR_SUCCESS) {
    throw EFileTextError("cannot close " + Utf8FromPath(entry) + " to other users: " +
                         std::system_category().message(static_cast<int>(error)));
  }
}

}  // namespace kavex::platform::windows
