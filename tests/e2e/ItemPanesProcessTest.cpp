// The appointment and task panes of the real add-in in kavex-outlook, walked through by script
// against kavex-appserver: pick a matter, save, open again; cancel; clear; hidden for a person
// whose appointments the firm does not synchronise.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "appserver/AppServerWorld.h"
#include "tests/e2e/E2eProcess.h"
#include "tools/kavex-appserver/Store.h"

namespace kavex::e2e {
namespace {

constexpr char kPassword[] = "item panes 7";
constexpr char kAppointment[] =
    "\"Calendar\" \"Deposition preparation - Alvarez v. Northgate Properties\"";
constexpr char kTask[] = "\"Tasks\" \"Draft response to the motion to compel\"";

// The same walk for either sample item: its window opens with the pane and the item's case.
std::string ClassifyWalk(const std::string& pItem) {
  return "open " + pItem +
         "\n"
         "expect lblClientCase \"Client-Matter\"\n"
         "expect edtClientCaseNum \"\"\n"
         "press btnClientCaseLookup\n"
         "expect-dialog TTCCaseLookup\n"
         "type SearchBox \"acme\"\n"
         "key SearchBox Enter\n"
         "choose DBCtrlGrid \"ACME-0001 Acme Corporation\"\n"
         "press btnOK\n"
         "expect edtClientCaseNum \"ACME-0001\"\n"
         "press btnSaveClose\n"
         "open " +
         pItem +
         "\n"
         "expect edtClientCaseNum \"ACME-0001\"\n"
         "expect edtClientName \"Acme Corporation\"\n"
         "expect edtCaseName \"Acme v. Widget Co.\"\n"
         "press btnClientCaseLookup\n"
         "expect-dialog TTCCaseLookup\n"
         "press btnCancel\n"
         "expect edtClientCaseNum \"ACME-0001\"\n"
         "press sbtnClearClassification\n"
         "expect edtClientCaseNum \"\"\n"
         "press btnSaveClose\n"
         "open " +
         pItem +
         "\n"
         "expect edtClientCaseNum \"\"\n"
         "expect edtCaseName \"\"\n"
         "close\n";
}

class ItemPanesProcessTest : public ::testing::Test {
 protected:
  // One server for the suite; its world points the registry and the temp folders into itself.
  static void SetUpTestSuite() {
    // Pat Manager logs in too.
    World = new appserver_test::TAppServerWorld("e2e-item-panes", KAVEX_TOOLS_BUILD_DIR, kPassword,
                                                [](const std::filesystem::path& pDatabase) {
                                                  appserver::TAppServerStore(pDatabase).SetPassword(
                                                      "pmanager", kPassword);
                                                });
  }
  static void TearDownTestSuite() {
    delete World;
    World = nullptr;
  }

  // The add-in registered in the world's registry, its settings pointing at the world's server.
  void Register(const std::string& pUser) {
    appserver_test::MakeFacade("localhost", World->Port(), pUser, kPassword);
    const auto library = Folder / "libKavexPlenwiseOutlookAddin.so";
    std::filesystem::copy_file(KAVEX_ADDIN_LIBRARY, library,
                               std::filesystem::copy_options::overwrite_existing);
    const TRunResult registered = RunProgram({KAVEX_REGSVR, "/s", library.string()}, Folder);
    ASSERT_EQ(registered.ExitCode, 0) << registered.Err;
  }

  // pTimeout: how long a step waits for its control, in seconds.
  TRunResult Walk(const std::string& pScript, const char* pTimeout = "10") {
    const auto script = Folder / "walk.txt";
    std::ofstream(script) << pScript;
    return RunProgram({KAVEX_OUTLOOK, "--headless", "--fresh-mailbox", "--step-timeout", pTimeout,
                       "--script", script.string()},
                      Folder);
  }

  static inline appserver_test::TAppServerWorld* World = nullptr;
  std::filesystem::path Folder =
      ScratchFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
};

TEST_F(ItemPanesProcessTest, PickSaveReopenCancelAndClearOnTheSampleAppointmentAndTask) {
  Register("jdoe");
  const TRunResult run = Walk(ClassifyWalk(kAppointment) + ClassifyWalk(kTask));
  EXPECT_EQ(run.ExitCode, 0) << run.Out << run.Err;
  EXPECT_EQ(MissingInOrder(
                run.Out, {"started with 1 add-in(s) connected", std::string("open ") + kAppointment,
                          "choose DBCtrlGrid \"ACME-0001 Acme Corporation\"",
                          "press sbtnClearClassification", std::string("open ") + kTask,
                          "press sbtnClearClassification", "walk-through done", "stopped"}),
            "")
      << run.Out;
}

// Pat Manager's firm synchronises his tasks but not his appointments.
TEST_F(ItemPanesProcessTest, TheAppointmentPaneHidesWhereTheTaskPaneShows) {
  Register("pmanager");
  const TRunResult run =
      Walk(std::string("open ") + kTask + "\nexpect lblClientCase \"Client-Matter\"\nclose\nopen " +
               kAppointment +
               "\nexpect edtSubject \"Deposition preparation - "
               "Alvarez v. Northgate Properties\"\npress btnClientCaseLookup\n",
           "2");
  EXPECT_EQ(run.ExitCode, 2) << run.Out << run.Err;
  EXPECT_NE(run.Err.find("step 6 (line 6) failed: btnClientCaseLookup is not visible"),
            std::string::npos)
      << run.Err;
}

}  // namespace
}  // namespace kavex::e2e
