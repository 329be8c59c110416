// A private entry on Windows: its access list grants no one but the user (and SYSTEM, the
// system's own, which Wine lists on every file as it maps the unix mode).
#include <windows.h>
// After <windows.h>, which it needs.
#include <aclapi.h>
#include <sddl.h>

#include <vector>

#include "platform/windows/files/win32/SecurityCheck.h"
#include "platform/windows/win32/WideText.h"
#include "tests/support/PrivateEntry.h"

namespace kavex::test_support {

namespace {

// The list as SDDL text, to say who else it grants.
std::string ListText(PSECURITY_DESCRIPTOR descriptor) {
  LPSTR text = nullptr;
  if (!::ConvertSecurityDescriptorToStringSecurityDescriptorA(
          descriptor, SDDL_REVISION_1, DACL_SECURITY_INFORMATION, &text, nullptr)) {
    return "?";
  }
  std::string list = text;
  ::LocalFree(text);
  return list;
}

}  // namespace

std::string WhyNotPrivate(const std::filesystem::path& entry) {
  std::wstring name = platform::windows::WidePath(entry);
  PACL acl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (::GetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                              nullptr, &acl, nullptr, &descriptor) != ERROR_SUCCESS) {
    return "cannot read the access list";
  }
  std::vector<unsigned char> user = platform::windows::CurrentUserSid();
  std::vector<unsigned char> system(SECURITY_MAX_SID_SIZE);
  DWORD systemSize = static_cast<DWORD>(system.size());
  std::string problem;
  if (user.empty() ||
      !::CreateWellKnownSid(WinLocalSystemSid, nullptr, system.data(), &systemSize)) {
    problem = "cannot find the user's or the system's security id";
  } else if (acl == nullptr) {
    problem = "no access list: everyone may do everything";
  }
  for (DWORD index = 0; problem.empty() && index < acl->AceCount; ++index) {
    void* ace = nullptr;
    if (!::GetAce(acl, index, &ace)) {
      problem = "cannot read an access entry";
    } else if (static_cast<ACE_HEADER*>(ace)->AceType == ACCESS_ALLOWED_ACE_TYPE) {
      PSID grantee = &static_cast<ACCESS_ALLOWED_ACE*>(ace)->SidStart;
      if (!::EqualSid(grantee, user.data()) && !::EqualSid(grantee, system.data())) {
        problem = "the access list grants others: " + ListText(descriptor);
      }
    }
  }
  ::LocalFree(descriptor);
  return problem;
}

}  // namespace kavex::test_support
