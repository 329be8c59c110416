// The road of a sent email through the add-in module on the in-memory Outlook: the item-send
// handler, the filing dialogs driven by the scripted user, the queue, and the Sent Items upload to
// a real kavex-appserver; and the read pane's Create Fee and Create Journal of the module.
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "SentEmailFixture.h"
#include "appserver/AppServerProcess.h"
#include "platform/outlook/MsgFileReader.h"
#include "platform/outlook/Outlook.h"
#include "platform/windows/registry/Registry.h"
#include "platform/windows/system/TempPath.h"
#include "server/filing/FilingFixture.h"
#include "src/addin/untAddinEmailControler.h"
#include "src/addin/untAddinHooks.h"
#include "src/addin/untDOTimer.h"
#include "src/addin/untDialogWiring.h"
#include "src/addin/untEmailJournalQue.h"
#include "src/itemdata/untSYSIMailItemWrapper.h"
#include "src/itemdata/untSYSJournalInfo.h"
#include "src/itemdata/untSysOfficePropertyAccess.h"
#include "src/server/untAppServer.h"
#include "src/server/untEndPointSettings.h"
#include "src/shared/StreamText.h"
#include "tools/kavex-appserver/EMailStore.h"
#include "tools/kavex-appserver/Store.h"
#include "ui/DialogControls.h"
#include "ui/UiTestSupport.h"

namespace kavex::test {
namespace {

namespace fs = std::filesystem;
namespace outlook = platform::outlook;
namespace windows = platform::windows;
using platform::ui::ModalDialog;
using platform::ui::ModalResult;
using platform::ui::PromptKind;
using ui_test::AsDialog;
using ui_test::Find;
using ui_test::Press;

constexpr std::int32_t kCase = 1001;  // ACME / 0001, Acme v. Widget Co.; its client is contact 101
constexpr std::int32_t kContact = 101;
constexpr std::int32_t kFeeCase = 1002;  // ACME / 0002, a case without phase-tasks

class SentEmailFilingTest : public SentEmailFixture {
 protected:
  // The application object is made once before any dialog can open. One server serves every test
  // in the suite, so its rows and this settings change last through all of them.
  static void SetUpTestSuite() {
    ui_test::EnsureApplication();
    server = new filing_test::TFilingServer("sent-email-filing");
    // A firm without document management: a timekeeper who is also a practice management user
    // files sent mail as journals unless the fee setting says otherwise.
    server->Exec("UPDATE firm_settings SET uses_worldox = 0");
  }
  // Resetting the pointer after the delete leaves the suite in the same state it started from.
  static void TearDownTestSuite() {
    delete server;
    server = nullptr;
  }

  // The port is that of this suite's shared server. wantFees chooses fee mode in the settings. A
  // level, when given, is written as the code level; otherwise any earlier level is removed.
  void StartFiling(bool wantFees = false, std::optional<int> level = std::nullopt) {
    StartFilingAt(server->Port(), wantFees, level);
  }

  // The table name goes straight into the SQL text, so callers pass only literal table names.
  static std::int64_t Count(const char* table) {
    return server->Scalar(std::string("SELECT COUNT(*) FROM ") + table);
  }
  // COALESCE gives 0 for an empty table. The tests read before + 1 as the first row a step adds
  // and before + 2 as the second.
  static std::int64_t Last(const char* table) {
    return server->Scalar(std::string("SELECT COALESCE(MAX(oid), 0) FROM ") + table);
  }
  // The row is read through a store on the server's database, and its data through the email store
  // in the server's data directory by the row's data file name. A missing oid throws, so a test
  // fails instead of reading an empty record.
  static DTJournal Journal(std::int64_t oid, std::string& data) {
    appserver::TAppServerStore store(server->Database());
    std::string dataFile;
    const std::optional<DTJournal> journal =
        store.Journal(static_cast<std::int32_t>(oid), dataFile);
    if (!journal) throw std::runtime_error("no journal " + std::to_string(oid));
    data = appserver::TBOEMailStore(server->DataDir()).Load(dataFile);
    return *journal;
  }
  // The journal's data decoded and read as a message file.
  outlook::testing::MsgFileContents StoredMessage(const std::string& data) {
    // The same file is overwritten on each call, and the parse reads it back at once.
    const fs::path file = folder / "stored.msg";
    std::ofstream(file, std::ios::binary) << DecodeStreamText(data);
    return outlook::testing::ReadMsgFile(file.string());
  }

  static filing_test::TFilingServer* server;
};

filing_test::TFilingServer* SentEmailFilingTest::server = nullptr;

// One send with the Journal Entry dialog confirmed: two journals, the stored message, the queue
// entry, the spent timer and the handler's trace.
TEST_F(SentEmailFilingTest, ASentMailIsJournalledAndItsSentCopyUploaded) {
  StartFiling();
  // The mail is on kCase with no contact and 400 seconds on its timer.
  const auto mail = ComposedMail(kCase, 0, 400);
  const std::string guid = module->PropAccess()->GetItemGuid(mail);
  const std::int64_t before = Last("journals");
  std::string party;
  // The scripted user answers the dialog when the send opens it, reading the party before pressing
  // OK.
  user.drive("TTCJournalEntry", [&party](ModalDialog& d) {
    QDialog& dialog = AsDialog(d);
    party = Find<QLineEdit>(dialog, "edtParty").text().toStdString();
    // The case is checked; the user checks its client too.
    Find<QListWidget>(dialog, "cblJournalSelect").item(1)->setCheckState(Qt::Checked);
    return Press(dialog, "btnOK");
  });

  mail->Send();

  // The streamed text is built only when the assertion fails, so errors.front() is read only when
  // errors holds something.
  ASSERT_TRUE(errors.empty()) << errors.front();
  EXPECT_EQ(party, "Ann Lee");
  // One journal per checked parent: the case and its client.
  ASSERT_EQ(Last("journals"), before + 2);
  std::string data;
  // The first new journal is the case's.
  const DTJournal journal = Journal(before + 1, data);
  EXPECT_EQ(journal.ParentOID, kCase);
  // 400 / 3600 is 0.111 hours, which gives 0.1.
  EXPECT_DOUBLE_EQ(journal.TimeAsHours, 0.1);  // 400 seconds in tenths
  const outlook::testing::MsgFileContents message = StoredMessage(data);
  EXPECT_EQ(message.Message.Text(0x0037), "Settlement draft");
  EXPECT_EQ(message.Message.Text(0x1000), "Please find the draft below.");
  EXPECT_EQ(message.Message.Text(0x0C1A), app->Options().OwnerName);  // the sender: the owner
  ASSERT_EQ(message.Recipients.size(), 1u);
  EXPECT_EQ(message.Recipients[0].Text(0x3001), "Ann Lee");
  // Checked before the value is read, because FindNamed returns a null pointer for a missing name.
  ASSERT_NE(message.FindNamed("KAVEX"), nullptr);
  EXPECT_EQ(message.FindNamed("KAVEX")->Value, outlook::Variant(guid));
  ASSERT_NE(message.FindNamed("KAVEXCASEOID"), nullptr);
  // The case oid is stored as the text "1001", not as a number.
  EXPECT_EQ(message.FindNamed("KAVEXCASEOID")->Value, outlook::Variant("1001"));

  // The queue pairs the mail's guid with the first journal. Handled turns true once the sent copy
  // has been taken for that journal.
  TQueEmailItemList& queue = *module->QueEmailItemList();
  ASSERT_EQ(queue.Count(), 1);
  EXPECT_EQ(queue.Items(0).EmailGuid(), guid);
  EXPECT_EQ(queue.Items(0).JournalOID(), before + 1);
  EXPECT_TRUE(queue.Items(0).Handled());
  // Filing used up the timer's seconds.
  EXPECT_EQ(TimerOf(mail).GetAccumulatedSecondsNow(), 0);
  // The last record between the handler's entry and exit must be its exit record, so the handler
  // ran through to its exit.
  EXPECT_EQ(RecordsBetween("enter|OA-adxOutlookAppEvents1ItemSend",
                           "exit|OA-adxOutlookAppEvents1ItemSend")
                .back(),
            "exit|OA-adxOutlookAppEvents1ItemSend");
  // Each trace line is looked up on its own, so their order is not checked. ContactOID=0 because
  // the mail has no contact.
  const std::vector<std::string> lines = {"AppServer is NOT disabled.",
                                          "itemguid=[" + guid + "]",
                                          "Timer Found!",
                                          "CaseOID=1001",
                                          "ContactOID=0",
                                          "Create Journal",
                                          "CaseOID = 1001",
                                          "Result = " + std::to_string(before + 1)};
  for (const std::string& line : lines) EXPECT_TRUE(HasRecord("message|OA-" + line)) << line;
}

// Each row's path leaves the server unchanged, queues nothing and keeps the timer's 90 seconds.
TEST_F(SentEmailFilingTest, TheTimersOfOtherPathsFileNothingAndKeepTheirSeconds) {
  struct Row {
    const char* name;
    bool wantFees;
    std::int32_t caseOID, contactOID;
    std::string globalState;
    const char* prompt;  // the message the user sees, if any
    // True makes the user press Cancel in the Journal Entry dialog.
    bool cancelJournal;
  } rows[] = {
      {"Send this email", false, kCase, 0, "SpecialSend", nullptr, false},
      {"neither case nor contact", false, 0, 0, "", nullptr, false},
      {"a contact only, filed as a fee", true, 0, kContact, "",
       "Please select a Case before trying to create a Fee.", false},
      {"journal cancelled", false, kCase, 0, "", nullptr, true},
  };
  // Each row starts filing with its own fee setting. It disconnects the module at its end, before
  // the next row starts it again.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    StartFiling(row.wantFees);
    const auto mail = ComposedMail(row.caseOID, row.contactOID, 90);
    // Only the first row sets SpecialSend; the others clear the state.
    module->AppServer()->SetGlobalState(row.globalState);
    // Answers are scripted before the send. user.pending() being 0 afterwards shows each was used.
    if (row.prompt != nullptr) user.answer(PromptKind::Information, row.prompt, ModalResult::OK);
    if (row.cancelJournal) {
      user.drive("TTCJournalEntry", [](ModalDialog& d) { return Press(AsDialog(d), "btnCancel"); });
    }
    const std::int64_t journals = Count("journals"), fees = Count("fees");

    mail->Send();

    EXPECT_TRUE(mail->Sent());
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(Count("journals"), journals);
    EXPECT_EQ(Count("fees"), fees);
    EXPECT_EQ(module->QueEmailItemList()->Count(), 0);
    EXPECT_EQ(TimerOf(mail).GetAccumulatedSecondsNow(), 90);
    EXPECT_EQ(user.pending(), 0u);
    module->OnDisconnection(platform::addinhost::ext_dm_HostShutdown);
  }
  // This is checked once after the loop, because the log spans all rows.
  EXPECT_TRUE(HasRecord("message|OA-** OID not found on Item. Journal or Fee not created."));
}

// 5400 seconds is 1.5 hours, which the fee dialog shows as "1.50".
TEST_F(SentEmailFilingTest, InFeeModeASentMailBecomesAFeeWithTheTimersHoursAndNoUpload) {
  StartFiling(/*wantFees=*/true);
  const auto mail = ComposedMail(kFeeCase, 0, 5400);
  // Journals are counted too, to show fee mode files no journal.
  const std::int64_t journals = Count("journals"), lastFee = Last("fees");
  std::string time;
  user.drive("TTCFeeEntry", [&time](ModalDialog& d) {
    time = Find<QLineEdit>(AsDialog(d), "edtTime").text().toStdString();
    return Press(AsDialog(d), "btnOK");
  });

  mail->Send();

  ASSERT_TRUE(errors.empty()) << errors.front();
  EXPECT_EQ(time, "1.50");
  ASSERT_EQ(Last("fees"), lastFee + 1);
  EXPECT_EQ(server->Scalar("SELECT case_oid FROM fees WHERE oid = " + std::to_string(lastFee + 1)),
            kFeeCase);
  EXPECT_EQ(Count("journals"), journals);
  // A fee queues nothing, so there is no sent copy to upload.
  EXPECT_EQ(module->QueEmailItemList()->Count(), 0);
  EXPECT_EQ(TimerOf(mail).GetAccumulatedSecondsNow(), 0);
  EXPECT_TRUE(HasRecord("message|OA-Create Fee"));
}

// One To recipient gives its name as the party. Two To recipients give "Multiple". Cc recipients
// are left out either way.
TEST_F(SentEmailFilingTest, ThePossiblePartyIsTheOneToRecipientOrMultiple) {
  struct Row {
    const char* name;
    std::vector<std::pair<std::string, int>> recipients;
    const char* party;
  } rows[] = {
      {"two To and a Cc",
       {{"Ann Lee <ann@acme.example>", outlook::olTo},
        {"Bob Moss <bob@acme.example>", outlook::olTo},
        {"Cy Park <cy@acme.example>", outlook::olCC}},
       "Multiple"},
      {"one To and two Cc",
       {{"Cy Park <cy@acme.example>", outlook::olCC},
        {"Bob Moss <bob@acme.example>", outlook::olTo},
        {"Dee Roe <dee@acme.example>", outlook::olCC}},
       "Bob Moss"},
  };
  // Filing starts once for both rows.
  StartFiling();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const auto mail = ComposedMail(kCase, 0, 60);
    // Outlook collections count from 1, so this removes the Ann Lee recipient ComposedMail added.
    mail->Recipients()->Remove(1);
    for (const auto& [text, type] : row.recipients) mail->Recipients()->Add(text)->SetType(type);
    std::string party;
    user.drive("TTCJournalEntry", [&party](ModalDialog& d) {
      party = Find<QLineEdit>(AsDialog(d), "edtParty").text().toStdString();
      // Cancel files nothing; only the party the dialog showed is compared.
      return Press(AsDialog(d), "btnCancel");
    });
    mail->Send();
    EXPECT_EQ(party, row.party);
  }
}

TEST_F(SentEmailFilingTest, AQueuedJournalIsUploadedOnceAndOnlyForItsOwnMail) {
  StartFiling();
  TQueEmailItemList& queue = *module->QueEmailItemList();
  // A journal of a received mail, queued as the read pane's Create Journal does.
  queue.Add("{00000000-0000-0000-0000-0000000000AA}", 1);
  const auto first = ComposedMail(kCase, 0, 60);
  ConfirmJournal();
  first->Send();
  // The queue holds the earlier item and the sent mail's item, in that order.
  ASSERT_EQ(queue.Count(), 2);
  EXPECT_FALSE(queue.Items(0).Handled()) << "another mail's item is not consumed";
  EXPECT_TRUE(queue.Items(1).Handled());

  // The same sent copy arriving again finds nothing unhandled: no second upload.
  const std::int64_t journal = queue.Items(1).JournalOID();
  // Clearing the data file makes a second upload visible: the data read back stays empty only if
  // nothing is uploaded again.
  server->Exec("UPDATE journals SET data_file = '' WHERE oid = " + std::to_string(journal));
  const auto copy = app->GetNamespace("MAPI")->GetDefaultFolder(outlook::olFolderSentMail);
  // The newest item in Sent Items is taken as the sent copy of first. Counting from 1, Count is
  // its index.
  const int last = copy->Items()->Count();
  // The Sent Items handler is called directly, as if the same copy arrived again.
  module->Event_OnSentItemsAddEvent(copy->Items()->Item(last));
  std::string data;
  Journal(journal, data);
  EXPECT_EQ(data, "");
}

TEST_F(SentEmailFilingTest, ACollectionEmailGoesToTheEmailManagerAndIsNotUploaded) {
  StartFiling();
  const auto mail = ComposedMail(kCase, 0, 60);
  TSYSJournalInfoList parents;
  // Filed on the case; the mail also belongs to a collection of the case, not filed here.
  parents.Add(kCase, blCase, "Acme v. Widget Co.", true);
  parents.Add(7001, blCollCase, "Acme collection", false);
  // The parents' state is stored on the mail through the wrapper, so the send handler finds the
  // collection entry.
  TSYSIMailItemWrapper::CreateFrom_MailItem(mail)->SetJournalInfoState(parents.State());
  ConfirmJournal();
  // No Email Manager runs here: the communicator tells the user so.
  user.answer(PromptKind::Warning,
              "Could not communicate from Outlook COM Add-In to Kavex Email Manager.\n\rMake sure "
              "Kavex Email Manager is running.\n\rMake sure Outlook has the correct version of "
              "Outlook COM Add-In.",
              ModalResult::OK);

  mail->Send();

  EXPECT_TRUE(errors.empty());
  EXPECT_TRUE(HasRecord("message|OA-**blCollCase Email**"));
  // The journal is queued but never handled, so no sent copy is uploaded for it.
  ASSERT_EQ(module->QueEmailItemList()->Count(), 1);
  EXPECT_FALSE(module->QueEmailItemList()->Items(0).Handled());
}

TEST_F(SentEmailFilingTest, TheReadPanesFilingOfAReceivedMail) {
  StartFiling();
  // pane is a reference taken before the timer goes to the list, so the test reaches it without
  // looking it up.
  auto timer = std::make_unique<TTimerObj>();
  timer->SetItemGuid("{00000000-0000-0000-0000-0000000000BB}");
  timer->SetAccumulatedSeconds(720);
  TTimerObj& pane = *timer;
  module->TimerObjList()->Add(timer);
  outlook::IncomingMail incoming;
  incoming.SenderName = "Ann Lee";
  incoming.SenderEmailAddress = "ann@acme.example";
  incoming.Subject = "Question on the lease";
  incoming.Body = "Can we meet?";
  const std::shared_ptr<outlook::MailItem> received = app->DeliverMail(incoming);

  // Without a case on the timer: the message, nothing opened.
  user.answer(PromptKind::Information, "Please select a Case before trying to create a Journal.",
              ModalResult::OK);
  user.answer(PromptKind::Information, "Please select a Case before trying to create a Fee.",
              ModalResult::OK);
  // With no case on the timer, both calls return 0 after their information prompt. The two answers
  // above are used in the order journal, then fee.
  EXPECT_EQ(module->CreateJournalForIncomingEmail(&pane, received), 0);
  EXPECT_EQ(module->CreateFee(&pane, received), 0);

  pane.SetCaseOID(kCase);
  const std::int64_t lastJournal = Last("journals");
  ConfirmJournal();
  // The call returns the new journal's oid.
  const std::int32_t oid = module->CreateJournalForIncomingEmail(&pane, received);
  ASSERT_EQ(oid, lastJournal + 1);
  std::string data;
  Journal(oid, data);
  EXPECT_EQ(StoredMessage(data).Message.Text(0x0037), "Question on the lease");
  // A received mail has no sent copy to take its queue item, so the item stays unhandled.
  ASSERT_EQ(module->QueEmailItemList()->Count(), 1);
  EXPECT_FALSE(module->QueEmailItemList()->Items(0).Handled());
  EXPECT_EQ(pane.GetAccumulatedSecondsNow(), 0);

  // The fee takes the case stored on the mail: here none, so the dialog opens without one.
  pane.SetAccumulatedSeconds(60);
  // The sentinel only changes if the dialog opens, so comparing with "" also proves the dialog was
  // shown.
  std::string caseName = "unread";
  user.drive("TTCFeeEntry", [&caseName](ModalDialog& d) {
    caseName = Find<QLineEdit>(AsDialog(d), "edtCaseName").text().toStdString();
    return Press(AsDialog(d), "btnCancel");
  });
  // A cancelled fee returns 0.
  EXPECT_EQ(module->CreateFee(&pane, received), 0);
  EXPECT_EQ(caseName, "");
  EXPECT_EQ(pane.GetAccumulatedSecondsNow(), 60) << "a cancelled fee keeps the seconds";
}

TEST_F(SentEmailFilingTest, BelowTheControllersLevelASendFilesNothing) {
  // At level 6 the module makes no email controller and no folder hook, as the asserts below
  // check.
  StartFiling(false, 6);
  ASSERT_EQ(module->EmailControler(), nullptr);
  ASSERT_EQ(module->FolderHook(), nullptr);
  // A plain mail with no timer or case; the send must still complete.
  auto mail = std::dynamic_pointer_cast<outlook::MailItem>(app->CreateItem(outlook::olMailItem));
  mail->Recipients()->Add("ann@acme.example");
  const std::int64_t journals = Count("journals");
  mail->Send();
  EXPECT_TRUE(mail->Sent());
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(Count("journals"), journals);
}

// A module without forms has no dialogs to fill: the controller files nothing and shows nothing.
TEST_F(SentEmailFilingTest, WithoutItsDialogsTheControllerFilesNothing) {
  StartFiling();
  // With all four hooks cleared, none of the controller's four filing calls has a dialog to show.
  auto& dialogs = AddinDialogHooks();
  dialogs.CreateSentEmailJournal = nullptr;
  dialogs.CreateSentEmailJournalForContact = nullptr;
  dialogs.CreateIncomingEmailJournal = nullptr;
  dialogs.CreateFeeForEmail = nullptr;
  // The controller is made directly, apart from the module.
  TAddinEmailControler controler;
  auto mail = std::dynamic_pointer_cast<outlook::MailItem>(app->CreateItem(outlook::olMailItem));
  const std::int64_t journals = Count("journals");
  // Each call returns 0 and the journal count stays the same.
  EXPECT_EQ(controler.CreateSentEmailJournalForCaseNoData(mail, 1001, 60, "", "", ""), 0);
  EXPECT_EQ(controler.CreateSentEmailJournalForContactNoData(mail, 2001, 60, "", "", ""), 0);
  EXPECT_EQ(controler.CreateNewEmailJournal(mail, 1001, 60), 0);
  EXPECT_EQ(controler.CreateFeeForEmail(mail, 60), 0);
  EXPECT_EQ(Count("journals"), journals);
}

// ---- The controller's message file

TEST_F(SentEmailFilingTest, TheMailsDataIsItsMessageFileAndNoTemporaryFileStays) {
  StartFiling();
  TAddinEmailControler controler;
  auto mail = std::dynamic_pointer_cast<outlook::MailItem>(app->CreateItem(outlook::olMailItem));
  // Even an empty mail is a message file.
  const std::string data = controler.GetDataFromEmail(mail);
  ASSERT_FALSE(data.empty());
  EXPECT_NO_THROW(StoredMessage(data));
  // A null mail gives empty data rather than an error.
  EXPECT_EQ(controler.GetDataFromEmail(nullptr), "");
  // A task item is not a mail, so the cast throws. TearDown still requires that no temporary
  // message file remains.
  EXPECT_THROW(controler.GetDataFromEmail(app->CreateItem(outlook::olTaskItem)), EIntfCastError);
}

TEST_F(SentEmailFilingTest, AMessageFileThatCannotBeMadeReachesTheCaller) {
  StartFiling();
  TAddinEmailControler controler;
  auto mail = std::dynamic_pointer_cast<outlook::MailItem>(app->CreateItem(outlook::olMailItem));
  // TMPDIR points at a folder that does not exist, so writing the temporary message file fails.
  const std::string tmp = std::getenv("TMPDIR");
  setenv("TMPDIR", (folder / "gone").c_str(), 1);
  EXPECT_THROW(controler.GetDataFromEmail(mail), std::runtime_error);
  // EXPECT_THROW does not stop the test, so the old value is restored even when nothing is thrown.
  setenv("TMPDIR", tmp.c_str(), 1);
  // The controller does not create the missing folder.
  EXPECT_FALSE(fs::exists(folder / "gone"));
}

}  // namespace
}  // namespace kavex::test
