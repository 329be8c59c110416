// The facade's fee operations against the stand-in server, saved fees read back from its store.
#include <gmock/gmock.h>

#include "runtime/DateTime.h"
#include "server/filing/FilingFixture.h"
#include "server/filing/FilingViews.h"
#include "tools/kavex-appserver/Store.h"

namespace kavex::filing_test {
namespace {

// Shorthand so the row tables can write Currency values as text.
Currency C(const char* text) { return Currency::Parse(text); }

// Same layout as CasesTest, with its own server and database under the scratch folder "fees".
class FeesTest : public FilingTest {
 protected:
  static void SetUpTestSuite() { Server = new TFilingServer("fees"); }
  static void TearDownTestSuite() {
    delete Server;
    Server = nullptr;
  }
  static std::unique_ptr<TAppServer> Facade() { return MakeFacade("localhost", Server->Port()); }
  static TFilingServer* Server;
};
TFilingServer* FeesTest::Server = nullptr;

// Only case 1001 has a task set. For case 0 or an unknown case, the client-matter line falls back
// to "-" with empty names. Timekeeper, activities and the two display flags come out the same in
// every row, whatever case is chosen.
TEST_F(FeesTest, FeeInitShowsCaseTasksAndActivities) {
  const std::vector<TCaseTask> litigation{
      {301, "L100", "L110", "L100-L110", "Fact Investigation/Development", false},
      {302, "L100", "L120", "L100-L120", "Analysis/Strategy", false},
      {303, "L200", "L210", "L200-L210", "Pleadings", true}};
  struct Row {
    const char* Name;
    std::int32_t CaseOID;
    TCliMat CliMat;
    std::vector<TCaseTask> Tasks;
  } rows[] = {
      {"case with a task set",
       1001,
       {"Client-Matter", "ACME-0001", "Acme Corporation", "Acme v. Widget Co."},
       litigation},
      {"case without one",
       1002,
       {"Client-Matter", "ACME-0002", "Acme Corporation", "Acme Trademark Filing"},
       {}},
      {"no case yet", 0, {"Client-Matter", "-", "", ""}, {}},
      {"case unknown to the server", 999, {"Client-Matter", "-", "", ""}, {}},
  };
  auto facade = Facade();
  for (const Row& row : rows) {
    TFeeView view;
    view.CaseOID = row.CaseOID;
    facade->FeeInit(view);
    EXPECT_EQ(view.CliMat, row.CliMat) << row.Name;
    EXPECT_EQ(view.Tasks, row.Tasks) << row.Name;
    EXPECT_EQ(view.Timekeeper, "Jane Doe") << row.Name;
    EXPECT_EQ(view.Activities,
              (std::vector<std::pair<std::string, std::string>>{{"A101", "Plan and prepare for"},
                                                                {"A102", "Research"},
                                                                {"A103", "Draft/revise"},
                                                                {"A104", "Review/analyze"}}))
        << row.Name;
    EXPECT_EQ(view.ShowDollars, true) << row.Name;
    EXPECT_EQ(view.TimeInHundredths, true) << row.Name;
  }
}

// Time goes up to the next tenth before pricing. 1.25 becomes 1.3, giving 1.3 × 300 = 390, and
// 0.01 becomes 0.1, giving 0.1 × 250 = 25 rather than 2.5. An activity with its own rate overrides
// the person's standard rate of 250.
TEST_F(FeesTest, FeeCalcShowsTheServersRateTimeAndAmount) {
  struct Row {
    const char* Name;
    std::string Activity;
    Currency Time;
    std::string RateDesc;
    Currency Rate, RoundedTime, Amount;
  } rows[] = {
      {"activity with its own rate", "A103", C("1.25"), "A103 rate", C("300"), C("1.3"), C("390")},
      {"person's rate", "A101", C("0.5"), "Standard rate", C("250"), C("0.5"), C("125")},
      {"no activity", "", C("0.01"), "Standard rate", C("250"), C("0.1"), C("25")},
  };
  auto facade = Facade();
  for (const Row& row : rows) {
    TFeeView view;
    view.CaseOID = 1001;
    view.ActivityCode = row.Activity;
    view.Time = row.Time;
    facade->FeeCalc(view);
    EXPECT_EQ(view.RateDesc, std::make_pair(row.RateDesc, row.Rate)) << row.Name;
    EXPECT_EQ(view.TimeShown, row.RoundedTime) << row.Name;
    EXPECT_EQ(view.Amount, row.Amount) << row.Name;
  }
  // For case 999 FeeCalc throws, and the view must have received no calls before the exception.
  TFeeView refused;  // a case the server does not know: its refusal reaches the dialog
  refused.CaseOID = 999;
  EXPECT_THROW(facade->FeeCalc(refused), std::exception);
  EXPECT_TRUE(refused.Calls.empty());
}

// An invalid task code is still saved when release was asked for, but stored unreleased. A task
// that needs an activity, or an unknown activity, is refused: FeeSave returns 0 and no fee row is
// added.
TEST_F(FeesTest, FeeSaveRetriesAnInvalidTaskCodeUnreleased) {
  struct Row {
    const char* Name;
    std::string Phase, Task, Activity;
    bool Release;
    bool Saved, StoredReleased;
  } rows[] = {
      {"valid task, released", "L100", "L110", "A102", true, true, true},
      {"unreleased without a task", "", "", "A102", false, true, false},
      {"invalid task code: saved unreleased", "L900", "L999", "A102", true, true, false},
      {"task needing an activity: refused", "L200", "L210", "", true, false, false},
      {"unknown activity: refused", "L100", "L110", "Z999", true, false, false},
  };
  auto facade = Facade();
  // Opens the server's database directly so each saved fee is read back exactly as the server
  // stored it.
  appserver::TAppServerStore store(Server->Database());
  for (const Row& row : rows) {
    TFeeView view;
    view.CaseOID = 1001;
    view.PhaseCode = row.Phase;
    view.TaskCode = row.Task;
    view.ActivityCode = row.Activity;
    view.ReleaseOnSave = row.Release;
    view.Time = C("0.75");
    // The row name goes into the notes, so each stored fee can be traced to its row.
    view.Notes = std::string("fee: ") + row.Name;
    view.FeeDate = EncodeDate(2026, 12, 1);
    // Read before saving: a saved fee must take the next OID, and a refused one must leave the
    // maximum unchanged.
    const std::int64_t last = Server->Scalar("SELECT COALESCE(MAX(oid), 0) FROM fees");
    const std::int32_t oid = facade->FeeSave(view);
    if (!row.Saved) {
      EXPECT_EQ(oid, 0) << row.Name;
      EXPECT_EQ(Server->Scalar("SELECT COALESCE(MAX(oid), 0) FROM fees"), last) << row.Name;
      continue;
    }
    ASSERT_EQ(oid, last + 1) << row.Name;
    const auto fee = store.Fee(oid);
    ASSERT_TRUE(fee) << row.Name;
    EXPECT_EQ(fee->ReleaseOnSave, row.StoredReleased) << row.Name;
    EXPECT_EQ(fee->CaseOID, 1001) << row.Name;
    // Person 1 is expected because the default user jdoe saved the fee.
    EXPECT_EQ(fee->PersonOID, 1) << row.Name;
    EXPECT_EQ(fee->Notes, view.Notes) << row.Name;
    EXPECT_EQ(fee->EditTime, C("0.75")) << row.Name;
    EXPECT_EQ(fee->PhaseCode, row.Phase) << row.Name;
    EXPECT_EQ(fee->TaskCode, row.Task) << row.Name;
    EXPECT_EQ(fee->ServiceCode, row.Activity) << row.Name;
    // Dates are compared as doubles, with a tolerance for floating-point noise.
    EXPECT_DOUBLE_EQ(fee->Date, EncodeDate(2026, 12, 1)) << row.Name;
  }
}

}  // namespace
}  // namespace kavex::filing_test
