// The host loading registered add-ins through their class keys and driving their modules.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/addinhost/AddinLoader.h"
#include "platform/addinhost/ComRegistration.h"
#include "platform/outlook/Application.h"
#include "platform/outlook/Inspector.h"
#include "platform/outlook/MemoryApplication.h"
#include "platform/outlook/OutlookEnums.h"
#include "platform/outlook/OutlookItem.h"
#include "platform/windows/registry/MemoryRegistryStore.h"
#include "runtime/Utf8Path.h"
#include "tests/platform/addinhost/TestAddin.h"
#include "tests/support/TrustedLibrary.h"

namespace kavex::platform::addinhost {
namespace {

// Each test gets a fresh in-memory registry and in-memory Outlook application. Load failures are
// collected as text instead of stopping the load.
class AddinLoaderTest : public ::testing::Test {
 protected:
  // Subjects of the items in the Drafts folder, in folder order. The items collection is indexed
  // from 1 to Count().
  std::vector<std::string> Drafts() {
    auto items = app->GetNamespace("MAPI")->GetDefaultFolder(outlook::olFolderDrafts)->Items();
    std::vector<std::string> subjects;
    for (int i = 1; i <= items->Count(); ++i) subjects.push_back(items->Item(i)->Subject());
    return subjects;
  }

  // Loads every add-in that the store lists for startup. Each one that fails is reported to the
  // callback as "ProgID: reason" and is left out of the result.
  std::vector<std::unique_ptr<TLoadedAddin>> LoadAll() {
    return LoadStartupAddins(store, [&](const TRegisteredAddin& addin, const std::string& reason) {
      failures.push_back(addin.ProgID + ": " + reason);
    });
  }

  windows::MemoryRegistryStore store;
  std::shared_ptr<outlook::MemoryApplication> app = outlook::MemoryApplication::Create();
  std::vector<std::string> failures;
};

// The test add-in records each step it sees as a draft, so the drafts show the order of calls.
// Clearing the vector destroys the loaded add-in, which runs its finalise step last.
TEST_F(AddinLoaderTest, loadsTheRegisteredAddinAndDrivesItsModule) {
  RegisterComClass(store, test::TestAddinClass(),
                   kavex::test::TrustedLibrary(PathFromUtf8(KAVEX_TEST_ADDIN)),
                   TRegistrationScope::PerUser);
  auto addins = LoadAll();
  EXPECT_TRUE(failures.empty());
  ASSERT_EQ(addins.size(), 1u);
  EXPECT_EQ(addins[0]->Registration().ProgID, "KavexTestAddin.Test_Addin");

  addins[0]->Connect(app, ext_cm_Startup);
  addins[0]->StartupComplete();
  EXPECT_EQ(Drafts(), (std::vector<std::string>{"initialised in Outlook 16", "startup complete"}));
  addins.clear();  // the host exits: disconnect, free, unload
  EXPECT_EQ(Drafts().back(), "finalised");
}

// With LoadBehavior 1 the add-in is skipped without a failure being reported. The default
// LoadBehavior from TestAddinClass, 3, loads.
TEST_F(AddinLoaderTest, skipsAddinsThatDoNotLoadAtStartup) {
  TComClassInfo info = test::TestAddinClass();
  info.LoadBehavior = 1;
  RegisterComClass(store, info, kavex::test::TrustedLibrary(PathFromUtf8(KAVEX_TEST_ADDIN)),
                   TRegistrationScope::AllUsers);
  EXPECT_TRUE(LoadAll().empty());
  EXPECT_TRUE(failures.empty());
}

// Three per-user registrations fail in three different ways: a library without the class-object
// entry point, a path with no file, and a working library registered under a class ID it does not
// serve. Only the machine-wide registration of the test add-in loads. The reasons arrive in the
// asserted order, one per failure. For the missing file only the start of the reason is checked.
TEST_F(AddinLoaderTest, reportsAddinsThatCannotBeLoadedAndLoadsTheRest) {
  TComClassInfo broken = test::TestAddinClass();
  broken.ServerName = "Broken";
  broken.ClassID = "{22222222-3333-4444-5555-666666666666}";
  RegisterComClass(store, broken, kavex::test::TrustedLibrary(PathFromUtf8(KAVEX_BROKEN_ADDIN)),
                   TRegistrationScope::PerUser);
  TComClassInfo missing = test::TestAddinClass();
  missing.ServerName = "Missing";
  missing.ClassID = "{33333333-4444-5555-6666-777777777777}";
  RegisterComClass(store, missing, "/nonexistent/libMissing.so", TRegistrationScope::PerUser);
  TComClassInfo wrongClass = test::TestAddinClass();
  wrongClass.ServerName = "WrongClass";
  wrongClass.ClassID = "{44444444-5555-6666-7777-888888888888}";
  RegisterComClass(store, wrongClass, kavex::test::TrustedLibrary(PathFromUtf8(KAVEX_TEST_ADDIN)),
                   TRegistrationScope::PerUser);
  RegisterComClass(store, test::TestAddinClass(),
                   kavex::test::TrustedLibrary(PathFromUtf8(KAVEX_TEST_ADDIN)),
                   TRegistrationScope::AllUsers);

  auto addins = LoadAll();
  ASSERT_EQ(addins.size(), 1u);
  EXPECT_EQ(addins[0]->Registration().ProgID, "KavexTestAddin.Test_Addin");
  ASSERT_EQ(failures.size(), 3u);
  EXPECT_EQ(
      failures[0],
      "Broken.Test_Addin: The add-in Broken.Test_Addin has no DllGetClassObject entry point.");
  EXPECT_NE(failures[1].find("Missing.Test_Addin could not be loaded"), std::string::npos)
      << failures[1];
  EXPECT_EQ(failures[2],
            "WrongClass.Test_Addin: The add-in WrongClass.Test_Addin gave no class object "
            "(0x80040111).");
}

// The failing add-in's library raises from Connect, and the loader leaves it marked as not
// connected. After it is destroyed, showing an inspector must not reach the handler it had
// attached.
TEST_F(AddinLoaderTest, anAddinWhoseConnectFailedIsDisconnectedBeforeItIsUnloaded) {
  TComClassInfo info = test::FailingAddinClass();
  RegisterComClass(store, info, kavex::test::TrustedLibrary(PathFromUtf8(KAVEX_FAILING_ADDIN)),
                   TRegistrationScope::PerUser);
  auto addins = LoadAll();
  ASSERT_EQ(addins.size(), 1u);
  bool raised = false;
  try {
    addins[0]->Connect(app, ext_cm_Startup);
  } catch (const std::exception&) {
    raised = true;
  }
  EXPECT_TRUE(raised);
  EXPECT_FALSE(addins[0]->Connected());
  addins.clear();
  // The handler it had put on the application went with its disconnection.
  app->CreateItem(outlook::olMailItem)->GetInspector()->Display();
  for (const std::string& subject : Drafts()) {
    EXPECT_NE(subject, "inspector seen by the failing add-in");
  }
}

}  // namespace
}  // namespace kavex::platform::addinhost
