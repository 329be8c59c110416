// Windows' own regsvr32 on the tiny add-in library under Wine: the keys of the ".ini" rule in the
// system's registry, /u, and the exit codes of a library that cannot be registered.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/addinhost/AddinDiscovery.h"
#include "platform/addinhost/ComRegistration.h"
#include "platform/windows/registry/Registry.h"
#include "platform/windows/registry/RegistryKeys.h"
#include "platform/windows/system/Process.h"
#include "platform/windows/win32/WideText.h"
#include "runtime/Utf8Path.h"
#include "tests/platform/addinhost/TestAddin.h"

// After our headers: the system's macros must not rename our functions.
#include <windows.h>

namespace kavex::platform::addinhost {
namespace {

using windows::RegistryRoot;

std::filesystem::path SystemRegsvr32() {
  wchar_t folder[MAX_PATH];
  const UINT length = ::GetSystemDirectoryW(folder, MAX_PATH);
  return std::filesystem::path(std::wstring(folder, length)) / "regsvr32.exe";
}

class RegsvrWin32Test : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = std::filesystem::temp_directory_path() / "regsvr" /
             ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    // A copy of its own, so the ".ini" beside it belongs to this test only.
    library = folder / "KavexTestAddin.dll";
    std::filesystem::copy_file(PathFromUtf8(KAVEX_TEST_ADDIN), library);
    broken = folder / "KavexBrokenAddin.dll";
    std::filesystem::copy_file(PathFromUtf8(KAVEX_BROKEN_ADDIN), broken);
    ForgetRegistration();
  }
  void TearDown() override { ForgetRegistration(); }

  // What an earlier run that failed half-way may have left.
  void ForgetRegistration() {
    for (const TRegistrationScope scope : {TRegistrationScope::PerUser, TRegistrationScope::AllUsers})
      UnregisterComClass(windows::DefaultRegistryKeys(), info, scope);
  }

  // regsvr32 /s with the arguments; its exit code.
  int Regsvr32(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "/s");
    auto process = windows::SpawnProcessStarter().Start({SystemRegsvr32(), arguments, {}});
    if (!process->WaitForExit(std::chrono::seconds(60), [] {})) return -1;
    return process->ExitCode().value_or(-1);
  }

  std::string InprocServer(RegistryRoot root) {
    windows::TRegistry reg;
    reg.SetRootKey(root);
    if (!reg.OpenKeyReadOnly("\\Software\\Classes\\CLSID\\" + info.ClassID + "\\InprocServer32"))
      return "<none>";
    return reg.ReadString("");
  }

  bool AddinKeyExists(RegistryRoot root) {
    windows::TRegistry reg;
    reg.SetRootKey(root);
    return reg.KeyExists(std::string(kOutlookAddinsKey) + "\\" + info.ProgID());
  }

  std::string LibraryText(const std::filesystem::path& file) { return Utf8FromPath(file); }

  TComClassInfo info = test::TestAddinClass();
  std::filesystem::path folder;
  std::filesystem::path library;
  std::filesystem::path broken;
};

TEST_F(RegsvrWin32Test, registersPerUserWithTheIniAndUnregistersAgain) {
  std::ofstream(folder / "KavexTestAddin.ini") << "[CONFIG]\r\nPRIVILEGES=USER\r\n";

  ASSERT_EQ(Regsvr32({LibraryText(library)}), 0);
  EXPECT_EQ(InprocServer(RegistryRoot::CurrentUser), LibraryText(library));
  EXPECT_TRUE(AddinKeyExists(RegistryRoot::CurrentUser));
  EXPECT_FALSE(AddinKeyExists(RegistryRoot::LocalMachine));
  const auto addins = ListRegisteredAddins(windows::DefaultRegistryKeys());
  ASSERT_EQ(addins.size(), 1u);
  EXPECT_EQ(addins[0].ProgID, info.ProgID());
  EXPECT_EQ(addins[0].LibraryFile, library);
  EXPECT_TRUE(addins[0].LoadsAtStartup());

  ASSERT_EQ(Regsvr32({"/u", LibraryText(library)}), 0);
  EXPECT_EQ(InprocServer(RegistryRoot::CurrentUser), "<none>");
  EXPECT_FALSE(AddinKeyExists(RegistryRoot::CurrentUser));
  EXPECT_TRUE(ListRegisteredAddins(windows::DefaultRegistryKeys()).empty());
}

TEST_F(RegsvrWin32Test, registersMachineWideWithoutTheIni) {
  ASSERT_EQ(Regsvr32({LibraryText(library)}), 0);
  EXPECT_EQ(InprocServer(RegistryRoot::LocalMachine), LibraryText(library));
  EXPECT_TRUE(AddinKeyExists(RegistryRoot::LocalMachine));
  EXPECT_FALSE(AddinKeyExists(RegistryRoot::CurrentUser));

  ASSERT_EQ(Regsvr32({"/u", LibraryText(library)}), 0);
  EXPECT_FALSE(AddinKeyExists(RegistryRoot::LocalMachine));
  EXPECT_EQ(InprocServer(RegistryRoot::LocalMachine), "<none>");
}

// regsvr32's own exit codes: 3 when the library does not load, 4 without the entry point.
TEST_F(RegsvrWin32Test, aLibraryThatCannotBeRegisteredLeavesNoKey) {
  EXPECT_EQ(Regsvr32({LibraryText(broken)}), 4);
  EXPECT_EQ(Regsvr32({"/u", LibraryText(broken)}), 4);
  EXPECT_EQ(Regsvr32({LibraryText(folder / "Missing.dll")}), 3);
  EXPECT_FALSE(AddinKeyExists(RegistryRoot::LocalMachine));
  EXPECT_FALSE(AddinKeyExists(RegistryRoot::CurrentUser));
}

}  // namespace
}  // namespace kavex::platform::addinhost
