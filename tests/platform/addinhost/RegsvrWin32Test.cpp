// Windows' own regsvr32 on the tiny add-in library under Wine: the keys of the ".ini" rule in the
// system's registry, /u, and the exit codes of a library that cannot be registered.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/addinhost/AddinDiscovery.h"
#include "platform/addinhost/AddinLoader.h"
#include "platform/addinhost/ComRegistration.h"
#include "platform/outlook/Application.h"
#include "platform/outlook/MemoryApplication.h"
#include "platform/outlook/OutlookEnums.h"
#include "platform/outlook/OutlookItem.h"
#include "platform/windows/registry/Registry.h"
#include "platform/windows/registry/RegistryKeys.h"
#include "platform/windows/win32/WideText.h"
#include "runtime/Utf8Path.h"
#include "tests/platform/addinhost/RegisteredKeys.h"
#include "tests/platform/addinhost/SystemRegsvr32.h"
#include "tests/platform/addinhost/TestAddin.h"

// After our headers: the system's macros must not rename our functions.
#include <windows.h>

namespace kavex::platform::addinhost {
namespace {

using windows::RegistryRoot;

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
    test::ForgetRegistration(info);
  }
  void TearDown() override { test::ForgetRegistration(info); }

  std::string InprocServer(RegistryRoot root) { return test::InprocServer(root, info); }
  bool AddinKeyExists(RegistryRoot root) { return test::AddinKeyExists(root, info); }

  std::string LibraryText(const std::filesystem::path& file) { return Utf8FromPath(file); }

  TComClassInfo info = test::TestAddinClass();
  std::filesystem::path folder;
  std::filesystem::path library;
  std::filesystem::path broken;
};

TEST_F(RegsvrWin32Test, registersPerUserWithTheIniAndUnregistersAgain) {
  std::ofstream(folder / "KavexTestAddin.ini") << "[CONFIG]\r\nPRIVILEGES=USER\r\n";

  ASSERT_EQ(test::RunSystemRegsvr32({LibraryText(library)}), 0);
  EXPECT_EQ(InprocServer(RegistryRoot::CurrentUser), LibraryText(library));
  EXPECT_TRUE(AddinKeyExists(RegistryRoot::CurrentUser));
  EXPECT_FALSE(AddinKeyExists(RegistryRoot::LocalMachine));
  const auto addins = ListRegisteredAddins(windows::DefaultRegistryKeys());
  ASSERT_EQ(addins.size(), 1u);
  EXPECT_EQ(addins[0].ProgID, info.ProgID());
  EXPECT_EQ(addins[0].LibraryFile, library);
  EXPECT_TRUE(addins[0].LoadsAtStartup());

  ASSERT_EQ(test::RunSystemRegsvr32({"/u", LibraryText(library)}), 0);
  EXPECT_EQ(InprocServer(RegistryRoot::CurrentUser), "<none>");
  EXPECT_FALSE(AddinKeyExists(RegistryRoot::CurrentUser));
  EXPECT_TRUE(ListRegisteredAddins(windows::DefaultRegistryKeys()).empty());
}

TEST_F(RegsvrWin32Test, registersMachineWideWithoutTheIni) {
  ASSERT_EQ(test::RunSystemRegsvr32({LibraryText(library)}), 0);
  EXPECT_EQ(InprocServer(RegistryRoot::LocalMachine), LibraryText(library));
  EXPECT_TRUE(AddinKeyExists(RegistryRoot::LocalMachine));
  EXPECT_FALSE(AddinKeyExists(RegistryRoot::CurrentUser));

  ASSERT_EQ(test::RunSystemRegsvr32({"/u", LibraryText(library)}), 0);
  EXPECT_FALSE(AddinKeyExists(RegistryRoot::LocalMachine));
  EXPECT_EQ(InprocServer(RegistryRoot::LocalMachine), "<none>");
}

// A host finds the add-in regsvr32 registered through its class key in the system's registry,
// loads its library, and runs its start-up and shutdown.
TEST_F(RegsvrWin32Test, aHostLoadsTheRegisteredAddinAndRunsItsStartupAndShutdown) {
  std::ofstream(folder / "KavexTestAddin.ini") << "[CONFIG]\r\nPRIVILEGES=USER\r\n";
  ASSERT_EQ(test::RunSystemRegsvr32({LibraryText(library)}), 0);
  const auto app = outlook::MemoryApplication::Create();
  const auto drafts = [&app] {
    auto items = app->GetNamespace("MAPI")->GetDefaultFolder(outlook::olFolderDrafts)->Items();
    std::vector<std::string> subjects;
    for (int i = 1; i <= items->Count(); ++i) subjects.push_back(items->Item(i)->Subject());
    return subjects;
  };
  {
    std::vector<std::string> failures;
    auto addins = LoadStartupAddins(windows::DefaultRegistryKeys(),
                                    [&](const TRegisteredAddin& addin, const std::string& reason) {
                                      failures.push_back(addin.ProgID + ": " + reason);
                                    });
    EXPECT_TRUE(failures.empty()) << failures.front();
    ASSERT_EQ(addins.size(), 1u);
    EXPECT_EQ(addins[0]->Registration().LibraryFile, library);
    addins[0]->Connect(app, ext_cm_Startup);
    addins[0]->StartupComplete();
    EXPECT_EQ(drafts(),
              (std::vector<std::string>{"initialised in Outlook 16", "startup complete"}));
    addins[0]->BeginShutdown();
  }  // the host exits: disconnect, free, unload
  EXPECT_EQ(drafts().back(), "finalised");
  EXPECT_EQ(test::RunSystemRegsvr32({"/u", LibraryText(library)}), 0);
}

// regsvr32's own exit codes: 3 when the library does not load, 4 without the entry point.
TEST_F(RegsvrWin32Test, aLibraryThatCannotBeRegisteredLeavesNoKey) {
  EXPECT_EQ(test::RunSystemRegsvr32({LibraryText(broken)}), 4);
  EXPECT_EQ(test::RunSystemRegsvr32({"/u", LibraryText(broken)}), 4);
  EXPECT_EQ(test::RunSystemRegsvr32({LibraryText(folder / "Missing.dll")}), 3);
  EXPECT_FALSE(AddinKeyExists(RegistryRoot::LocalMachine));
  EXPECT_FALSE(AddinKeyExists(RegistryRoot::CurrentUser));
}

}  // namespace
}  // namespace kavex::platform::addinhost
