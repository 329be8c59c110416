// Owners and write rights from each entry's security descriptor (GetNamedSecurityInfoW).
#include <windows.h>
// After <windows.h>, which they need.
#include <aclapi.h>
#include <sddl.h>

#include <system_error>
#include <vector>

#include "platform/windows/files/TrustedPath.h"
#include "platform/windows/files/win32/SecurityCheck.h"
#include "platform/windows/win32/WideText.h"
#include "runtime/Utf8Path.h"

namespace kavex::platform::windows {
namespace {

// Rights that replace, remove or re-own an entry or what a folder holds.
constexpr ACCESS_MASK kReplaceRights =
    FILE_DELETE_CHILD | DELETE | WRITE_DAC | WRITE_OWNER | GENERIC_WRITE | GENERIC_ALL;
// Rights that change an entry's content; on a folder the same bits add files and folders, which
// a folder further up may grant (as C:\ does): others cannot replace ours through them.
constexpr ACCESS_MASK kContentRights =
    FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_WRITE_EA | FILE_WRITE_ATTRIBUTES;

bool IsWellKnown(PSID sid, WELL_KNOWN_SID_TYPE type) { return ::IsWellKnownSid(sid, type); }

// The system's own owners, as root is on Linux: SYSTEM, the administrators, TrustedInstaller.
bool IsSystemOwner(PSID sid) {
  if (IsWellKnown(sid, WinLocalSystemSid) || IsWellKnown(sid, WinBuiltinAdministratorsSid)) {
    return true;
  }
  PSID installer = nullptr;
  if (!::ConvertStringSidToSidW(L"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464",
                                &installer)) {
    return false;
  }
  const bool same = ::EqualSid(sid, installer);
  ::LocalFree(installer);
  return same;
}

std::string SidText(PSID sid) {
  LPWSTR text = nullptr;
  if (!::ConvertSidToStringSidW(sid, &text)) return "an unknown owner";
  std::string result = Utf8Text(text);
  ::LocalFree(text);
  return result;
}

// Who besides the owners may change the entry, as a reason; nothing when nobody else may.
std::optional<std::string> OthersMayChange(PACL dacl, PSID user, ACCESS_MASK counted) {
  if (dacl == nullptr) return std::string("can be written by everyone (no access list)");
  for (DWORD index = 0; index < dacl->AceCount; ++index) {
    void* raw = nullptr;
    if (!::GetAce(dacl, index, &raw)) return std::string("has an unreadable access list");
    const auto* header = static_cast<ACE_HEADER*>(raw);
    if ((header->AceFlags & INHERIT_ONLY_ACE) != 0) continue;
    if (header->AceType == ACCESS_DENIED_ACE_TYPE) continue;
    // Any other kind of allowing entry (object, callback) is not read: not trusted.
    if (header->AceType != ACCESS_ALLOWED_ACE_TYPE) {
      return std::string("has an access list entry of a kind not checked");
    }
    const auto* ace = static_cast<ACCESS_ALLOWED_ACE*>(raw);
    if ((ace->Mask & counted) == 0) continue;
    const PSID sid = const_cast<DWORD*>(&ace->SidStart);
    // OWNER RIGHTS grants to the owner, which is already checked.
    if (::EqualSid(sid, user) || IsSystemOwner(sid) || IsWellKnown(sid, WinCreatorOwnerRightsSid)) {
      continue;
    }
    return "can be written by " + SidText(sid);
  }
  return std::nullopt;
}

}  // namespace

std::vector<BYTE> CurrentUserSid() {
  HANDLE token = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
  DWORD size = 0;
  ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<BYTE> buffer(size);
  std::vector<BYTE> sid;
  if (size > 0 && ::GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) {
    const PSID user = reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
    sid.assign(static_cast<BYTE*>(user), static_cast<BYTE*>(user) + ::GetLengthSid(user));
  }
  ::CloseHandle(token);
  return sid;
}

std::optional<std::string> UntrustedSecurityReason(const void* descriptor, const void* user,
                                                   TTrustedOwners owners, TEntryLevel level) {
  auto* security = const_cast<void*>(descriptor);
  auto* userSid = const_cast<void*>(user);
  PSID owner = nullptr;
  BOOL defaulted = FALSE;
  BOOL present = FALSE;
  PACL dacl = nullptr;
  if (!::GetSecurityDescriptorOwner(security, &owner, &defaulted) ||
      !::GetSecurityDescriptorDacl(security, &present, &dacl, &defaulted)) {
    return std::string("has an unreadable security descriptor");
  }
  const bool systemAllowed = level != TEntryLevel::Entry || owners == TTrustedOwners::UserOrRoot;
  if (owner == nullptr ||
      !(::EqualSid(owner, userSid) || (systemAllowed && IsSystemOwner(owner)))) {
    return "belongs to " + (owner != nullptr ? SidText(owner) : std::string("nobody")) +
           ", not to the current user";
  }
  const ACCESS_MASK counted =
      level == TEntryLevel::FolderAbove ? kReplaceRights : kReplaceRights | kContentRights;
  return OthersMayChange(present ? dacl : nullptr, userSid, counted);
}

void CheckTrustedPath(const std::filesystem::path& path, TTrustedOwners owners) {
  std::error_code error;
  const std::filesystem::path real = std::filesystem::canonical(path, error);
  if (error) {
    throw EUntrustedPathError("cannot check " + Utf8FromPath(path) + ": " + error.message());
  }
  std::vector<BYTE> user = CurrentUserSid();
  if (user.empty()) throw EUntrustedPathError("cannot find the current user's security id");
  // A file is held to the rule together with its own folder, where names could be planted.
  const std::filesystem::path strictUpTo =
      std::filesystem::is_directory(real, error) ? real : real.parent_path();
  for (std::filesystem::path entry = real;; entry = entry.parent_path()) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const DWORD status =
        ::GetNamedSecurityInfoW(WidePath(entry).c_str(), SE_FILE_OBJECT,
                                OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, nullptr,
                                nullptr, nullptr, nullptr, &descriptor);
    if (status != ERROR_SUCCESS) {
      throw EUntrustedPathError("cannot check " + Utf8FromPath(entry) + ": " +
                                std::system_category().message(static_cast<int>(status)));
    }
    const TEntryLevel level = entry == real         ? TEntryLevel::Entry
                              : entry == strictUpTo ? TEntryLevel::OwnFolder
                                                    : TEntryLevel::FolderAbove;
    const auto reason = UntrustedSecurityReason(descriptor, user.data(), owners, level);
    ::LocalFree(descriptor);
    if (reason) {
      throw EUntrustedPathError(Utf8FromPath(entry) + " " + *reason + "; refusing to use it");
    }
    if (entry == entry.root_path()) break;
  }
}

}  // namespace kavex::platform::windows
