// The compose and read email panes, docked by the forms manager on the in-memory Outlook and shown
// with cases from kavex-appserver; the user's clicks go through the panes' real controls.
#include <gmock/gmock.h>

#include <QAbstractButton>
#include <QApplication>
#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/addinhost/AddinModule.h"
#include "platform/addinhost/qt/OlFormsManager.h"
#include "platform/outlook/Inspector.h"
#include "platform/outlook/MemoryApplication.h"
#include "platform/outlook/Outlook.h"
#include "platform/ui/CrashReporter.h"
#include "runtime/Exceptions.h"
#include "src/addin/intAddinModule.h"
#include "src/addin/untAddinHooks.h"
#include "src/addin/untDOTimer.h"
#include "src/addin/untDialogWiring.h"
#include "src/diagnostics/MsgTransceiver.h"
#include "src/diagnostics/untLogger.h"
#include "src/itemdata/untSYSJournalInfo.h"
#include "src/itemdata/untSysOfficePropertyAccess.h"
#include "src/ui/frmTCCaseLookup.h"
#include "src/ui/frmUITaskPaneEmailNew.h"
#include "src/ui/frmUITaskPaneEmailRead.h"
#include "src/ui/untCaseListModel.h"
#include "support/FakeTimerClock.h"
#include "ui/UiTestSupport.h"

namespace kavex::ui_test {
namespace {

namespace outlook = platform::outlook;
namespace addinhost = platform::addinhost;
using platform::ui::ModalDialog;
using platform::ui::ModalResult;
using platform::ui::PromptKind;
using ::testing::Contains;

// An item GUID text written on read mails so their panes find the timer listed under the same key.
// A digit is appended per loop pass to keep the two passes apart.
constexpr char kGuid[] = "{6B1E0C2A-3F4D-4E5B-8A9C-0D1E2F3A4B5C}";
constexpr char kErrorTest[] = "Do you wish to test the Error Reporting?";

// Keeps only plain log messages, for the Contains checks. Entry and exit traces are dropped.
class TLines final : public ILogInterface {
 public:
  void Log(std::string_view pMsg) override { Lines.emplace_back(pMsg); }
  void En(std::string_view pMsg) override {}
  void Ex(std::string_view pMsg) override {}
  void SetActive(bool) override {}
  bool GetActive() override { return true; }
  std::string Contents() override { return {}; }
  std::vector<std::string> Lines;
};

// The module as the read pane reaches it: records what it is handed and files like the real one
// (the timer is reset after a successful filing).
class TFakeModule final : public IAddinModule {
 public:
  // A snapshot taken at the moment of the call: fee or journal, the timer and mail handed over,
  // and the timer's running state, seconds and case.
  struct TCall {
    bool Fee;
    TTimerObj* Timer;
    std::shared_ptr<outlook::MailItem> Mail;
    bool Running;
    std::int32_t Seconds, CaseOID;
  };
  std::int32_t CreateFee(TTimerObj* pTimerObj,
                         const std::shared_ptr<outlook::MailItem>& pMail) override {
    return File(true, pTimerObj, pMail);
  }
  std::int32_t CreateJournalForIncomingEmail(
      TTimerObj* pTimerObj, const std::shared_ptr<outlook::MailItem>& pMail) override {
    return File(false, pTimerObj, pMail);
  }
  std::vector<TCall> Calls;

 private:
  // The snapshot is taken before ResetTime, so Running and Seconds show what the pane handed over.
  // The fixed nonzero OID stands for a successful filing.
  std::int32_t File(bool pFee, TTimerObj* pTimer, const std::shared_ptr<outlook::MailItem>& pMail) {
    Calls.push_back({pFee, pTimer, pMail, pTimer->TimerRunning(), pTimer->AccumulatedSeconds(),
                     pTimer->CaseOID()});
    pTimer->ResetTime();
    return 7001;
  }
};

// Adds a text user property with this name and value on the item.
void SetVisible(outlook::OutlookItem& pItem, const std::string& pName, const std::string& pValue) {
  pItem.UserProperties()->Add(pName, outlook::olText, false, 1)->SetValue(outlook::Variant(pValue));
}

// Writes the value through the property accessor under its public string schema name, not as a
// user property. The check in AMailThatIsOnlyReadIsNeverChanged reads the GUID back through that
// accessor.
void SetHidden(outlook::OutlookItem& pItem, std::string_view pName, const std::string& pValue) {
  pItem.PropertyAccessor()->SetProperty(PublicStringSchemaName(pName), outlook::Variant(pValue));
}

// The boxes may be line edits or labels: line edit text is used when the control is one, otherwise
// the control is looked up again as a label.
std::string Text(QWidget& pPane, const char* pName) {
  QWidget& control = Find<QWidget>(pPane, pName);
  if (auto* edit = qobject_cast<QLineEdit*>(&control)) return edit->text().toStdString();
  return Find<QLabel>(pPane, pName).text().toStdString();
}

// Case number, client name and case name, in that order, for whole-vector comparisons.
std::vector<std::string> Boxes(QWidget& pPane) {
  return {Text(pPane, "edtClientCaseNum"), Text(pPane, "edtClientName"),
          Text(pPane, "edtCaseName")};
}

// Presses a control the user can see.
void Press(QWidget& pPane, const char* pName) {
  QAbstractButton& button = Find<QAbstractButton>(pPane, pName);
  if (!button.isVisible() || !button.isEnabled())
    throw std::runtime_error(std::string(pName) + " cannot be pressed now");
  button.click();
}

bool Shows(QWidget& pPane, const char* pName) { return Find<QWidget>(pPane, pName).isVisible(); }

// A left-button release at (3, 3) inside the widget, with the given keyboard modifiers held.
void ReleaseMouseOver(QWidget& pWidget, Qt::KeyboardModifiers pModifiers) {
  const QPointF at(3, 3);
  QMouseEvent release(QEvent::MouseButtonRelease, at, pWidget.mapToGlobal(at), Qt::LeftButton,
                      Qt::NoButton, pModifiers);
  QApplication::sendEvent(&pWidget, &release);
}

// The TIMERTICK data change sent to the application UI group. The panes update their shown time
// when it arrives, as the timer tests show.
void Tick() {
  TorMsgTransceiver::SendMessageToGroup(mgpApplicationUI, msgDataChange, nullptr,
                                        TorVariant("TIMERTICK"));
}

// Each test gets an in-memory mail application, an add-in module and a forms manager that docks
// the compose and read panes. SetUp connects them in order and ends by wiring the shared objects;
// TearDown undoes those steps in reverse.
class TaskPanesTest : public DialogTest {
 protected:
  static void SetUpTestSuite() { StartServer("task-panes"); }
  static void TearDownTestSuite() { StopServer(); }

  void SetUp() override {
    DialogTest::SetUp();
    ClearAddinHooks();
    InitializeDialogWiring();
    // Every error the module catches is written to the crash report file and its message recorded
    // in Errors. Tests check that Errors is empty or holds the exact message.
    module.SetErrorHandler([this](std::exception_ptr pError) {
      platform::ui::CrashReporter(Report).report(pError);
      try {
        std::rethrow_exception(pError);
      } catch (const std::exception& error) {
        Errors.emplace_back(error.what());
      }
    });
    // Each inspector gets one shown 1000 by 300 window with a vertical layout, created on first
    // request and kept in Windows by the inspector's address. The manager docks the pane inside
    // it.
    manager.SetInspectorContainer([this](outlook::Inspector& pInspector) {
      auto& window = Windows[&pInspector];
      if (!window) {
        window = std::make_unique<QWidget>();
        window->resize(1000, 300);
        new QVBoxLayout(window.get());
        window->show();
      }
      return window.get();
    });
    module.OnConnection(app, addinhost::ext_cm_Startup);
    // The compose pane is registered for mails being written and the read pane for mails being
    // read. Initialize runs after both are registered.
    manager.AddItem(addinhost::insMail, addinhost::imCompose,
                    TaskPaneClass(TTaskPaneKind::EmailCompose));
    manager.AddItem(addinhost::insMail, addinhost::imRead, TaskPaneClass(TTaskPaneKind::EmailRead));
    manager.Initialize();
    // Wiring comes last, handing the panes the facade, property access, timers and log.
    Wire(Facade.get());
  }

  void TearDown() override {
    // The running module is cleared first, so no pane hands work to a TFakeModule that has already
    // gone out of scope.
    SetRunningAddinModule(nullptr);
    manager.Finalize();
    module.OnDisconnection(addinhost::ext_dm_HostShutdown);
    RunClassUnwiring();
    ClearAddinHooks();
    Windows.clear();
    // Runs the deletes that widgets queued with deleteLater, so none are left over for the next
    // test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    std::filesystem::remove(Report);
    DialogTest::TearDown();
  }

  // The start-up stages that hand the shared objects to the dialogs and panes.
  void Wire(TAppServer* pServer) {
    const TAddinSharedObjects shared{pServer, &Access, &Timers, &Log, {}};
    // Every wiring stage is run, first to last, with the same shared set. Rewiring with another
    // facade goes through here too.
    for (int stage = kFirstWiringStage; stage <= kLastWiringStage; ++stage)
      RunClassWiring(stage, shared);
  }

  // Addressed and with a subject, so it can be sent.
  std::shared_ptr<outlook::MailItem> NewMail() {
    auto mail = std::dynamic_pointer_cast<outlook::MailItem>(app->CreateItem(outlook::olMailItem));
    mail->SetTo("legal@acme.example");
    mail->SetSubject("Supply contract");
    return mail;
  }
  // Delivered as an already read mail, so it opens with the read pane.
  std::shared_ptr<outlook::MailItem> ReceivedMail() {
    outlook::IncomingMail incoming;
    incoming.SenderName = "Acme Legal";
    incoming.SenderEmailAddress = "legal@acme.example";
    incoming.Subject = "Widget delivery";
    incoming.Body = "Please see the attached schedule.";
    incoming.UnRead = false;
    return app->DeliverMail(incoming);
  }

  // Displaying the inspector makes the manager dock the pane. Open throws if the docked form is
  // not of the requested class.
  template <class TPane>
  TPane& Open(const std::shared_ptr<outlook::MailItem>& pMail) {
    auto inspector = pMail->GetInspector();
    inspector->Display();
    auto* pane = dynamic_cast<TPane*>(manager.FormOf(*inspector));
    if (pane == nullptr) throw std::runtime_error("no pane of that class was docked");
    return *pane;
  }

  // A timer for this GUID on a clock the test moves.
  TTimerObj& ListTimer(const std::string& pGuid) {
    auto timer = std::make_unique<TTimerObj>(Clock);
    timer->SetItemGuid(pGuid);
    TTimerObj& listed = *timer;
    EXPECT_GE(Timers.Add(timer), 0);
    return listed;
  }

  std::shared_ptr<outlook::MemoryApplication> app = outlook::MemoryApplication::Create();
  addinhost::TadxCOMAddInModule module;
  addinhost::TadxOlFormsManager manager{module};
  std::map<outlook::Inspector*, std::unique_ptr<QWidget>> Windows;
  TOfficePropertyAccess Access;
  TTimerObjList Timers;
  TLines Log;
  TFakeTimerClock Clock{45000.5};
  std::vector<std::string> Errors;
  // Named with the run's random seed and removed in TearDown.
  std::filesystem::path Report =
      std::filesystem::temp_directory_path() /
      ("task-panes-bugreport-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
       ".txt");
};

TEST_F(TaskPanesTest, EmptyItemsShowEmptyBoxesAndOnlyTheComposedMailIsMarked) {
  auto composed = NewMail();
  auto& compose = Open<TUITaskPaneEmailNew>(composed);
  EXPECT_EQ(compose.Caption(), "Kavex");
  EXPECT_EQ(Text(compose, "lblClientCase"), "Client-Matter");
  EXPECT_EQ(Boxes(compose), (std::vector<std::string>{"", "", ""}));
  EXPECT_EQ(Text(compose, "lblTimerTime"), "00:00:00");
  EXPECT_TRUE(Shows(compose, "btnStartTimer"));
  EXPECT_FALSE(Shows(compose, "btnStopTimer"));
  // Opening the compose pane gives the mail an item GUID and writes it on the mail. The read pane
  // below leaves its received mail unmarked, with no GUID and no user properties.
  EXPECT_FALSE(compose.ItemGuid().empty());
  EXPECT_EQ(compose.ItemGuid(), Access.GetItemGuid(composed));
  EXPECT_THAT(Log.Lines, Contains("Journal Info [Is Blank]"));
  // No classification shown: no timer yet.
  EXPECT_EQ(Timers.Count(), 0);

  auto received = ReceivedMail();
  auto& read = Open<TUITaskPaneEmailRead>(received);
  EXPECT_EQ(Boxes(read), (std::vector<std::string>{"", "", ""}));
  EXPECT_EQ(Text(read, "lblTimerTime"), "00:00:00");
  EXPECT_TRUE(read.ItemGuid().empty());
  EXPECT_EQ(received->UserProperties()->Count(), 0);
  EXPECT_TRUE(Errors.empty());
}

// The first case or contact parent in the journal info decides the classification, and a
// collection or event parent is passed over. Only a case or contact also gets a timer listed under
// the pane's GUID.
TEST_F(TaskPanesTest, JournalInformationGivesTheComposedMailItsFirstParent) {
  struct Row {
    const char* Name;
    std::vector<TSYSJournalInfo> Parents;
    std::int32_t CaseOID, ContactOID;
    std::vector<std::string> Shown;
    const char* Line;
  } rows[] = {
      {"case",
       {{104, blCollection, "Collection", true}, {1001, blCase, "Acme v. Widget Co.", true}},
       1001,
       0,
       {"ACME-0001", "Acme Corporation", "Acme v. Widget Co."},
       "Case Journal Info found!"},
      {"contact first",
       {{101, blContacts, "Acme Corporation", true}, {1003, blCase, "Bluebird Merger", true}},
       0,
       101,
       {"ACME", "Acme Corporation", ""},
       "Contact Journal Info found!"},
      {"neither", {{7, blEvent, "Hearing", true}}, 0, 0, {"", "", ""}, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    Log.Lines.clear();
    auto mail = NewMail();
    TSYSJournalInfoList parents;
    for (const TSYSJournalInfo& parent : row.Parents)
      parents.Add(parent.ParentOID(), parent.ParentType(), parent.ParentDescription(), true);
    // The journal info is stored as a hidden property, which the compose pane reads when it is
    // docked.
    SetHidden(*mail, kPropJournalInfo, parents.State());

    auto& pane = Open<TUITaskPaneEmailNew>(mail);
    EXPECT_EQ(Access.GetCaseOID(mail), row.CaseOID);
    EXPECT_EQ(Access.GetContactOID(mail), row.ContactOID);
    EXPECT_EQ(Boxes(pane), row.Shown);
    EXPECT_THAT(Log.Lines, Contains("Journal Info [Not Blank]"));
    EXPECT_THAT(Log.Lines,
                Contains("Journal Info List Count - " + std::to_string(row.Parents.size())));
    if (row.Line != nullptr) {
      EXPECT_THAT(Log.Lines, Contains(row.Line));
      // Shown with a classification: the send step finds the mail's timer by its GUID.
      TTimerObj* timer = Timers.GetTimer(pane.ItemGuid());
      ASSERT_NE(timer, nullptr);
      EXPECT_EQ(timer->CaseOID(), row.CaseOID);
      EXPECT_EQ(timer->ContactOID(), row.ContactOID);
      EXPECT_FALSE(timer->TimerRunning());
    } else {
      EXPECT_EQ(Timers.GetTimer(pane.ItemGuid()), nullptr);
    }
  }
}

// Time counts only while started. Start, 5 s, stop, 60 s stopped, start and 3 s show 00:00:08;
// reset starts again from 0, and 2 s show 00:00:02.
TEST_F(TaskPanesTest, StartStopStartContinuesResetCountsFromZeroAndTicksShowTheTime) {
  auto mail = NewMail();
  auto& pane = Open<TUITaskPaneEmailNew>(mail);
  TTimerObj& timer = ListTimer(pane.ItemGuid());

  Press(pane, "btnStartTimer");
  EXPECT_TRUE(timer.TimerRunning());
  EXPECT_FALSE(Shows(pane, "btnStartTimer"));
  EXPECT_TRUE(Shows(pane, "btnStopTimer"));
  // The stop button takes the start button's place.
  EXPECT_EQ(Find<QWidget>(pane, "btnStopTimer").geometry(),
            Find<QWidget>(pane, "btnStartTimer").geometry());
  Clock.AdvanceMilliSeconds(5000);
  Tick();
  EXPECT_EQ(Text(pane, "lblTimerTime"), "00:00:05");

  Press(pane, "btnStopTimer");
  EXPECT_FALSE(timer.TimerRunning());
  EXPECT_EQ(timer.AccumulatedSeconds(), 5);
  EXPECT_TRUE(Shows(pane, "btnStartTimer"));
  EXPECT_FALSE(Shows(pane, "btnStopTimer"));
  Clock.AdvanceMilliSeconds(60000);  // stopped: not counted
  Tick();
  EXPECT_EQ(Text(pane, "lblTimerTime"), "00:00:05");

  Press(pane, "btnStartTimer");
  Clock.AdvanceMilliSeconds(3000);
  Tick();
  EXPECT_EQ(Text(pane, "lblTimerTime"), "00:00:08");

  Press(pane, "btnStopTimer");
  Press(pane, "btnResetTimer");
  EXPECT_EQ(Text(pane, "lblTimerTime"), "00:00:00");
  EXPECT_EQ(timer.AccumulatedSeconds(), 0);
  Press(pane, "btnStartTimer");
  Clock.AdvanceMilliSeconds(2000);
  Tick();
  EXPECT_EQ(Text(pane, "lblTimerTime"), "00:00:02");

  // Closing the mail window stops the time.
  mail->GetInspector()->Close(outlook::olDiscard);
  EXPECT_FALSE(timer.TimerRunning());
  EXPECT_EQ(timer.AccumulatedSeconds(), 2);
  EXPECT_TRUE(Errors.empty());
}

TEST_F(TaskPanesTest, LookupPicksOrCancelsAndClearSetsTheTimersCaseToZero) {
  auto mail = NewMail();
  auto& pane = Open<TUITaskPaneEmailNew>(mail);

  // A script that returns Cancel without touching the dialog. A first Cancel leaves the mail
  // without a case.
  User.drive("TTCCaseLookup", [](ModalDialog&) { return ModalResult::Cancel; });
  Press(pane, "btnClientCaseLookup");
  EXPECT_EQ(Access.GetCaseOID(mail), 0);
  EXPECT_EQ(Boxes(pane), (std::vector<std::string>{"", "", ""}));

  // Makes the row whose case OID role is 1001 current and returns OK, so that case is picked.
  User.drive("TTCCaseLookup", [](ModalDialog& pDialog) {
    QListView& grid = Find<QListView>(AsDialog(pDialog), "DBCtrlGrid");
    for (int row = 0; row < grid.model()->rowCount(); ++row) {
      if (grid.model()->index(row, 0).data(TCaseListModel::CaseOIDRole).toInt() == 1001)
        grid.setCurrentIndex(grid.model()->index(row, 0));
    }
    return ModalResult::OK;
  });
  Press(pane, "btnClientCaseLookup");
  EXPECT_EQ(Access.GetCaseOID(mail), 1001);
  EXPECT_EQ(Boxes(pane),
            (std::vector<std::string>{"ACME-0001", "Acme Corporation", "Acme v. Widget Co."}));
  TTimerObj* timer = Timers.GetTimer(pane.ItemGuid());
  ASSERT_NE(timer, nullptr);
  EXPECT_EQ(timer->CaseOID(), 1001);

  // Cancelling now leaves the picked case where it is.
  User.drive("TTCCaseLookup", [](ModalDialog&) { return ModalResult::Cancel; });
  Press(pane, "btnClientCaseLookup");
  EXPECT_EQ(Access.GetCaseOID(mail), 1001);
  EXPECT_EQ(Text(pane, "edtClientCaseNum"), "ACME-0001");

  // Set directly so the clear can be seen to leave the contact alone: only the case OID and the
  // timer's case go to 0.
  Access.SetContactOID(mail, 101);
  Press(pane, "sbtnClearClassification");
  EXPECT_EQ(Access.GetCaseOID(mail), 0);
  EXPECT_EQ(Access.GetContactOID(mail), 101);
  EXPECT_EQ(timer->CaseOID(), 0);
  EXPECT_EQ(Boxes(pane), (std::vector<std::string>{"", "", ""}));
}

// Each row sets the firm's three document management flags and opens a read mail as the given
// user. The pane is shown with a fee button, a journal button or neither. With the first flag set
// and a user lacking rights, no pane is shown.
TEST_F(TaskPanesTest, FilingDestinationsFollowThePersonAndTheFirmsDocumentManagement) {
  struct Row {
    const char* User;
    const char* Worldox;
    const char* NetDocs;
    const char* Other;
    bool PaneShown, Fee, Journal;
  } rows[] = {
      {"jdoe", "0", "0", "0", true, true, true},        {"jdoe", "1", "0", "0", true, true, false},
      {"jdoe", "0", "1", "0", true, true, false},       {"jdoe", "0", "0", "1", true, true, false},
      {"rroe", "0", "0", "0", true, true, false},        // not a practice management user
      {"pmanager", "0", "0", "0", true, false, true},    // not a timekeeper
      {"pmanager", "1", "0", "0", false, false, false},  // no rights: no pane
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.User) + " " + row.Worldox + row.NetDocs + row.Other);
    Server().Exec(
        "UPDATE firm_settings SET uses_worldox = ?1, uses_netdocs = ?2, uses_other_dm = ?3",
        {row.Worldox, row.NetDocs, row.Other});
    // A new facade for this row's user. Wire hands it to the panes, and the fixture's facade is
    // put back at the end of the pass.
    auto facade = filing_test::MakeFacade("localhost", Server().Port(), row.User);
    Wire(facade.get());
    auto mail = ReceivedMail();
    auto& pane = Open<TUITaskPaneEmailRead>(mail);
    EXPECT_EQ(pane.isVisible(), row.PaneShown);
    if (row.PaneShown) {
      EXPECT_EQ(Shows(pane, "sbtnCreateFee"), row.Fee);
      EXPECT_EQ(Shows(pane, "sbtnCreateJournal"), row.Journal);
    }
    mail->GetInspector()->Close(outlook::olDiscard);
    Wire(Facade.get());
  }
  // Restores the first flag on and the other two off, the state the tests below switch off and
  // back on.
  Server().Exec("UPDATE firm_settings SET uses_worldox = 1, uses_netdocs = 0, uses_other_dm = 0");
  EXPECT_TRUE(Errors.empty());
}

TEST_F(TaskPanesTest, CreateFeeAndCreateJournalHandTheStoppedTimerAndTheMailToTheModule) {
  // With the first flag off, the read pane shows both the fee and the journal button, as the first
  // row of the previous test does.
  Server().Exec("UPDATE firm_settings SET uses_worldox = 0");
  TFakeModule fake;
  SetRunningAddinModule(&fake);
  for (const bool fee : {true, false}) {
    SCOPED_TRACE(fee ? "fee" : "journal");
    auto mail = ReceivedMail();
    // The mail carries the GUID as a visible property and case 1001 as a hidden one, so the pane
    // finds the listed timer and shows that case.
    SetVisible(*mail, std::string(kPropItemGuid), kGuid + std::to_string(fee));
    SetHidden(*mail, kPropCaseOID, "1001");
    TTimerObj& timer = ListTimer(kGuid + std::to_string(fee));
    auto& pane = Open<TUITaskPaneEmailRead>(mail);
    EXPECT_EQ(pane.CaseOIDShown(), 1001);
    EXPECT_EQ(Text(pane, "edtCaseName"), "Acme v. Widget Co.");

    Press(pane, "btnStartTimer");
    Clock.AdvanceMilliSeconds(7000);
    // Pressed while the timer runs: the module receives it stopped, with its 7 s and case 1001.
    Press(pane, fee ? "sbtnCreateFee" : "sbtnCreateJournal");
    ASSERT_EQ(fake.Calls.size(), 1u);
    const TFakeModule::TCall& call = fake.Calls.front();
    EXPECT_EQ(call.Fee, fee);
    EXPECT_EQ(call.Timer, &timer);
    EXPECT_EQ(call.Mail, mail);
    EXPECT_FALSE(call.Running);
    EXPECT_EQ(call.Seconds, 7);
    EXPECT_EQ(call.CaseOID, 1001);
    // The fake's ResetTime shows in the pane as zero, with the start button back.
    EXPECT_EQ(Text(pane, "lblTimerTime"), "00:00:00");
    EXPECT_TRUE(Shows(pane, "btnStartTimer"));
    EXPECT_FALSE(Shows(pane, "btnStopTimer"));
    fake.Calls.clear();
  }
  Server().Exec("UPDATE firm_settings SET uses_worldox = 1");
}

TEST_F(TaskPanesTest, AMailThatIsOnlyReadIsNeverChanged) {
  Server().Exec("UPDATE firm_settings SET uses_worldox = 0");
  auto mail = ReceivedMail();
  auto& pane = Open<TUITaskPaneEmailRead>(mail);
  // No user properties, no readable GUID property and the mail still saved. In other words,
  // opening and using the pane wrote nothing to the mail.
  const auto unchanged = [&] {
    EXPECT_EQ(mail->UserProperties()->Count(), 0);
    EXPECT_TRUE(mail->PropertyAccessor()
                    ->GetProperties({PublicStringSchemaName(kPropItemGuid)})
                    .front()
                    .IsError());
    EXPECT_TRUE(mail->Saved());
  };
  // A tick, a reset and a journal request without a running module all leave the mail unchanged.
  Tick();
  Press(pane, "btnResetTimer");
  // Without a running module nothing can be filed, and nothing is marked.
  Press(pane, "sbtnCreateJournal");
  unchanged();

  // Filing it marks it: its timer and the mail share the new key.
  TFakeModule fake;
  SetRunningAddinModule(&fake);
  Press(pane, "sbtnCreateJournal");
  ASSERT_EQ(fake.Calls.size(), 1u);
  // The filing creates the pane's GUID, writes it on the mail and lists the handed timer under it.
  EXPECT_FALSE(pane.ItemGuid().empty());
  EXPECT_EQ(Access.GetItemGuid(mail), pane.ItemGuid());
  EXPECT_EQ(fake.Calls.front().Timer, Timers.GetTimer(pane.ItemGuid()));

  // So does starting the timer of another read mail; closing its window then stops the time.
  auto other = ReceivedMail();
  auto& otherPane = Open<TUITaskPaneEmailRead>(other);
  Press(otherPane, "btnStartTimer");
  EXPECT_EQ(Access.GetItemGuid(other), otherPane.ItemGuid());
  TTimerObj* timer = Timers.GetTimer(otherPane.ItemGuid());
  ASSERT_NE(timer, nullptr);
  EXPECT_TRUE(timer->TimerRunning());
  other->GetInspector()->Close(outlook::olDiscard);
  EXPECT_FALSE(timer->TimerRunning());
  Server().Exec("UPDATE firm_settings SET uses_worldox = 1");
  EXPECT_TRUE(Errors.empty());
}

TEST_F(TaskPanesTest, AnOIDPropertyThatIsNoNumberReadsAsNoCase) {
  // Both an empty and a non-numeric OID text read as no case, in both panes: the pane stays
  // visible with empty boxes and case OID 0.
  for (const char* text : {"", "abc"}) {
    for (const bool compose : {true, false}) {
      SCOPED_TRACE(std::string(compose ? "compose '" : "read '") + text + "'");
      auto mail = compose ? NewMail() : ReceivedMail();
      SetVisible(*mail, std::string(kPropItemGuid), kGuid);
      SetVisible(*mail, std::string(kPropCaseOID), text);
      SetVisible(*mail, std::string(kPropContactOID), text);
      QWidget* pane = compose ? static_cast<QWidget*>(&Open<TUITaskPaneEmailNew>(mail))
                              : &Open<TUITaskPaneEmailRead>(mail);
      EXPECT_TRUE(pane->isVisible());
      EXPECT_EQ(Boxes(*pane), (std::vector<std::string>{"", "", ""}));
      EXPECT_EQ(dynamic_cast<ICaseInfoShowable&>(*pane).GetCaseOID(), 0);
      mail->GetInspector()->Close(outlook::olDiscard);
    }
  }
  EXPECT_TRUE(Errors.empty());
}

TEST_F(TaskPanesTest, SendThisEmailSendsWithSpecialSendAndEmptiesTheStateAfter) {
  std::vector<std::string> states;
  // Records the facade's global state at each send, to see its value while the mail is going out.
  app->ItemSend().Connect([&](std::shared_ptr<outlook::OutlookItem>, bool&) {
    states.push_back(Facade->GlobalState());
  });
  auto mail = NewMail();
  auto& pane = Open<TUITaskPaneEmailNew>(mail);
  auto& menu = Find<QMenu>(pane, "PopupMenuEasterEgg");

  // A plain click on the label opens nothing; with Ctrl held the menu opens.
  ReleaseMouseOver(Find<QLabel>(pane, "lblClientCase"), Qt::NoModifier);
  EXPECT_FALSE(menu.isVisible());
  ReleaseMouseOver(Find<QLabel>(pane, "lblClientCase"), Qt::ControlModifier);
  EXPECT_TRUE(menu.isVisible());
  QAction* send = menu.findChild<QAction*>("pmiSendEmail");
  ASSERT_NE(send, nullptr);
  EXPECT_EQ(send->text(), "Send this email");
  // The menu is hidden before the action is triggered, so the send runs with no popup shown.
  menu.hide();
  send->trigger();
  EXPECT_TRUE(mail->Sent());
  // The state is SpecialSend during the send and empty again once it is done.
  EXPECT_EQ(states, (std::vector<std::string>{"SpecialSend"}));
  EXPECT_EQ(Facade->GlobalState(), "");
  EXPECT_TRUE(Errors.empty());

  // Outlook refuses a mail without recipients: the error goes to the handler, the state is empty.
  auto unaddressed = NewMail();
  unaddressed->SetTo("");
  auto& second = Open<TUITaskPaneEmailNew>(unaddressed);
  // The send fails for a mail without recipients. The error reaches the module's handler as the
  // one entry in Errors, and the global state is still emptied.
  Find<QMenu>(second, "PopupMenuEasterEgg").findChild<QAction*>("pmiSendEmail")->trigger();
  EXPECT_FALSE(unaddressed->Sent());
  EXPECT_EQ(Facade->GlobalState(), "");
  EXPECT_EQ(Errors.size(), 1u);
}

TEST_F(TaskPanesTest, TheErrorReportTestRaisesAnAccessViolationOnlyAfterYes) {
  auto mail = ReceivedMail();
  auto& pane = Open<TUITaskPaneEmailRead>(mail);
  QLabel& time = Find<QLabel>(pane, "lblTime");

  // Answering No to the confirmation raises nothing. Only Yes raises the access violation, which
  // the handler records and writes to the report.
  User.answer(PromptKind::Confirmation, kErrorTest, ModalResult::No);
  ReleaseMouseOver(time, Qt::NoModifier);
  EXPECT_TRUE(Errors.empty());

  User.answer(PromptKind::Confirmation, kErrorTest, ModalResult::Yes);
  ReleaseMouseOver(time, Qt::NoModifier);
  EXPECT_EQ(Errors, (std::vector<std::string>{"Access violation"}));
  std::stringstream report;
  report << std::ifstream(Report).rdbuf();
  EXPECT_THAT(report.str(), ::testing::HasSubstr("EAccessViolation"));
  // The pane goes on working.
  Press(pane, "btnStartTimer");
  EXPECT_TRUE(Shows(pane, "btnStopTimer"));
}

TEST_F(TaskPanesTest, FinalisationTakesTheSharedObjectsAndThePanesTimersBack) {
  // Wiring handed each pane class the fixture's facade, property access, timer list and log.
  EXPECT_EQ(TUITaskPaneEmailNew::ClassShared().AppServer, Facade.get());
  EXPECT_EQ(TUITaskPaneEmailRead::ClassShared().TimerList, &Timers);
  EXPECT_EQ(TUITaskPaneEmailRead::ClassShared().PropAccess, &Access);
  EXPECT_EQ(TUITaskPaneEmailNew::ClassShared().Log, &Log);

  auto mail = NewMail();
  auto& pane = Open<TUITaskPaneEmailNew>(mail);
  Press(pane, "btnStartTimer");
  ASSERT_NE(pane.CurrentTimer(), nullptr);

  // Unwiring clears those shared pointers and detaches the pane from its timer, so the Tick below
  // has no timer to reach and raises no error.
  RunClassUnwiring();
  EXPECT_EQ(pane.CurrentTimer(), nullptr);
  EXPECT_EQ(TUITaskPaneEmailNew::ClassShared().AppServer, nullptr);
  EXPECT_EQ(TUITaskPaneEmailRead::ClassShared().TimerList, nullptr);
  Tick();  // reaches no timer
  EXPECT_TRUE(Errors.empty());
}

}  // namespace
}  // namespace kavex::ui_test
