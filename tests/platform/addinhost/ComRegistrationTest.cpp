// Registration keys of an add-in class per user and machine-wide, the ".ini" rule, and discovery.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/addinhost/AddinDiscovery.h"
#include "platform/addinhost/ComRegistration.h"
#include "platform/windows/registry/MemoryRegistryStore.h"
#include "platform/windows/registry/Registry.h"
#include "tests/platform/addinhost/TestAddin.h"

namespace kavex::platform::addinhost {
namespace {

using windows::RegistryRoot;
using windows::TRegistry;

// Gives each test its own folder under TMPDIR, or /tmp when TMPDIR is unset, named after the
// running test. Removing the folder first keeps a file such as an .ini from an earlier run from
// changing the scope.
std::filesystem::path FreshFolder(const std::string& name) {
  const char* tmp = std::getenv("TMPDIR");
  // Absolute as the system writes it (on Windows with its drive), as registration records it.
  std::filesystem::path folder = std::filesystem::absolute(tmp ? tmp : "/tmp") / "addinhost" /
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name() /
                                 name;
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

// Binary mode keeps "\r\n" in the text exactly as written, so both line-end styles are really
// tested.
void WriteText(const std::filesystem::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary) << text;
}

// The library file itself is never created. Registration only records its path, and the scope
// depends on the .ini file beside it.
class RegistrationTest : public ::testing::Test {
 protected:
  // A value of a key, "<none>" when the key or value is missing.
  std::string Value(RegistryRoot root, const std::string& key, const std::string& name = "") {
    TRegistry reg(store);
    reg.SetRootKey(root);
    // Opening read-only means a missing key creates nothing. Integer values are turned into
    // decimal text, so LoadBehavior 3 compares as "3".
    if (!reg.OpenKeyReadOnly(key) || !reg.ValueExists(name)) return "<none>";
    return reg.GetDataType(name) == windows::TRegDataType::rdInteger
               ? std::to_string(reg.ReadInteger(name))
               : reg.ReadString(name);
  }
  // Checks only that the key exists under the given root, without opening it.
  bool KeyExists(RegistryRoot root, const std::string& key) {
    TRegistry reg(store);
    reg.SetRootKey(root);
    return reg.KeyExists(key);
  }

  windows::MemoryRegistryStore store;
  TComClassInfo info = test::TestAddinClass();
  std::filesystem::path folder = FreshFolder("lib");
  std::filesystem::path library = folder / "libKavexTestAddin.so";
};

// One .ini case: the file's text, or nullptr for no file, and the scope that must be chosen.
struct IniCase {
  const char* name;
  const char* iniText;  // nullptr: no file
  TRegistrationScope scope;
  friend void PrintTo(const IniCase& row, std::ostream* os) { *os << row.name; }
};

class IniRuleTest : public RegistrationTest, public ::testing::WithParamInterface<IniCase> {};

// The .ini beside the library has the library's name with .ini in place of .so. Only
// PRIVILEGES=USER in the CONFIG section gives PerUser, matched without regard to letter case and
// with either line-end style. No file, an empty file, another value or another section all give
// AllUsers.
TEST_P(IniRuleTest, choosesTheScopeFromTheFileBesideTheLibrary) {
  if (GetParam().iniText != nullptr)
    WriteText(folder / "libKavexTestAddin.ini", GetParam().iniText);
  EXPECT_EQ(RegistrationScopeFor(library), GetParam().scope);
}

INSTANTIATE_TEST_SUITE_P(
    Table, IniRuleTest,
    ::testing::Values(
        IniCase{"noFile", nullptr, TRegistrationScope::AllUsers},
        IniCase{"user", "[CONFIG]\r\nPRIVILEGES=USER\r\n", TRegistrationScope::PerUser},
        IniCase{"userInLowerCase", "[config]\nprivileges=user\n", TRegistrationScope::PerUser},
        IniCase{"otherPrivileges", "[CONFIG]\nPRIVILEGES=ADMIN\n", TRegistrationScope::AllUsers},
        IniCase{"otherSection", "[SETUP]\nPRIVILEGES=USER\n", TRegistrationScope::AllUsers},
        IniCase{"emptyFile", "", TRegistrationScope::AllUsers}),
    [](const auto& row) { return std::string(row.param.name); });

// A per-user registration writes the class, ProgID, type library, interface and Outlook add-in
// keys under CurrentUser, and nothing under LocalMachine's Classes.
TEST_F(RegistrationTest, perUserWritesTheClassProgIdAndOutlookKeysOfTheUser) {
  WriteText(folder / "libKavexTestAddin.ini", "[CONFIG]\nPRIVILEGES=USER\n");
  ASSERT_EQ(RegisterServer(store, {info}, library), S_OK);

  const auto user = RegistryRoot::CurrentUser;
  const std::string classKey = "\\Software\\Classes\\CLSID\\" + info.ClassID;
  EXPECT_EQ(Value(user, classKey), "Test_Addin Object");
  EXPECT_EQ(Value(user, classKey + "\\InprocServer32"), library.string());
  EXPECT_EQ(Value(user, classKey + "\\InprocServer32", "ThreadingModel"), "Apartment");
  EXPECT_EQ(Value(user, classKey + "\\ProgID"), "KavexTestAddin.Test_Addin");
  EXPECT_EQ(Value(user, classKey + "\\TypeLib"), info.TypeLibID);
  EXPECT_EQ(Value(user, "\\Software\\Classes\\KavexTestAddin.Test_Addin\\CLSID"), info.ClassID);
  EXPECT_EQ(Value(user, "\\Software\\Classes\\TypeLib\\" + info.TypeLibID + "\\1.0"),
            "KavexTestAddin Library");
  EXPECT_EQ(Value(user, "\\Software\\Classes\\Interface\\" + info.InterfaceID), "ITest_Addin");
  EXPECT_EQ(Value(user, "\\Software\\Classes\\Interface\\" + info.InterfaceID, "HelpString"),
            "Dispatch interface for Test_Addin Object");
  const std::string addinKey =
      "\\Software\\Microsoft\\Office\\Outlook\\Addins\\KavexTestAddin.Test_Addin";
  EXPECT_EQ(Value(user, addinKey, "LoadBehavior"), "3");
  EXPECT_EQ(Value(user, addinKey, "FriendlyName"), "Kavex Test Add-in");
  EXPECT_EQ(Value(user, addinKey, "Description"), "Add-in used by the registration tests");
  EXPECT_FALSE(KeyExists(RegistryRoot::LocalMachine, "\\Software\\Classes"));
}

// Without the .ini, everything goes under LocalMachine and CurrentUser gets no Classes key.
TEST_F(RegistrationTest, withoutTheIniRegistrationIsMachineWide) {
  ASSERT_EQ(RegisterServer(store, {info}, library), S_OK);
  const auto machine = RegistryRoot::LocalMachine;
  EXPECT_EQ(Value(machine, "\\Software\\Classes\\CLSID\\" + info.ClassID + "\\InprocServer32"),
            library.string());
  EXPECT_EQ(
      Value(machine, "\\Software\\Microsoft\\Office\\Outlook\\Addins\\KavexTestAddin.Test_Addin",
            "LoadBehavior"),
      "3");
  EXPECT_FALSE(KeyExists(RegistryRoot::CurrentUser, "\\Software\\Classes"));
}

// Unregistering deletes the class's own keys and its Outlook add-in key, leaving an unrelated key
// under Classes with its value. A second unregister still returns S_OK.
TEST_F(RegistrationTest, unregisterRemovesOnlyTheClassKeys) {
  TRegistry other(store);
  other.SetRootKey(RegistryRoot::LocalMachine);
  ASSERT_TRUE(other.OpenKey("\\Software\\Classes\\Other.Addin", true));
  other.WriteString("", "kept");
  other.CloseKey();

  ASSERT_EQ(RegisterServer(store, {info}, library), S_OK);
  ASSERT_EQ(UnregisterServer(store, {info}, library), S_OK);
  const auto machine = RegistryRoot::LocalMachine;
  EXPECT_FALSE(KeyExists(machine, "\\Software\\Classes\\CLSID\\" + info.ClassID));
  EXPECT_FALSE(KeyExists(machine, "\\Software\\Classes\\KavexTestAddin.Test_Addin"));
  EXPECT_FALSE(KeyExists(machine, "\\Software\\Classes\\TypeLib\\" + info.TypeLibID));
  EXPECT_FALSE(KeyExists(machine, "\\Software\\Classes\\Interface\\" + info.InterfaceID));
  EXPECT_FALSE(KeyExists(
      machine, "\\Software\\Microsoft\\Office\\Outlook\\Addins\\KavexTestAddin.Test_Addin"));
  EXPECT_EQ(Value(machine, "\\Software\\Classes\\Other.Addin"), "kept");
  // Unregistering what is not there is no error.
  EXPECT_EQ(UnregisterServer(store, {info}, library), S_OK);
}

// A registry whose user hive refuses every write, as a locked-down profile would.
class UserHiveReadOnlyStore final : public windows::IRegistryStore {
 public:
  explicit UserHiveReadOnlyStore(windows::MemoryRegistryStore& inner) : inner_(inner) {}
  void Read(RegistryRoot root,
            const std::function<void(const windows::RegistryKeyNode&)>& reader) override {
    inner_.Read(root, reader);
  }
  // Every write to the user hive raises the registry error, while reads and writes to the machine
  // hive pass through to the inner store.
  void Modify(RegistryRoot root,
              const std::function<bool(windows::RegistryKeyNode&)>& change) override {
    if (root == RegistryRoot::CurrentUser) throw windows::ERegistryException("Access denied");
    inner_.Modify(root, change);
  }

 private:
  windows::MemoryRegistryStore& inner_;
};

// The .ini asks for per-user registration, but the user hive refuses writes. RegisterServer still
// succeeds by writing under LocalMachine, and leaves no Software key under CurrentUser.
TEST_F(RegistrationTest, perUserRegistrationThatFailsFallsBackToMachineWide) {
  WriteText(folder / "libKavexTestAddin.ini", "[CONFIG]\nPRIVILEGES=USER\n");
  UserHiveReadOnlyStore readOnlyUser(store);
  EXPECT_EQ(RegisterServer(readOnlyUser, {info}, library), S_OK);
  EXPECT_EQ(Value(RegistryRoot::LocalMachine,
                  "\\Software\\Classes\\CLSID\\" + info.ClassID + "\\InprocServer32"),
            library.string());
  EXPECT_FALSE(KeyExists(RegistryRoot::CurrentUser, "\\Software"));
}

// One refused identity: spoil changes a single field of a valid class description.
struct BadIdentityCase {
  const char* name;
  void (*spoil)(TComClassInfo&);
  friend void PrintTo(const BadIdentityCase& row, std::ostream* os) { *os << row.name; }
};

class BadIdentityTest : public RegistrationTest,
                        public ::testing::WithParamInterface<BadIdentityCase> {};

// RegisterComClass raises ERegistrationError and RegisterServer returns SELFREG_E_CLASS. Since the
// machine hive has no Software key afterwards, the identity is checked before any key is written.
TEST_P(BadIdentityTest, isRefusedAndLeavesNoKeys) {
  GetParam().spoil(info);
  EXPECT_THROW(RegisterComClass(store, info, library, TRegistrationScope::AllUsers),
               ERegistrationError);
  EXPECT_EQ(RegisterServer(store, {info}, library), SELFREG_E_CLASS);
  EXPECT_FALSE(KeyExists(RegistryRoot::LocalMachine, "\\Software"));
}

// Rows cover class and type library IDs that are not GUIDs, an empty interface ID, a class name
// containing the key separator, and an empty server name.
INSTANTIATE_TEST_SUITE_P(
    Table, BadIdentityTest,
    ::testing::Values(
        BadIdentityCase{"classIdNotAGuid", [](TComClassInfo& i) { i.ClassID = "..\\Evil"; }},
        BadIdentityCase{"typeLibIdNotAGuid", [](TComClassInfo& i) { i.TypeLibID = "x"; }},
        BadIdentityCase{"interfaceIdEmpty", [](TComClassInfo& i) { i.InterfaceID.clear(); }},
        BadIdentityCase{"progIdWithKeySeparator",
                        [](TComClassInfo& i) { i.ClassName = "A\\..\\Microsoft"; }},
        BadIdentityCase{"emptyServerName", [](TComClassInfo& i) { i.ServerName.clear(); }}),
    [](const auto& row) { return std::string(row.param.name); });

// Add-ins under the user hive are listed before those under the machine hive. A ProgID registered
// in both is listed once, with the user's library. LoadBehavior 0 does not load at startup, while
// the default 3 does.
TEST_F(RegistrationTest, discoveryListsUserAddinsBeforeMachineAddinsAndFindsTheirLibraries) {
  WriteText(folder / "libKavexTestAddin.ini", "[CONFIG]\nPRIVILEGES=USER\n");
  ASSERT_EQ(RegisterServer(store, {info}, library), S_OK);

  TComClassInfo machineWide = info;
  machineWide.ServerName = "MachineAddin";
  machineWide.ClassID = "{11111111-2222-3333-4444-555555555555}";
  machineWide.LoadBehavior = 0;
  RegisterComClass(store, machineWide, folder / "libMachine.so", TRegistrationScope::AllUsers);
  // The same add-in registered for the machine too: the user's entry wins.
  RegisterComClass(store, info, folder / "libOld.so", TRegistrationScope::AllUsers);

  const auto addins = ListRegisteredAddins(store);
  ASSERT_EQ(addins.size(), 2u);
  EXPECT_EQ(addins[0].ProgID, "KavexTestAddin.Test_Addin");
  EXPECT_EQ(addins[0].Hive, RegistryRoot::CurrentUser);
  EXPECT_EQ(addins[0].ClassID, info.ClassID);
  EXPECT_EQ(addins[0].LibraryFile, library);
  EXPECT_EQ(addins[0].FriendlyName, "Kavex Test Add-in");
  EXPECT_TRUE(addins[0].LoadsAtStartup());
  EXPECT_EQ(addins[1].ProgID, "MachineAddin.Test_Addin");
  EXPECT_EQ(addins[1].Hive, RegistryRoot::LocalMachine);
  EXPECT_EQ(addins[1].LibraryFile, folder / "libMachine.so");
  EXPECT_FALSE(addins[1].LoadsAtStartup());
}

// Damaged entries are still listed: a LoadBehavior stored as text reads as 0, a FriendlyName
// stored as an integer reads as "", and a CLSID that is not a GUID gives no class ID and no
// library.
TEST_F(RegistrationTest, discoveryLeavesDamagedEntriesEmpty) {
  TRegistry reg(store);
  ASSERT_TRUE(reg.OpenKey("\\Software\\Microsoft\\Office\\Outlook\\Addins\\Damaged.Addin", true));
  reg.WriteString("LoadBehavior", "3");
  reg.WriteInteger("FriendlyName", 7);
  ASSERT_TRUE(reg.OpenKey("\\Software\\Classes\\Damaged.Addin\\CLSID", true));
  reg.WriteString("", "..\\..\\Elsewhere");

  const auto addins = ListRegisteredAddins(store);
  ASSERT_EQ(addins.size(), 1u);
  EXPECT_EQ(addins[0].LoadBehavior, 0);
  EXPECT_EQ(addins[0].FriendlyName, "");
  EXPECT_EQ(addins[0].ClassID, "");
  EXPECT_TRUE(addins[0].LibraryFile.empty());
}

// With no Outlook add-in keys at all, discovery returns an empty list instead of raising.
TEST_F(RegistrationTest, noAddinKeysListsNothing) {
  EXPECT_TRUE(ListRegisteredAddins(store).empty());
}

}  // namespace
}  // namespace kavex::platform::addinhost
