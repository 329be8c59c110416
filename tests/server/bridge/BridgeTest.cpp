// The facade as the add-in uses it (settings saved as the Settings dialog saves them) against the
// Linux kavex-appserver of scripts/appserver-bridge.sh: in the Windows build from under Wine.
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>

#include "runtime/DateTime.h"
#include "src/server/untAppServer.h"
#include "src/server/untNetworkInfo.h"
#include "tests/server/bridge/AppServerBridge.h"
#include "tests/server/filing/FilingViews.h"
#include "tests/server/session/SessionSettings.h"

namespace kavex::bridge_test {
namespace {

using filing_test::TCaseListView;
using filing_test::TCaseRow;
using filing_test::TCliMat;
using filing_test::TFeeView;
using filing_test::TJournalSaveView;
using session_test::CapturedPrompts;
using session_test::LoginLogLines;
using session_test::WriteSetting;
using session_test::WriteSettings;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using Lines = std::vector<std::string>;

class BridgeTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Server = ReadBridgedServer();
    UseTheBridgedSecrets(Server);
  }
  void SetUp() override { TEndPointHelper::ResetForTesting(); }
  // jdoe's saved settings. The host by name: the settings take 127.0.0.1 for "not set".
  static void SaveSettings(bool useOSID, const std::string& password, int port = Server.Port) {
    WriteSettings("localhost", port, useOSID, "jdoe", password);
  }
  static inline TBridgedServer Server;
};

TEST_F(BridgeTest, BothLoginsSucceed) {
  for (const bool useOSID : {true, false}) {
    SCOPED_TRACE(useOSID ? "trusted" : "user and password");
    CapturedPrompts prompts(true);
    SaveSettings(useOSID, Server.Password);
    TAppServer server;
    ASSERT_TRUE(server.Connect(false)) << ::testing::PrintToString(server.InternalLog());
    ASSERT_NE(server.LoginInfo(), nullptr);
    EXPECT_EQ(server.LoginInfo()->PersonOID, 1);
    EXPECT_TRUE(server.HasBeenAuthenticated());
    EXPECT_EQ(server.InternalLog(), LoginLogLines(useOSID, server.LoginInfo()->ServerVersion));
    EXPECT_TRUE(prompts.Notifications().empty());
    EXPECT_FALSE(server.CaseLabel().empty());
  }
}

TEST_F(BridgeTest, AWrongPasswordIsRefusedWithTheUsersMessage) {
  CapturedPrompts prompts(true);
  SaveSettings(false, Server.Password + "x");
  TAppServer server;
  EXPECT_FALSE(server.Connect(false));
  EXPECT_TRUE(server.IsDisabled());
  EXPECT_EQ(server.LoginInfo(), nullptr);
  EXPECT_EQ(prompts.Notifications(), Lines{std::string(session_test::kTitle) + "|Login Failed"});
}

TEST_F(BridgeTest, CaseListsComeFromTheServer) {
  CapturedPrompts prompts(true);
  SaveSettings(false, Server.Password);
  TAppServer facade;
  struct Row {
    std::uint8_t Type;
    std::string Search;
    std::vector<std::int32_t> OIDs;
  } rows[] = {
      {kCaseListMyCases, "acme", {1003, 1001}},
      {kCaseListSearchCases, "acme", {1001, 1002}},
      {kCaseListSearchCases, "zoning", {1004}},
      {kCaseListSearchCases, "", {1001, 1002, 1003, 1004}},
  };
  for (const Row& row : rows) {
    TCaseListView view(row.Type, row.Search);
    facade.CaseListReload(view);
    EXPECT_THAT(view.OIDs(), ElementsAreArray(row.OIDs)) << int{row.Type} << " " << row.Search;
  }
  TCaseListView mine(kCaseListMyCases, "");
  facade.CaseListReload(mine);
  EXPECT_THAT(
      mine.Rows,
      ElementsAre(
          TCaseRow{"BLUE", "0001", "Bluebird Holdings", "Bluebird Merger", 1003, "Merger"},
          TCaseRow{"ACME", "0001", "Acme Corporation", "Acme v. Widget Co.", 1001, "Widget"}));
  EXPECT_TRUE(prompts.Notifications().empty());
}

// What this saves the bridge's journals check reads back from the server's store on Linux
// (tests/server/bridge/CMakeLists.txt).
TEST_F(BridgeTest, AJournalIsSavedWithItsEmailData) {
  CapturedPrompts prompts(true);
  SaveSettings(false, Server.Password);
  TAppServer facade;
  TJournalSaveView view;
  view.ActionOID = 501;
  view.Party = "Acme Corporation";
  view.Notes = "Filed through the bridge";
  view.Time = Currency::Parse("0.25");
  view.BillTime = true;
  view.JournalDateTime = EncodeDateTime(2026, 12, 14, 9, 30, 0, 0);
  view.Parents.Add(1001, blCase, "ACME-0001", true);
  const std::int32_t oid = facade.JournalSave(view);
  ASSERT_GT(oid, 0);
  EXPECT_EQ(facade.JournalUpdateData(oid, "line 1\r\nline 2 \xC3\xBF end"), udrStored);
  // A journal the server does not have: dropped silently, the caller learns it.
  EXPECT_EQ(facade.JournalUpdateData(oid + 1000, "no such journal"), udrFailed);
  EXPECT_TRUE(prompts.Notifications().empty());
}

// The Fee Entry dialog's three calls: the case's tasks and activities, the server's rate and
// rounding, and the save, which the firm's rules may refuse.
TEST_F(BridgeTest, AFeeIsShownCalculatedAndSaved) {
  CapturedPrompts prompts(true);
  SaveSettings(false, Server.Password);
  TAppServer facade;
  TFeeView view;
  view.CaseOID = 1001;
  facade.FeeInit(view);
  EXPECT_EQ(view.CliMat,
            (TCliMat{"Client-Matter", "ACME-0001", "Acme Corporation", "Acme v. Widget Co."}));
  EXPECT_EQ(view.Timekeeper, "Jane Doe");
  EXPECT_EQ(view.Tasks.size(), 3u);
  EXPECT_EQ(view.Activities.size(), 4u);

  view.ActivityCode = "A103";
  view.Time = Currency::Parse("1.25");
  facade.FeeCalc(view);
  EXPECT_EQ(view.RateDesc, std::make_pair(std::string("A103 rate"), Currency::Parse("300")));
  EXPECT_EQ(view.TimeShown, Currency::Parse("1.3"));
  EXPECT_EQ(view.Amount, Currency::Parse("390"));

  view.PhaseCode = "L100";
  view.TaskCode = "L110";
  view.ReleaseOnSave = true;
  view.Notes = "Fee filed through the bridge";
  view.FeeDate = EncodeDate(2026, 12, 14);
  const std::int32_t oid = facade.FeeSave(view);
  EXPECT_GT(oid, 0);
  // An activity the firm does not know: refused, nothing saved.
  view.ActivityCode = "Z999";
  EXPECT_EQ(facade.FeeSave(view), 0);
  EXPECT_TRUE(prompts.Notifications().empty());
}

// A server that answers one call wrongly: that call fails as the dialog and the upload see it, and
// the next call is served again; a slow answer is waited for. What the journals check reads back
// (tests/server/bridge/CMakeLists.txt): an HTTP 500 or garbage stored nothing ("Refused by a fault"
// is not there); an answer in a stranger's envelope came after the server had done the work, so
// that journal is there, and the data the failed uploads sent was replaced by the last one.
TEST_F(BridgeTest, AFaultyAnswerFailsThatCallAloneAndTheNextIsServed) {
  CapturedPrompts prompts(true);
  SaveSettings(false, Server.Password);
  TAppServer facade;
  ASSERT_TRUE(facade.Connect(false));
  const auto journal = [](const std::string& notes) {
    TJournalSaveView view;
    view.ActionOID = 501;
    view.Notes = notes;
    view.JournalDateTime = EncodeDateTime(2026, 12, 14, 11, 0, 0, 0);
    view.Parents.Add(1002, blCase, "ACME-0002", true);
    return view;
  };
  const auto breakNextRequest = [](const std::string& fault) {
    std::ofstream(Server.Folder / "fault") << fault;
  };
  TJournalSaveView kept = journal("Saved between faults");
  const std::int32_t oid = facade.JournalSave(kept);
  ASSERT_GT(oid, 0);
  struct Row {
    const char* Fault;
    const char* Notes;
  } rows[] = {{"http500", "Refused by a fault"},
              {"garbage", "Refused by a fault"},
              {"wrong-envelope", "Answered in a stranger's envelope"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Fault);
    breakNextRequest(row.Fault);
    TJournalSaveView refused = journal(row.Notes);
    EXPECT_THROW(facade.JournalSave(refused), std::exception);
    EXPECT_FALSE(std::filesystem::exists(Server.Folder / "fault")) << "the server took the fault";
    breakNextRequest(row.Fault);
    EXPECT_EQ(facade.JournalUpdateData(oid, "refused data"), udrFailed);
    EXPECT_EQ(facade.JournalUpdateData(oid, "kept data"), udrStored);
  }
  breakNextRequest("delay:1500");
  TJournalSaveView slow = journal("Saved slowly");
  EXPECT_GT(facade.JournalSave(slow), oid);
  EXPECT_TRUE(prompts.Notifications().empty());
}

// The CA-file setting while the object lives; an empty name is no setting.
class ScopedCAFile {
 public:
  explicit ScopedCAFile(const std::string& file) { WriteSetting("CAFile", file); }
  ~ScopedCAFile() { WriteSetting("CAFile", ""); }
  ScopedCAFile(const ScopedCAFile&) = delete;
  ScopedCAFile& operator=(const ScopedCAFile&) = delete;
};

// The server's certificate is for localhost, signed by the bridge's test CA, which the system
// does not trust: only the CA file naming that CA lets the probe choose HTTPS.
TEST_F(BridgeTest, HttpsServesTheSessionOnlyWhenTheCAFileNamesTheSigningCA) {
  struct Row {
    const char* Name;
    std::string CAFile;
    bool Trusted;
  } rows[] = {
      {"the signing CA", Server.CAFile, true},
      {"another CA", Server.OtherCAFile, false},
      {"no CA file: the system's trust", "", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    TEndPointHelper::ResetForTesting();
    const ScopedCAFile caFile(row.CAFile);
    CapturedPrompts prompts(true);
    SaveSettings(false, Server.Password, Server.HttpsPort);
    TAppServer facade;
    EXPECT_EQ(facade.Connect(false), row.Trusted) << ::testing::PrintToString(facade.InternalLog());
    EXPECT_EQ(TEndPointHelper::HttpsAvailable, row.Trusted);
    EXPECT_FALSE(TEndPointHelper::HttpAvailable);  // the TLS port answers no plain HTTP
    EXPECT_TRUE(prompts.Notifications().empty());
    if (!row.Trusted) {
      EXPECT_EQ(facade.LoginInfo(), nullptr);
      continue;
    }
    ASSERT_NE(facade.LoginInfo(), nullptr);
    EXPECT_EQ(facade.LoginInfo()->PersonOID, 1);
    TCaseListView view(kCaseListSearchCases, "zoning");
    facade.CaseListReload(view);
    EXPECT_THAT(view.OIDs(), ElementsAre(1004));
  }
}

// HTTPS once chosen stays chosen; when the CA file no longer names the signing CA, the login's
// request is refused at the server's certificate: the user is told, and the journal it was for
// never reaches the server's store (the bridge's journals check, CMakeLists.txt).
TEST_F(BridgeTest, AnUntrustedChainRefusesTheRequestAndTheUserIsTold) {
  {
    const ScopedCAFile caFile(Server.CAFile);
    SaveSettings(false, Server.Password, Server.HttpsPort);
    TAppServer trusted;
    ASSERT_TRUE(trusted.Connect(false)) << ::testing::PrintToString(trusted.InternalLog());
    ASSERT_TRUE(TEndPointHelper::HttpsAvailable);
  }
  struct Row {
    const char* Name;
    std::string CAFile;
    const char* Reason;  // Wine's WinHTTP names no reason for the system's refusal
  } rows[] = {{"another CA", Server.OtherCAFile, "SSL certificate problem"},
              {"no CA file", "", "SSL"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    const ScopedCAFile caFile(row.CAFile);
    CapturedPrompts prompts(true);
    TAppServer facade;
    TJournalSaveView view;
    view.ActionOID = 501;
    view.Notes = "Refused at the certificate";
    view.JournalDateTime = EncodeDateTime(2026, 12, 14, 10, 0, 0, 0);
    view.Parents.Add(1001, blCase, "ACME-0001", true);
    EXPECT_EQ(facade.JournalSave(view), 0);
    EXPECT_EQ(facade.LoginInfo(), nullptr);
    EXPECT_TRUE(TEndPointHelper::HttpsAvailable);
    const Lines shown = prompts.Notifications();
    ASSERT_EQ(shown.size(), 1u);
    const std::string told = std::string(session_test::kTitle) + "|Login Failed - Exception: ";
    EXPECT_EQ(shown[0].rfind(told, 0), 0u) << shown[0];
    EXPECT_NE(shown[0].find(row.Reason), std::string::npos) << shown[0];
  }
}

}  // namespace
}  // namespace kavex::bridge_test
