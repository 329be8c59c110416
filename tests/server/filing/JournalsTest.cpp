// The facade's journal operations against the stand-in server, read back from its store.
#include <gmock/gmock.h>

#include <fstream>

#include "runtime/DateTime.h"
#include "server/filing/FilingFixture.h"
#include "server/filing/FilingViews.h"
#include "tools/kavex-appserver/EMailStore.h"
#include "tools/kavex-appserver/Store.h"

namespace kavex::filing_test {
namespace {

using ::testing::ElementsAre;

// A single `TFilingServer` named "journals" is created once per suite and shared by every test.
// For that reason the tests measure journal OIDs relative to `LastJournal` and remove any rows
// they insert.
class JournalsTest : public FilingTest {
 protected:
  static void SetUpTestSuite() { Server = new TFilingServer("journals"); }
  static void TearDownTestSuite() {
    delete Server;
    Server = nullptr;
  }
  // Returns a new facade pointed at the shared server's port on every call, so no login or session
  // state carries over between tests.
  static std::unique_ptr<TAppServer> Facade() { return MakeFacade("localhost", Server->Port()); }
  static std::int64_t LastJournal(const TFilingServer& server) {
    // `COALESCE` turns the empty-table `NULL` into 0. New journals are expected to take
    // consecutive OIDs after this value, so `last + 1` is the next journal saved.
    return server.Scalar("SELECT COALESCE(MAX(oid), 0) FROM journals");
  }
  // The baseline save view: action 501, a party, a fixed journal time, and one parent, case 1001,
  // marked for saving. Callers add further parents after it, so the case stays first in parent
  // order.
  static TJournalSaveView CaseJournal() {
    TJournalSaveView view;
    view.ActionOID = 501;
    view.Party = "Acme Corporation";
    view.JournalDateTime = EncodeDateTime(2026, 12, 14, 9, 30, 0, 0);
    // The final `true` is the save mark; the no-marked-parents test clears it with
    // `SetShouldSave(false)`.
    view.Parents.Add(1001, blCase, "ACME-0001", true);
    return view;
  }
  static TFilingServer* Server;
};
TFilingServer* JournalsTest::Server = nullptr;

TEST_F(JournalsTest, JournalInitOffersActionsAndParty) {
  // The email actions in the order the server returns them, each with its default seconds.
  const std::vector<TAction> email{{502, "Incoming Email", 180}, {501, "Sent Email", 360}};
  struct Row {
    const char* Name;
    TJournalType Type;
    std::int32_t CaseOID, ContactOID;
    std::string Party;
    std::vector<TAction> Actions;
    std::optional<std::int32_t> Current;
    std::optional<std::string> PartyShown;
    // `std::nullopt` in any expected column means the matching setter must not be called at all.
    std::optional<TCaseContact> CaseContact;
  } rows[] = {
      {"sent, party from the case's client", jtSentEmail, 1001, 0, "", email, 501,
       "Acme Corporation", TCaseContact{101, "ACME", "Acme Corporation", "Acme Corporation"}},
      {"incoming, party from the contact", jtIncomingEmail, 0, 104, "", email, 502, "John Smith",
       std::nullopt},
      {"known party kept", jtSentEmail, 1004, 0, "Mayor's office", email, 501, "Mayor's office",
       TCaseContact{103, "CITY", "City of Springfield", "Springfield, City of"}},
      {"document, nothing preselected",
       jtDoc,
       0,
       0,
       "",
       {{503, "Document", 600}},
       std::nullopt,
       std::nullopt,
       std::nullopt},
  };
  auto facade = Facade();
  for (const Row& row : rows) {
    TJournalInitView view;
    view.Type = row.Type;
    view.CaseOID = row.CaseOID;
    view.ContactOID = row.ContactOID;
    view.Party = row.Party;
    // The timestamp is taken just before the call, so the `JournalDateTime` the facade sets must
    // fall between this moment and `Now()` afterwards, which shows it stamps the current time.
    const TDateTime before = Now();
    facade->JournalInit(view);
    EXPECT_EQ(view.Actions, row.Actions) << row.Name;
    EXPECT_EQ(view.CurrentAction, row.Current) << row.Name;
    EXPECT_EQ(view.PartyShown, row.PartyShown) << row.Name;
    EXPECT_EQ(view.CaseContact, row.CaseContact) << row.Name;
    EXPECT_EQ(view.BillTimeVisible, true) << row.Name;  // jdoe is a timekeeper
    ASSERT_TRUE(view.JournalDateTime) << row.Name;
    EXPECT_GE(*view.JournalDateTime, before) << row.Name;
    EXPECT_LE(*view.JournalDateTime, Now()) << row.Name;
  }
}

TEST_F(JournalsTest, JournalInitPreselectsTheFirstSentActionInTheReversedList) {
  // Two more actions holding SENT, after the demo ones in the server's order: the last one wins.
  Server->Exec(
      "INSERT INTO codes (oid, list_type, code_type, code, description, description2, seq) VALUES "
      "(511, 18, 'JournalAction', 'email', 'Sent Reply', 'abc', 5), "
      "(512, 18, 'JournalAction', 'Email', 'Sent Forward', '', 6)");
  // The expected list shows the new codes before the demo ones and in reverse of their `seq`
  // values (6, then 5), both with 0 seconds. 512 ends up first and is the one preselected.
  TJournalInitView view;
  auto facade = Facade();
  facade->JournalInit(view);
  // The inserted codes are deleted before any check runs, so the shared server is restored
  // whatever the expectations find.
  Server->Exec("DELETE FROM codes WHERE oid IN (511, 512)");
  EXPECT_THAT(view.Actions,
              ElementsAre(TAction{512, "Sent Forward", 0}, TAction{511, "Sent Reply", 0},
                          TAction{502, "Incoming Email", 180}, TAction{501, "Sent Email", 360}));
  EXPECT_EQ(view.CurrentAction, 512);
}

// Of the five parents, four are marked and contact 102 is not. That gives four journals, one per
// marked parent, with consecutive OIDs in parent order. `JournalSave` returns the first of these
// OIDs.
TEST_F(JournalsTest, JournalSaveMakesOneJournalPerMarkedParent) {
  TJournalSaveView view = CaseJournal();
  view.Notes = "Re: supply contract";
  view.Data = "the encoded email";
  view.Time = Currency::Parse("0.25");
  view.BillTime = true;
  view.Parents.Add(101, blContacts, "ACME", true);
  view.Parents.Add(102, blContacts, "BLUE", false);
  view.Parents.Add(77, blEvent, "Hearing", true);
  view.Parents.Add(103, blCollCase, "collection", true);
  const std::int64_t last = LastJournal(*Server);
  const std::int32_t oid = Facade()->JournalSave(view);
  ASSERT_EQ(oid, last + 1);  // the case journal, first in parent order
  // The count is 4 and not 5 because the unmarked contact 102 gets no journal.
  ASSERT_EQ(LastJournal(*Server), last + 4);

  appserver::TAppServerStore store(Server->Database());
  const appserver::TBOEMailStore emails(Server->DataDir());
  // The expected type for each parent in order. Case maps to `Case`, contacts to `Contact`, the
  // event to `Event`, and the collection case 103 is also stored as a `Contact` with parent 103.
  struct Expected {
    ETObjectType Type;
    std::int32_t ParentOID;
  } expected[] = {{ETObjectType_Case, 1001},
                  {ETObjectType_Contact, 101},
                  {ETObjectType_Event, 77},
                  {ETObjectType_Contact, 103}};
  for (int i = 0; i < 4; ++i) {
    std::string dataFile;
    // `Journal` also fills `dataFile` with the name of the journal's email data file, which
    // `emails.Load` then reads.
    const auto journal = store.Journal(oid + i, dataFile);
    ASSERT_TRUE(journal) << i;
    EXPECT_EQ(journal->ParentType, expected[i].Type) << i;
    EXPECT_EQ(journal->ParentOID, expected[i].ParentOID) << i;
    EXPECT_EQ(journal->PersonOID, 1) << i;
    EXPECT_EQ(journal->ActionOID, 501) << i;
    EXPECT_EQ(journal->Party, "Acme Corporation") << i;
    EXPECT_EQ(journal->Notes, "Re: supply contract") << i;
    // The time entered as "0.25" is stored as 0.25 hours.
    EXPECT_DOUBLE_EQ(journal->TimeAsHours, 0.25) << i;
    EXPECT_TRUE(journal->CaptureTime) << i;
    EXPECT_DOUBLE_EQ(journal->JournalDateTime, view.JournalDateTime) << i;
    // Each of the four journals gets the same email data.
    EXPECT_EQ(emails.Load(dataFile), "the encoded email") << i;
  }
}

// Unmarking the case and adding only an unmarked contact leaves nothing to save. The facade must
// still read the parents exactly once, return 0, and add no rows.
TEST_F(JournalsTest, JournalSaveWithoutMarkedParentsSavesNothing) {
  TJournalSaveView view = CaseJournal();
  view.Parents.GetItem(0).SetShouldSave(false);
  view.Parents.Add(101, blContacts, "ACME", false);
  const std::int64_t last = LastJournal(*Server);
  EXPECT_EQ(Facade()->JournalSave(view), 0);
  EXPECT_EQ(view.ParentReads, 1);
  EXPECT_EQ(LastJournal(*Server), last);
}

// Parents are saved one after another. The case journal saved before the refused parent is not
// undone, and the server's error reaches the caller as an exception.
TEST_F(JournalsTest, JournalSaveLetsServerErrorsThrough) {
  TJournalSaveView view = CaseJournal();
  view.Parents.Add(424242, blContacts, "gone", true);  // the server refuses this parent
  const std::int64_t last = LastJournal(*Server);
  EXPECT_THROW(Facade()->JournalSave(view), std::exception);
  EXPECT_EQ(LastJournal(*Server), last + 1);  // the case journal before it stays saved
}

TEST_F(JournalsTest, JournalUpdateDataStoresTheEmailData) {
  auto facade = Facade();
  TJournalSaveView view = CaseJournal();
  const std::int32_t oid = facade->JournalSave(view);
  ASSERT_GT(oid, 0);
  // The explicit length, 31, covers every byte of the literal including its terminator. This keeps
  // the embedded NUL and the text after it, which a plain `const char*` constructor would cut off.
  const std::string data = std::string("line 1\r\nline 2 \xC3\xBF,\"quoted\"\0end", 31);
  EXPECT_EQ(facade->JournalUpdateData(oid, data), udrStored);

  appserver::TAppServerStore store(Server->Database());
  std::string dataFile;
  const auto journal = store.Journal(oid, dataFile);
  ASSERT_TRUE(journal);
  EXPECT_EQ(appserver::TBOEMailStore(Server->DataDir()).Load(dataFile), data);
  // Only the data changes; the fields written at save time are read back as they were.
  EXPECT_EQ(journal->Party, "Acme Corporation");  // the other fields stay as saved
  EXPECT_EQ(journal->ActionOID, 501);

  // The server faults on a journal it does not have: dropped silently, the caller learns it.
  EXPECT_EQ(facade->JournalUpdateData(oid + 1000, "no such journal"), udrFailed);
  // A missing journal shows no prompt to the user; the failure is reported only through the return
  // value.
  EXPECT_TRUE(User.shown().empty());
}

TEST_F(JournalsTest, JournalUpdateDataReportsTheEmailStoreFault) {
  // A data folder that is a file: the server's email store cannot create its files.
  const auto blocker = Server->Database().parent_path() / "not-a-folder";
  { std::ofstream(blocker) << "x"; }
  // A second server, alive only for this test, is given the file as its data folder. The shared
  // server is left untouched.
  TFilingServer faulty("journals-faulty", blocker);
  auto facade = MakeFacade("localhost", faulty.Port());
  TJournalSaveView view = CaseJournal();
  const std::int32_t oid = facade->JournalSave(view);
  ASSERT_GT(oid, 0);
  const std::string text =
      "An Email Journal failed to update because the Kavex App Server faulted. Journal OID = " +
      std::to_string(oid);
  // The exact error prompt expected: error kind, text ending in the journal OID, caption "Error",
  // and an OK button only.
  platform::ui::ExpectedPrompt box;
  box.kind = platform::ui::PromptKind::Error;
  box.text = text;
  box.caption = "Error";
  box.buttons = platform::ui::Buttons::OK;
  User.expect(box);
  // The result is primed with `udrStored` so the final check proves the call itself returned
  // `udrFailed`.
  TUpdateDataResult result = udrStored;
  EXPECT_NO_THROW(result = facade->JournalUpdateData(oid, "the encoded email"));
  EXPECT_EQ(result, udrFailed);
  // No expected prompt is left pending, so the error box was shown exactly as described.
  EXPECT_EQ(User.pending(), 0u);
}

}  // namespace
}  // namespace kavex::filing_test
