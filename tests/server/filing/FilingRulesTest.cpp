// How new mail is filed, the Worldox email profile, and every operation without a server.
#include <gmock/gmock.h>

#include "server/filing/FilingFixture.h"
#include "server/filing/FilingViews.h"
#include "src/server/contract/intCaseInfo.h"
#include "src/server/contract/intContactInfo.h"

namespace kavex::filing_test {
namespace {

// Suite server under the scratch folder "rules". Tests here change the firm's document-management
// setting on it.
class FilingRulesTest : public FilingTest {
 protected:
  static void SetUpTestSuite() { Server = new TFilingServer("rules"); }
  static void TearDownTestSuite() {
    delete Server;
    Server = nullptr;
  }
  // Runs the kavex-appserver firm command against the suite's database. A failed ASSERT returns
  // only from this helper, not from the calling test.
  static void SetDocumentManagement(const std::string& system) {
    std::string output;
    ASSERT_EQ(
        appserver_test::RunAppServer(
            {"firm", "--db", Server->Database().string(), "--document-management", system}, output),
        0);
  }
  static TFilingServer* Server;
};
TFilingServer* FilingRulesTest::Server = nullptr;

// In the table, rroe always gets ftFee. jdoe gets ftJournal only with no document management and
// no fees wanted. pmanager on netdocs gets ftNone.
TEST_F(FilingRulesTest, HowToFileNewEmail) {
  struct Row {
    const char* User;  // jdoe: PM and timekeeper; rroe: timekeeper; pmanager: PM
    const char* DocumentManagement;
    bool WantFees;
    TFileTimerType Expected;
  } rows[] = {
      {"rroe", "none", false, ftFee},        {"rroe", "worldox", false, ftFee},
      {"jdoe", "none", false, ftJournal},    {"jdoe", "none", true, ftFee},
      {"jdoe", "worldox", false, ftFee},     {"jdoe", "other", false, ftFee},
      {"pmanager", "none", true, ftJournal}, {"pmanager", "netdocs", false, ftNone},
  };
  for (const Row& row : rows) {
    SetDocumentManagement(row.DocumentManagement);
    auto facade = MakeFacade("localhost", Server->Port(), row.User, row.WantFees);
    EXPECT_EQ(facade->HowToFileNewEmail(), row.Expected)
        << row.User << ", " << row.DocumentManagement << ", fees " << row.WantFees;
  }
  // Leaves the firm on worldox for the suite's other tests, whatever the last row set.
  SetDocumentManagement("worldox");
}

// The state string is a comma-separated list of name/value pairs taken from the firm's email
// profile. Unused fields appear with type and length 0.
TEST_F(FilingRulesTest, WorldoxEmailProfileAsStateString) {
  auto facade = MakeFacade("localhost", Server->Port());
  const std::string demo =
      "ProfileNum,7,FieldType1,2,FieldLength1,10,FieldType2,3,FieldLength2,10,FieldType3,4,"
      "FieldLength3,3,FieldType4,1,FieldLength4,5,FieldStatic4,EMAIL,FieldType5,0,FieldLength5,0,"
      "FieldType6,0,FieldLength6,0,FieldType7,0,FieldLength7,0";
  EXPECT_EQ(facade->GetWDEmailDataState(), demo);
  // Fetched once: a change on the server reaches only a new facade.
  Server->Exec(
      "UPDATE worldox_fields SET static_value = ?1 WHERE mapping_type = 0 AND "
      "position = 4",
      {"Mail, \"sent\""});
  // Still the demo text: the facade fetched the profile once and does not ask again.
  EXPECT_EQ(facade->GetWDEmailDataState(), demo);
  const std::string changed = MakeFacade("localhost", Server->Port())->GetWDEmailDataState();
  // Restored before the check so a failed expectation does not leave the changed value behind.
  Server->Exec(
      "UPDATE worldox_fields SET static_value = 'EMAIL' WHERE mapping_type = 0 AND "
      "position = 4");
  // A static value containing a comma and quotes comes out wrapped in double quotes, with each
  // inner quote doubled.
  EXPECT_NE(changed.find(",FieldStatic4,\"Mail, \"\"sent\"\"\","), std::string::npos) << changed;
}

// One object serving three view interfaces, so a single Calls list records the order of every
// call. It fixes case 1001, contact 101 and a search list with empty text.
struct TShowViews final : ICaseInfoShowable, IContactInfoShowable, ICasesLoadable {
  std::vector<std::string> Calls;
  std::int32_t GetCaseOID() override { return 1001; }
  void SetCaseInfo(const std::string& a, const std::string& b, const std::string& c,
                   const std::string& d) override {
    Calls.push_back("SetCaseInfo(" + a + b + c + d + ")");
  }
  std::int32_t GetContactOID() override { return 101; }
  void SetContactInfo(const std::string&, const std::string&) override {
    Calls.push_back("SetContactInfo");
  }
  std::uint8_t GetCaseListType() override { return kCaseListSearchCases; }
  std::string GetCaseSearchString() override { return ""; }
  void AddCaseItem(const std::string&, const std::string&, const std::string&, const std::string&,
                   std::int32_t, const std::string&) override {
    Calls.push_back("AddCaseItem");
  }
};

// Starting and then stopping a server yields a port where nothing listens. One row has no host at
// all.
TEST_F(FilingRulesTest, WithoutAServerEveryOperationGivesItsNeutralValue) {
  TFilingServer stopped("rules-stopped");
  const int deadPort = stopped.Port();
  stopped.Stop();
  struct Row {
    const char* Name;
    std::string Host;
    int Port;
  } rows[] = {{"no server address", "", deadPort}, {"server down", "localhost", deadPort}};
  for (const Row& row : rows) {
    auto facade = MakeFacade(row.Host, row.Port);
    TShowViews show;
    facade->CaseShowInfo(show);
    facade->ContactShowInfo(show);
    facade->CaseListReload(show);
    // Only CaseShowInfo writes to the view, with four empty strings. The contact and case-list
    // calls leave it untouched.
    EXPECT_THAT(show.Calls, ::testing::ElementsAre("SetCaseInfo()")) << row.Name;
    std::int32_t clientOID = 5, caseOID = 5;
    facade->ValidateClientCaseCode("ACME", "0001", clientOID, caseOID);
    EXPECT_EQ(clientOID, 0) << row.Name;
    EXPECT_EQ(caseOID, 0) << row.Name;

    TJournalInitView init;
    init.CaseOID = 1001;
    facade->JournalInit(init);
    EXPECT_TRUE(init.Calls.empty()) << row.Name;
    TJournalSaveView save;
    save.Parents.Add(1001, blCase, "ACME-0001", true);
    EXPECT_EQ(facade->JournalSave(save), 0) << row.Name;
    // JournalSave gives 0 without reading the view's parents.
    EXPECT_EQ(save.ParentReads, 0) << row.Name;
    EXPECT_EQ(facade->JournalUpdateData(1, "data"), udrFailed) << row.Name;

    TFeeView fee;
    fee.CaseOID = 1001;
    facade->FeeInit(fee);
    facade->FeeCalc(fee);
    EXPECT_EQ(facade->FeeSave(fee), 0) << row.Name;
    // FeeInit, FeeCalc and FeeSave make no view calls, and FeeSave returns 0.
    EXPECT_TRUE(fee.Calls.empty()) << row.Name;
    EXPECT_EQ(facade->HowToFileNewEmail(), ftNone) << row.Name;
    EXPECT_EQ(facade->GetWDEmailDataState(), "") << row.Name;
  }
  // Failed connections may only raise notifications; a message box would need an answer in the
  // script.
  for (const auto& prompt : User.shown())  // login notifications only, never a message box
    EXPECT_EQ(prompt.kind, platform::ui::PromptKind::Notification) << prompt.text;
}

}  // namespace
}  // namespace kavex::filing_test
