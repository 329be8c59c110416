// The files facility on Windows: the data folder and the trust check of paths by owner and
// access list.
#include <windows.h>
// After <windows.h>, which they need.
#include <aclapi.h>
#include <sddl.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "SystemTestSupport.h"
#include "platform/windows/files/DataFolder.h"
#include "platform/windows/files/FileText.h"
#include "platform/windows/files/PrivateFile.h"
#include "platform/windows/files/TrustedPath.h"
#include "platform/windows/files/win32/SecurityCheck.h"
#include "platform/windows/win32/WideText.h"
#include "runtime/Utf8Path.h"

namespace kavex::platform::windows {
namespace {

using testing::FreshFolder;
using testing::WriteFile;
namespace fs = std::filesystem;

TEST(DataFolderWin32Test, isTheLocalApplicationDataOfTheUser) {
  const fs::path folder = UserDataFolder();
  EXPECT_TRUE(folder.is_absolute());
  EXPECT_THAT(Utf8FromPath(folder), ::testing::EndsWith("\\AppData\\Local"));
}

// The SDDL text with "ME" (as the owner "O:ME" or in an entry ";ME)") standing for the current
// user.
std::wstring WithCurrentUser(std::wstring sddl) {
  std::vector<BYTE> user = CurrentUserSid();
  LPWSTR text = nullptr;
  EXPECT_TRUE(::ConvertSidToStringSidW(user.data(), &text));
  const std::wstring sid = text;
  ::LocalFree(text);
  for (const std::wstring marker : {L"O:ME", L";ME)"}) {
    const std::size_t offset = marker == L"O:ME" ? 2 : 1;
    for (std::size_t at; (at = sddl.find(marker)) != std::wstring::npos;) {
      sddl.replace(at + offset, 2, sid);
    }
  }
  return sddl;
}

// Gives the entry an access list of its own (none inherited) from an SDDL text.
void SetAccessList(const fs::path& entry, const wchar_t* text) {
  const std::wstring sddl = WithCurrentUser(text);
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  ASSERT_TRUE(::ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1,
                                                                     &descriptor, nullptr));
  BOOL present = FALSE;
  BOOL defaulted = FALSE;
  PACL dacl = nullptr;
  ASSERT_TRUE(::GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted));
  std::wstring name = WidePath(entry);
  const DWORD error = ::SetNamedSecurityInfoW(
      name.data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
      nullptr, nullptr, dacl, nullptr);
  ::LocalFree(descriptor);
  ASSERT_EQ(error, static_cast<DWORD>(ERROR_SUCCESS));
}

// The rule on security descriptors as Windows keeps them (Wine keeps none on files: see below).
struct SecurityCase {
  const char* Label;
  const wchar_t* Sddl;
  TTrustedOwners Owners;
  TEntryLevel Level;
  bool Trusted;
  friend void PrintTo(const SecurityCase& row, std::ostream* os) { *os << row.Label; }
};

class SecurityRuleTest : public ::testing::TestWithParam<SecurityCase> {};

TEST_P(SecurityRuleTest, ownersAndWhoElseMayChangeTheEntry) {
  const std::wstring sddl = WithCurrentUser(GetParam().Sddl);
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  ASSERT_TRUE(::ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1,
                                                                     &descriptor, nullptr));
  const std::vector<BYTE> user = CurrentUserSid();
  const auto reason =
      UntrustedSecurityReason(descriptor, user.data(), GetParam().Owners, GetParam().Level);
  ::LocalFree(descriptor);
  EXPECT_EQ(!reason.has_value(), GetParam().Trusted) << reason.value_or("trusted");
}

constexpr auto kUser = TTrustedOwners::User;
constexpr auto kUserOrSystem = TTrustedOwners::UserOrRoot;
constexpr auto kEntry = TEntryLevel::Entry;
constexpr auto kOwnFolder = TEntryLevel::OwnFolder;
constexpr auto kAbove = TEntryLevel::FolderAbove;

// ME: the current user; SY: SYSTEM; BA: the administrators; OW: the owner's rights; WD: everyone;
// BU: the users. FA all rights, FR read, FW write, GA generic all, 0x6 add files and folders,
// 0x40 delete what the folder holds; OICIIO: only for what the folder holds.
INSTANTIATE_TEST_SUITE_P(
    Cases, SecurityRuleTest,
    ::testing::Values(
        SecurityCase{"usersOwnEntry", L"O:MED:(A;;FA;;;ME)(A;;FA;;;SY)(A;;FA;;;BA)", kUser, kEntry,
                     true},
        SecurityCase{"othersMayRead", L"O:MED:(A;;FA;;;ME)(A;;FR;;;WD)", kUser, kEntry, true},
        SecurityCase{"ownerRights", L"O:MED:(A;;FA;;;OW)", kUser, kEntry, true},
        SecurityCase{"systemsEntryWhereAllowed", L"O:SYD:(A;;FA;;;SY)", kUserOrSystem, kEntry,
                     true},
        SecurityCase{"systemsEntryWhereNot", L"O:SYD:(A;;FA;;;SY)", kUser, kEntry, false},
        SecurityCase{"administratorsFolderAbove", L"O:BAD:(A;;FA;;;BA)", kUser, kAbove, true},
        SecurityCase{"anotherUsersEntry", L"O:BUD:(A;;FA;;;ME)", kUserOrSystem, kEntry, false},
        SecurityCase{"everyoneMayWrite", L"O:MED:(A;;FA;;;ME)(A;;FW;;;WD)", kUser, kEntry, false},
        SecurityCase{"usersMayDoAll", L"O:MED:(A;;FA;;;ME)(A;;GA;;;BU)", kUser, kEntry, false},
        SecurityCase{"othersAddToOwnFolder", L"O:MED:(A;;FA;;;ME)(A;;0x6;;;BU)", kUser, kOwnFolder,
                     false},
        SecurityCase{"othersAddToFolderAbove", L"O:MED:(A;;FA;;;ME)(A;;0x6;;;BU)", kUser, kAbove,
                     true},
        SecurityCase{"othersDeleteInFolderAbove", L"O:MED:(A;;FA;;;ME)(A;;0x40;;;BU)", kUser,
                     kAbove, false},
        SecurityCase{"onlyForWhatTheFolderHolds", L"O:MED:(A;;FA;;;ME)(A;OICIIO;FA;;;WD)", kUser,
                     kOwnFolder, true},
        SecurityCase{"deniedRightsNeverCount", L"O:MED:(D;;FA;;;WD)(A;;FA;;;ME)", kUser, kEntry,
                     true}),
    [](const auto& row) { return std::string(row.param.Label); });

TEST(SecurityRuleTest, noAccessListLetsEveryoneChangeTheEntry) {
  std::vector<BYTE> user = CurrentUserSid();
  SECURITY_DESCRIPTOR descriptor{};
  ASSERT_TRUE(::InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION));
  ASSERT_TRUE(::SetSecurityDescriptorOwner(&descriptor, user.data(), FALSE));
  ASSERT_TRUE(::SetSecurityDescriptorDacl(&descriptor, TRUE, nullptr, FALSE));
  EXPECT_NE(UntrustedSecurityReason(&descriptor, user.data(), kUser, kEntry), std::nullopt);
}

// Wine keeps no access list on a file: it shows the unix mode as one (the owner and SYSTEM all
// rights, everyone read, and all but a few rights when the mode lets others write) and maps a new
// list back onto the mode. What it can show is checked on real files.
struct FileCase {
  const char* Label;
  const wchar_t* File;    // the file's access list; nullptr: left as it is
  const wchar_t* Folder;  // its folder's
  bool Trusted;
  friend void PrintTo(const FileCase& row, std::ostream* os) { *os << row.Label; }
};

class TrustedPathFileTest : public ::testing::TestWithParam<FileCase> {};

TEST_P(TrustedPathFileTest, othersMayNotChangeTheFileNorItsFolder) {
  const auto folder = FreshFolder() / "lib";
  fs::create_directories(folder);
  WriteFile(folder / "x.dll", "x");
  if (GetParam().File != nullptr) SetAccessList(folder / "x.dll", GetParam().File);
  if (GetParam().Folder != nullptr) SetAccessList(folder, GetParam().Folder);
  if (GetParam().Trusted) {
    EXPECT_NO_THROW(CheckTrustedPath(folder / "x.dll", TTrustedOwners::UserOrRoot));
  } else {
    EXPECT_THROW(CheckTrustedPath(folder / "x.dll", TTrustedOwners::UserOrRoot),
                 EUntrustedPathError);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, TrustedPathFileTest,
                         ::testing::Values(FileCase{"asMade", nullptr, nullptr, true},
                                           FileCase{"othersMayRead", L"D:(A;;FA;;;ME)(A;;FR;;;WD)",
                                                    nullptr, true},
                                           FileCase{"everyoneMayWriteTheFile",
                                                    L"D:(A;;FA;;;ME)(A;;FW;;;WD)", nullptr, false},
                                           FileCase{"everyoneMayWriteTheFolder", nullptr,
                                                    L"D:(A;OICI;FA;;;ME)(A;OICI;FA;;;WD)", false}),
                         [](const auto& row) { return std::string(row.param.Label); });

// Who the access list lets open the entry: the text of each allowing entry's SID.
std::vector<std::wstring> AllowedSids(const fs::path& entry) {
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  EXPECT_EQ(
      ::GetNamedSecurityInfoW(WidePath(entry).c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION,
                              nullptr, nullptr, &dacl, nullptr, &descriptor),
      static_cast<DWORD>(ERROR_SUCCESS));
  std::vector<std::wstring> sids;
  for (DWORD index = 0; dacl != nullptr && index < dacl->AceCount; ++index) {
    void* ace = nullptr;
    ::GetAce(dacl, index, &ace);
    if (static_cast<ACE_HEADER*>(ace)->AceType != ACCESS_ALLOWED_ACE_TYPE) continue;
    LPWSTR text = nullptr;
    ::ConvertSidToStringSidW(&static_cast<ACCESS_ALLOWED_ACE*>(ace)->SidStart, &text);
    sids.emplace_back(text);
    ::LocalFree(text);
  }
  ::LocalFree(descriptor);
  return sids;
}

// On Windows the list holds the user alone; Wine adds SYSTEM to every list it shows.
TEST(PrivateFileWin32Test, privateEntriesAndSecretsAreTheUsersAloneEvenInAnOpenFolder) {
  const auto open = FreshFolder();
  SetAccessList(open, L"D:(A;OICI;FA;;;ME)(A;OICI;FR;;;WD)");
  CreatePrivateFile(open / "token");
  CreatePrivateFolder(open / "Kavex" / "KavexOffice");
  ReplaceFileText(open / "secret.json", "pw", {0600, false});
  ReplaceFileText(open / "shared.json", "x");
  std::vector<BYTE> user = CurrentUserSid();
  LPWSTR text = nullptr;
  ASSERT_TRUE(::ConvertSidToStringSidW(user.data(), &text));
  const std::wstring me = text;
  ::LocalFree(text);
  for (const char* name : {"token", "Kavex", "Kavex/KavexOffice", "secret.json"}) {
    EXPECT_THAT(AllowedSids(open / name), ::testing::Contains(me)) << name;
    EXPECT_THAT(AllowedSids(open / name), ::testing::Not(::testing::Contains(L"S-1-1-0"))) << name;
  }
  EXPECT_THAT(AllowedSids(open / "shared.json"), ::testing::Contains(L"S-1-1-0"))
      << "an ordinary file takes the folder's list";
}

TEST(TrustedPathWin32Test, aMissingPathIsRefused) {
  EXPECT_THROW(CheckTrustedPath(FreshFolder() / "missing.dll", TTrustedOwners::User),
               EUntrustedPathError);
}

}  // namespace
}  // namespace kavex::platform::windows
