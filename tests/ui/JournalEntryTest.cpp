// The Journal Entry dialog driven through the scripted user against a real kavex-appserver.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

#include "platform/windows/registry/Registry.h"
#include "platform/windows/system/LocaleFormat.h"
#include "runtime/DateTime.h"
#include "src/diagnostics/untLogger.h"
#include "src/itemdata/untSYSJournalInfo.h"
#include "src/itemdata/untSYSRecipient.h"
#include "src/ui/frmTCFeeEntry.h"
#include "src/ui/frmTCJournalEntry.h"
#include "tools/kavex-appserver/EMailStore.h"
#include "tools/kavex-appserver/Store.h"
#include "ui/UiTestSupport.h"

namespace kavex::ui_test {
namespace {

using platform::ui::ModalDialog;
using platform::ui::ModalResult;
using platform::ui::PromptKind;

// What the check list shows: each line's text and whether it is checked.
using TLines = std::vector<std::pair<std::string, bool>>;

constexpr const char* kDialog = "TTCJournalEntry";
constexpr std::int32_t kSentEmail = 501, kIncomingEmail = 502;

// Reads the check list row by row, so the result keeps the dialog's order. Tests compare it with
// whole TLines literals, so both the order and each check state count.
TLines Lines(QDialog& pDialog) {
  TLines lines;
  auto& list = Find<QListWidget>(pDialog, "cblJournalSelect");
  for (int i = 0; i < list.count(); ++i)
    lines.emplace_back(list.item(i)->text().toStdString(),
                       list.item(i)->checkState() == Qt::Checked);
  return lines;
}

// Clicks the line's box as the user does.
void Check(QDialog& pDialog, int pRow, bool pChecked) {
  Find<QListWidget>(pDialog, "cblJournalSelect")
      .item(pRow)
      ->setCheckState(pChecked ? Qt::Checked : Qt::Unchecked);
}

// Reads a line edit by object name as the raw text the user sees. For example, the captured hours
// come back as "0.1", not as a number.
std::string Text(QDialog& pDialog, const char* pName) {
  return Find<QLineEdit>(pDialog, pName).text().toStdString();
}

// Sets the text without editing keystrokes or a focus change. Any check the dialog makes on
// leaving the field is reached here only through a later Press or Leave.
void Type(QDialog& pDialog, const char* pName, const char* pText) {
  Find<QLineEdit>(pDialog, pName).setText(QString::fromUtf8(pText));
}

std::string Action(QDialog& pDialog) {
  return Find<QComboBox>(pDialog, "cmbAction").currentText().toStdString();
}

bool Enabled(QDialog& pDialog, const char* pName) {
  return Find<QWidget>(pDialog, pName).isEnabled();
}

// Moves the action box one item up with the keyboard.
void ChooseActionAbove(QDialog& pDialog) {
  // A real key event rather than setCurrentIndex. The combo then moves as it does for a user's key
  // press, which is what makes the dialog refill the time in
  // ChangingTheActionFillsOnlyAnEmptyTime.
  QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
  QApplication::sendEvent(&Find<QComboBox>(pDialog, "cmbAction"), &up);
}

// Builds the recipient info string through TSYSRecipients::State, so the dialog gets the same
// serialized form the list itself writes, with the recipients in the given order.
std::string Recipients(const std::vector<TSYSRecipient>& pRecipients) {
  TSYSRecipients list;
  for (const TSYSRecipient& recipient : pRecipients) list.Add(recipient);
  return list.State();
}

// Keeps every log, entry and exit message in call order, each with its kind as a prefix. A test
// can then compare the exact nesting of the dialog's traced calls as one vector.
class TRecordingLog final : public ILogInterface {
 public:
  void Log(std::string_view pMsg) override { Lines.push_back("Log " + std::string(pMsg)); }
  void En(std::string_view pMsg) override { Lines.push_back("En " + std::string(pMsg)); }
  void Ex(std::string_view pMsg) override { Lines.push_back("Ex " + std::string(pMsg)); }
  void SetActive(bool) override {}
  bool GetActive() override { return true; }
  std::string Contents() override { return {}; }
  std::vector<std::string> Lines;
};

// Runs one appserver for the whole suite. Before each test it points both dialog classes at the
// test facade, and after each test it resets those static hooks, so no test sees another's facade
// or logger.
class JournalEntryTest : public DialogTest {
 protected:
  // The extra case 1099 is the one the incoming-email row of EachKindListsItsParents opens. That
  // row expects the client line to appear as a contact line.
  static void SetUpTestSuite() {
    StartServer("journal-entry");
    // A case of the client without a client code.
    Server().Exec(
        "INSERT INTO cases (oid, client_oid, matter_code, name, description) VALUES "
        "(1099, 104, '0009', 'Smith Estate', 'Estate of John Smith')");
  }
  static void TearDownTestSuite() { StopServer(); }

  void SetUp() override {
    DialogTest::SetUp();
    // The fee entry dialog gets the facade too, because View/Edit Fee in the journal dialog opens
    // it (see AFeeMadeFromTheDialogLocksBillTime).
    TTCJournalEntry::SetAppServer(Facade.get());
    TTCFeeEntry::SetAppServer(Facade.get());
  }
  void TearDown() override {
    TTCJournalEntry::SetAppServer(nullptr);
    // Reset here although SetUp never sets a logger: tests install a TRecordingLog that lives on
    // their own stack and dies with the test.
    TTCJournalEntry::SetLogger(nullptr);
    TTCFeeEntry::SetAppServer(nullptr);
    DialogTest::TearDown();
  }

  // Gives the highest journal OID, or 0 for an empty table. Tests read it before the call that
  // shows the dialog and expect new journals to take the following OIDs in order.
  static std::int64_t LastJournal() {
    return Server().Scalar("SELECT COALESCE(MAX(oid), 0) FROM journals");
  }
  // Reads a journal back through the server's own store rather than the facade, so the checks see
  // what reached the database. It throws when the OID is missing. With pData given, it also loads
  // the email data file the journal names.
  static DTJournal Journal(std::int64_t pOID, std::string* pData = nullptr) {
    appserver::TAppServerStore store(Server().Database());
    std::string dataFile;
    const std::optional<DTJournal> journal =
        store.Journal(static_cast<std::int32_t>(pOID), dataFile);
    if (!journal) throw std::runtime_error("no journal " + std::to_string(pOID));
    if (pData != nullptr) *pData = appserver::TBOEMailStore(Server().DataDir()).Load(dataFile);
    return *journal;
  }

  // The US forms of dates, times and numbers, whatever the machine's locale.
  platform::windows::ScopedFormatSettings FSettings{platform::windows::TFormatSettings{}};
};

// The script is queued first and runs when CreateSentEmailJournal shows the dialog. It records
// what is shown, checks the client line as well and presses OK, so one journal is saved for each
// of the two checked parents.
TEST_F(JournalEntryTest, SentEmailForACaseSavesOneJournalPerCheckedParent) {
  TRecordingLog log;
  TTCJournalEntry::SetLogger(&log);
  TLines shown;
  std::string party, time, notes;
  User.drive(kDialog, [&](ModalDialog& d) {
    QDialog& dialog = AsDialog(d);
    EXPECT_EQ(dialog.windowTitle(), "Journal Entry");
    shown = Lines(dialog);
    party = Text(dialog, "edtParty");
    time = Text(dialog, "edtCapturedTime");
    notes = Find<QPlainTextEdit>(dialog, "mmoNotes").toPlainText().toStdString();
    EXPECT_EQ(Action(dialog), "Sent Email");
    EXPECT_TRUE(Find<QCheckBox>(dialog, "chbTrackTime").isChecked());  // jdoe is a timekeeper
    EXPECT_FALSE(Find<QLabel>(dialog, "lblFeeID").isVisible());
    // Memo layout is late, so events are processed before the grab. Otherwise the screenshot could
    // show the notes box before its text is laid out.
    QApplication::processEvents();  // the memo lays its text out late
    // Saves a picture of the dialog under TMPDIR, or /tmp when TMPDIR is unset. No assertion reads
    // it.
    dialog.grab().save(QDir(qEnvironmentVariable("TMPDIR", "/tmp")).filePath("journal-entry.png"));
    // Row 1 is the client line, which starts unchecked. Checking it adds the case's client as a
    // second parent.
    Check(dialog, 1, true);
    return Press(dialog, "btnOK");
  });
  // Read after queuing the script but before the call that shows the dialog, so it is the last
  // journal OID before anything is saved.
  const std::int64_t last = LastJournal();

  // Case 1001, the notes, the encoded email and 400 captured seconds. The three empty strings are
  // the desktop parents, the recipient info and the possible party, as the other tests fill them.
  const std::int32_t oid = TTCJournalEntry::CreateSentEmailJournal(
      1001, "Re: supply contract\r\nSee the draft.", "the encoded email", 400, "", "", "");

  EXPECT_EQ(shown, (TLines{{"Matter: 0001 Acme v. Widget Co.", true},
                           {"Client: ACME Acme Corporation", false}}));
  EXPECT_EQ(party, "Acme Corporation");
  // 400 captured seconds are about 0.11 hours, which the box shows with one decimal as 0.1. The
  // saved journals hold 0.1 hours.
  EXPECT_EQ(time, "0.1");
  // The memo shows the CRLF of the notes argument as a plain newline, while each saved journal
  // keeps the CRLF, as the loop below checks.
  EXPECT_EQ(notes, "Re: supply contract\nSee the draft.");
  // The call traces itself and, nested inside it, the step that lists the case as parent. Nothing
  // else is logged.
  EXPECT_EQ(log.Lines,
            (std::vector<std::string>{"En CreateSentEmailJournal", "En ShowCaseAsParent",
                                      "Ex ShowCaseAsParent", "Ex CreateSentEmailJournal"}));
  // The returned OID is the first journal. The second checked parent's journal takes the next OID,
  // which is why parents[i] is matched with oid + i.
  ASSERT_EQ(oid, last + 1);
  ASSERT_EQ(LastJournal(), last + 2);
  // The case first, then its client saved as contact 101, in the order the list showed them.
  const std::pair<ETObjectType, std::int32_t> parents[] = {{ETObjectType_Case, 1001},
                                                           {ETObjectType_Contact, 101}};
  for (int i = 0; i < 2; ++i) {
    std::string data;
    const DTJournal journal = Journal(oid + i, &data);
    EXPECT_EQ(journal.ParentType, parents[i].first) << i;
    EXPECT_EQ(journal.ParentOID, parents[i].second) << i;
    EXPECT_EQ(journal.ActionOID, kSentEmail) << i;
    EXPECT_EQ(journal.Party, "Acme Corporation") << i;
    EXPECT_EQ(journal.Notes, "Re: supply contract\r\nSee the draft.") << i;
    EXPECT_DOUBLE_EQ(journal.TimeAsHours, 0.1) << i;
    EXPECT_TRUE(journal.CaptureTime) << i;
    EXPECT_EQ(data, "the encoded email") << i;
  }
}

TEST_F(JournalEntryTest, EachKindListsItsParents) {
  TSYSJournalInfoList caseDesk;  // the client also comes from the case: listed once, as here
  caseDesk.Add(101, blContacts, "Acme (desktop)", true);
  caseDesk.Add(1003, blCase, "Bluebird Merger (desktop)", false);
  TSYSJournalInfoList contactDesk;  // the same case twice: the first one's state stays
  contactDesk.Add(1003, blCase, "Merger", false);
  contactDesk.Add(1003, blCase, "Merger again", true);
  contactDesk.Add(102, blContacts, "Bluebird", true);
  // State() gives the serialized list passed as the desktop parents argument. When it is given,
  // the dialog lists those lines in place of the case's own matter and client lines, as the first
  // row shows.
  const std::string caseState = caseDesk.State(), contactState = contactDesk.State();
  struct Row {
    const char* Name;
    std::function<std::int32_t()> Create;
    TLines Lines;
    std::string Action;
    std::string Time;
  } rows[] = {
      {"sent, desktop parents and the case's client",
       [&] { return TTCJournalEntry::CreateSentEmailJournal(1001, "", "", 60, caseState, "", ""); },
       {{"Acme (desktop)", true}, {"Bluebird Merger (desktop)", false}},
       "Sent Email",
       "0.1"},
      {"incoming, client without a client code",
       [] { return TTCJournalEntry::CreateIncomingEmailJournal(1099, "", "", 5400); },
       {{"Matter: 0009 Smith Estate", true}, {"Contact: John Smith", false}},
       "Incoming Email",
       "1.5"},
      {"sent to a client contact",
       [] { return TTCJournalEntry::CreateSentEmailJournalForContact(101, "", "", 0, "", "", ""); },
       {{"Client: ACME Acme Corporation", true}},
       "Sent Email",
       "0.1"},
      {"sent to a contact without a client code",
       [] { return TTCJournalEntry::CreateSentEmailJournalForContact(104, "", "", 0, "", "", ""); },
       {{"Contact: John Smith", true}},
       "Sent Email",
       "0.1"},
      {"sent to a contact, desktop parents",
       [&] {
         return TTCJournalEntry::CreateSentEmailJournalForContact(102, "", "", 0, contactState, "",
                                                                  "");
       },
       {{"Merger", false}, {"Bluebird", true}},
       "Sent Email",
       "0.1"},
      {"document, no action given",
       [] { return TTCJournalEntry::SaveDoc(1004, "brief.docx", 0); },
       {{"Matter: 0001 Springfield Zoning Appeal", true},
        {"Client: CITY Springfield, City of", false}},
       "Word Document",
       "0.0"},
  };
  // Every row is cancelled, so the highest journal OID read here must be unchanged after the loop.
  const std::int64_t last = LastJournal();
  for (const Row& row : rows) {
    TLines lines;
    std::string action, time;
    User.drive(kDialog, [&](ModalDialog& d) {
      QDialog& dialog = AsDialog(d);
      lines = Lines(dialog);
      action = Action(dialog);
      time = Text(dialog, "edtCapturedTime");
      // OK is enabled exactly when at least one shown line is checked. Each row's own lines decide
      // the expected state.
      EXPECT_EQ(Enabled(dialog, "btnOK"), std::any_of(lines.begin(), lines.end(),
                                                      [](const auto& line) { return line.second; }))
          << row.Name;
      return Press(dialog, "btnCancel");
    });
    // Cancel makes each of these calls return 0 as the new journal's OID.
    EXPECT_EQ(row.Create(), 0) << row.Name;
    EXPECT_EQ(lines, row.Lines) << row.Name;
    EXPECT_EQ(action, row.Action) << row.Name;
    EXPECT_EQ(time, row.Time) << row.Name;
  }
  EXPECT_EQ(LastJournal(), last);  // Cancel saves nothing
}

TEST_F(JournalEntryTest, OKNeedsACheckedParent) {
  // Unchecking the only checked line disables OK, and checking the client line enables it again.
  // So the saved journal has the client as its only parent.
  User.drive(kDialog, [](ModalDialog& d) {
    QDialog& dialog = AsDialog(d);
    EXPECT_TRUE(Enabled(dialog, "btnOK"));
    Check(dialog, 0, false);
    EXPECT_FALSE(Enabled(dialog, "btnOK"));
    Check(dialog, 1, true);
    EXPECT_TRUE(Enabled(dialog, "btnOK"));
    return Press(dialog, "btnOK");
  });
  const std::int64_t last = LastJournal();
  // Zero captured seconds, so the time comes from the Incoming Email action's default rather than
  // the call.
  const std::int32_t oid = TTCJournalEntry::CreateIncomingEmailJournal(1002, "Filing", "", 0);
  ASSERT_EQ(oid, last + 1);
  EXPECT_EQ(LastJournal(), last + 1);
  const DTJournal journal = Journal(oid);
  EXPECT_EQ(journal.ParentType, ETObjectType_Contact);  // only the client was checked
  EXPECT_EQ(journal.ParentOID, 101);
  EXPECT_EQ(journal.ActionOID, kIncomingEmail);
  EXPECT_DOUBLE_EQ(journal.TimeAsHours, 0.1);  // the action's 180 s
}

// The party comes from the single To recipient, or is "Multiple" when there are several. With no
// To recipient it is the case's client. Only blank recipient info, here two spaces, lets the
// caller's possible party through.
TEST_F(JournalEntryTest, PartyComesFromTheToRecipients) {
  const TSYSRecipient to1("Wile E. Coyote", "wile@acme.example", rtTo, 0);
  const TSYSRecipient to2("Road Runner", "beep@desert.example", rtTo, 0);
  const TSYSRecipient cc("Copy Reader", "cc@acme.example", rtCC, 0);
  struct Row {
    const char* Name;
    std::string RecipInfo;
    std::string PossibleParty;
    std::string Party;
  } rows[] = {
      {"one To recipient", Recipients({cc, to1}), "ignored", "Wile E. Coyote"},
      {"two To recipients", Recipients({to1, cc, to2}), "", "Multiple"},
      {"no To recipient: the case's client", Recipients({cc}), "ignored", "Acme Corporation"},
      {"no recipients: the caller's party", "  ", "Mayor's office", "Mayor's office"},
  };
  for (const Row& row : rows) {
    std::string party;
    User.drive(kDialog, [&](ModalDialog& d) {
      party = Text(AsDialog(d), "edtParty");
      return Press(AsDialog(d), "btnCancel");
    });
    // Arguments six and seven are the recipient info and the possible party. Case 1001's client is
    // the fallback party in the third row.
    TTCJournalEntry::CreateSentEmailJournal(1001, "", "", 0, "", row.RecipInfo, row.PossibleParty);
    EXPECT_EQ(party, row.Party) << row.Name;
  }
}

// Each row starts from a valid 09:00AM with focus away from the field, types the text and leaves.
// A rejected value shows an error and puts the focus back on the field, which the loop records per
// row.
TEST_F(JournalEntryTest, LeavingTheTimeOfDayChecksIt) {
  struct Row {
    const char* Text;
    std::optional<std::string> Message;
  } rows[] = {
      {"13:00PM", "The hour cannot be greater than 12. Try again."},
      {"00:30AM", "The hour cannot be less than 1. Try again."},
      {"11:30XY", "Invalid Time. Try again."},
      {"11:75AM", "Invalid Time. Try again."},
      {"12:30PM", std::nullopt},
  };
  std::vector<bool> focusBack;
  User.drive(kDialog, [&](ModalDialog& d) {
    QDialog& dialog = AsDialog(d);
    auto& time = Find<QLineEdit>(dialog, "MaskEditTime");
    auto& notes = Find<QPlainTextEdit>(dialog, "mmoNotes");
    for (const Row& row : rows) {
      // Reset to a valid time before focus moves to the notes. The focus change then leaves a good
      // value and raises no prompt beyond the queued ones.
      time.setText("09:00AM");
      notes.setFocus();
      time.setText(row.Text);
      Leave(time);
      focusBack.push_back(dialog.focusWidget() == &time);
    }
    time.setText("09:00AM");
    return Press(dialog, "btnCancel");
  });
  // One OK answer is queued per expected message, in row order. The 12:30PM row expects none, so
  // four answers are queued for five rows.
  for (const Row& row : rows)
    if (row.Message) User.answer(PromptKind::Error, *row.Message, ModalResult::OK);

  TTCJournalEntry::CreateSentEmailJournal(1001, "", "", 0, "", "", "");

  // Focus returns to the field for the four rejected texts only. The accepted 12:30PM leaves it on
  // the notes.
  EXPECT_EQ(focusBack, (std::vector<bool>{true, true, true, true, false}));
  // Every error prompt the dialog showed offered the OK button alone.
  for (const auto& prompt : User.shown()) {
    if (prompt.kind == PromptKind::Error) {
      EXPECT_EQ(prompt.buttons, platform::ui::Buttons::OK);
    }
  }
}

// OK reads both the captured hours and the time of day. Each unreadable value shows its error,
// leaves the dialog open (Press returns None) and focuses that field. Only the third OK closes the
// dialog and saves.
TEST_F(JournalEntryTest, OKKeepsTheDialogOpenUntilBothTimesRead) {
  bool timeFocused = false, timeOfDayFocused = false;
  User.drive(kDialog, [&](ModalDialog& d) {
    QDialog& dialog = AsDialog(d);
    // "1,5h" cannot be read as a currency value, which gives the first queued error.
    Type(dialog, "edtCapturedTime", "1,5h");
    EXPECT_EQ(Press(dialog, "btnOK"), ModalResult::None);
    timeFocused = dialog.focusWidget() == &Find<QWidget>(dialog, "edtCapturedTime");
    Type(dialog, "edtCapturedTime", "0.75");
    // 75 minutes is out of range, which gives the generic "Invalid Time" error queued second.
    Type(dialog, "MaskEditTime", "11:75AM");
    EXPECT_EQ(Press(dialog, "btnOK"), ModalResult::None);
    timeOfDayFocused = dialog.focusWidget() == &Find<QWidget>(dialog, "MaskEditTime");
    // 02:45PM is 14:45, which the checks below compare with the fractional part of the saved
    // date-time.
    Type(dialog, "MaskEditTime", "02:45PM");
    return Press(dialog, "btnOK");
  });
  User.answer(PromptKind::Error, "Value \"1,5h\" cannot be converted to a Currency Value!",
              ModalResult::OK);
  User.answer(PromptKind::Error, "Invalid Time. Try again.", ModalResult::OK);

  const std::int32_t oid =
      TTCJournalEntry::CreateSentEmailJournal(1002, "Kept notes", "", 0, "", "", "");

  EXPECT_TRUE(timeFocused);
  EXPECT_TRUE(timeOfDayFocused);
  ASSERT_GT(oid, 0);
  const DTJournal journal = Journal(oid);
  EXPECT_EQ(journal.Notes, "Kept notes");
  EXPECT_DOUBLE_EQ(journal.TimeAsHours, 0.75);
  // The saved date-time is a day count with the time as its fraction. Taking away the floor leaves
  // the time of day, compared with EncodeTime(14, 45, 0, 0) to within 1e-6 of a day.
  const double timeOfDay = journal.JournalDateTime - std::floor(journal.JournalDateTime);
  EXPECT_NEAR(timeOfDay, EncodeTime(14, 45, 0, 0), 1e-6);
  // The date part must be today's, taken from Now().
  EXPECT_DOUBLE_EQ(std::floor(journal.JournalDateTime), std::floor(Now()));
}

TEST_F(JournalEntryTest, NoTimeTakesTheActionsDefault) {
  struct Row {
    const char* Name;
    const char* Default;  // the Sent Email action's seconds
    std::int32_t Seconds;
    const char* Time;
  } rows[] = {
      {"900 s default", "900", 0, "0.2"},
      {"no default", "", 0, "0.0"},
      {"captured time wins", "900", 3780, "1.0"},
  };
  for (const Row& row : rows) {
    // description2 of code 501 holds the Sent Email action's default seconds as text; empty means
    // no default. For example, 900 s is 0.25 hours, shown as 0.2. Captured 3780 s is 1.05 hours,
    // shown as 1.0, and wins over the default.
    Server().Exec("UPDATE codes SET description2 = ?1 WHERE oid = 501", {row.Default});
    // A new facade: the actions are read once per facade.
    auto facade = filing_test::MakeFacade("localhost", Server().Port());
    TTCJournalEntry::SetAppServer(facade.get());
    std::string time;
    User.drive(kDialog, [&](ModalDialog& d) {
      time = Text(AsDialog(d), "edtCapturedTime");
      return Press(AsDialog(d), "btnCancel");
    });
    TTCJournalEntry::CreateSentEmailJournal(1001, "", "", row.Seconds, "", "", "");
    // Back to the shared facade before the next row and before the fixture's TearDown.
    TTCJournalEntry::SetAppServer(Facade.get());
    EXPECT_EQ(time, row.Time) << row.Name;
  }
  // Restores 360 s for Sent Email, which is 0.1 hours. Other tests expect that value when no
  // seconds are captured.
  Server().Exec("UPDATE codes SET description2 = '360' WHERE oid = 501");
}

TEST_F(JournalEntryTest, ChangingTheActionFillsOnlyAnEmptyTime) {
  std::vector<std::string> seen;
  User.drive(kDialog, [&](ModalDialog& d) {
    QDialog& dialog = AsDialog(d);
    // A non-empty time, 0.7, is kept when the action changes.
    Type(dialog, "edtCapturedTime", "0.7");
    ChooseActionAbove(dialog);  // Incoming Email, 180 s
    seen.push_back(Action(dialog) + " " + Text(dialog, "edtCapturedTime"));
    // "0" counts as an empty time. After moving to index 1 and back up with the keyboard, Incoming
    // Email's 180 s fill the box as 0.1.
    Type(dialog, "edtCapturedTime", "0");
    Find<QComboBox>(dialog, "cmbAction").setCurrentIndex(1);
    ChooseActionAbove(dialog);
    seen.push_back(Action(dialog) + " " + Text(dialog, "edtCapturedTime"));
    return Press(dialog, "btnCancel");
  });
  TTCJournalEntry::CreateSentEmailJournal(1001, "", "", 3600, "", "", "");
  EXPECT_EQ(seen, (std::vector<std::string>{"Incoming Email 0.7", "Incoming Email 0.1"}));
}

TEST_F(JournalEntryTest, AvailableActionsCarryTheirDefaultTimes) {
  TTCJournalEntry dialog;
  // A comma list of actions. An entry with | carries its default seconds and is quoted when it
  // holds a space. Meeting|900 is 0.25 hours, shown as 0.2 once the time is emptied with SetTime.
  dialog.SetAvailableActions("\"Phone Call|300\",Meeting|900,Note");
  auto& actions = Find<QComboBox>(dialog, "cmbAction");
  ASSERT_EQ(actions.count(), 3);
  EXPECT_EQ(actions.itemText(0), "Phone Call");
  EXPECT_EQ(actions.itemText(2), "Note");
  EXPECT_EQ(dialog.ActionDesc(), "Phone Call");
  EXPECT_EQ(dialog.GetActionOID(), 0);  // offered without an object
  dialog.SetTime(Currency());
  QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
  QApplication::sendEvent(&actions, &down);
  EXPECT_EQ(dialog.ActionDesc(), "Meeting");
  EXPECT_EQ(Text(dialog, "edtCapturedTime"), "0.2");
  // The match with the items ignores case, so index 1 is chosen, but ActionDesc keeps the spelling
  // that was given.
  dialog.SetActionDesc("meeting");
  EXPECT_EQ(actions.currentIndex(), 1);
  EXPECT_EQ(dialog.ActionDesc(), "meeting");
}

TEST_F(JournalEntryTest, AFeeMadeFromTheDialogLocksBillTime) {
  std::string feeLabel;
  bool billChecked = false, billEnabled = true, feeButtonVisible = true;
  User.drive(kDialog, [&](ModalDialog& d) {
    QDialog& dialog = AsDialog(d);
    // View/Edit Fee opens the fee entry dialog, answered by the second script, and leaves this
    // dialog open, so Press returns None.
    EXPECT_EQ(Press(dialog, "btnViewEditFee"), ModalResult::None);
    const auto& label = Find<QLabel>(dialog, "lblFeeID");
    feeLabel = label.isVisible() ? label.text().toStdString() : "(hidden)";
    billChecked = Find<QCheckBox>(dialog, "chbTrackTime").isChecked();
    billEnabled = Enabled(dialog, "chbTrackTime");
    feeButtonVisible = Find<QWidget>(dialog, "btnViewEditFee").isVisible();
    return Press(dialog, "btnOK");
  });
  // Matched by class name, so this script answers the fee dialog that opens from inside the first
  // script.
  User.drive("TTCFeeEntry", [](ModalDialog& d) { return Press(AsDialog(d), "btnOK"); });
  // Read before the call, so the fee made from the dialog must be the next OID.
  const std::int64_t lastFee = Server().Scalar("SELECT COALESCE(MAX(oid), 0) FROM fees");

  const std::int32_t oid =
      TTCJournalEntry::CreateSentEmailJournal(1002, "Trademark call", "", 1800, "", "", "");

  const std::int64_t fee = Server().Scalar("SELECT COALESCE(MAX(oid), 0) FROM fees");
  ASSERT_EQ(fee, lastFee + 1);
  // The fee belongs to the journal's case, 1002.
  EXPECT_EQ(Server().Scalar("SELECT case_oid FROM fees WHERE oid = " + std::to_string(fee)), 1002);
  EXPECT_EQ(feeLabel, "Fee ID: " + std::to_string(fee));
  // Once a fee exists, bill time is checked and can no longer be changed, and the fee button is
  // hidden in favour of the fee ID label.
  EXPECT_TRUE(billChecked);
  EXPECT_FALSE(billEnabled);
  EXPECT_FALSE(feeButtonVisible);
  ASSERT_GT(oid, 0);
  EXPECT_TRUE(Journal(oid).CaptureTime);
}

TEST_F(JournalEntryTest, TheSizeIsKeptAndTheListTakesTheGrowth) {
  {
    // Removes the stored height and width, so the first opening uses the dialog's default size,
    // 413 by 376.
    platform::windows::TRegistry registry;
    ASSERT_TRUE(registry.OpenKey("\\Software\\Kavex\\KavexOffice", true));
    registry.DeleteValue("FrmSzHJournal");
    registry.DeleteValue("FrmSzWJournal");
  }
  QSize first, second;
  int firstList = 0, secondList = 0;
  User.drive(kDialog, [&](ModalDialog& d) {
    QDialog& dialog = AsDialog(d);
    first = dialog.size();
    firstList = Find<QWidget>(dialog, "cblJournalSelect").height();
    // Closing with Cancel still stores this size, which the second opening and the registry checks
    // below read back.
    dialog.resize(520, 470);
    return Press(dialog, "btnCancel");
  });
  User.drive(kDialog, [&](ModalDialog& d) {
    QDialog& dialog = AsDialog(d);
    second = dialog.size();
    secondList = Find<QWidget>(dialog, "cblJournalSelect").height();
    return Press(dialog, "btnCancel");
  });
  TTCJournalEntry::CreateSentEmailJournal(1001, "", "", 0, "", "", "");
  TTCJournalEntry::CreateSentEmailJournal(1001, "", "", 0, "", "", "");

  EXPECT_EQ(first, QSize(413, 376));
  EXPECT_EQ(second, QSize(520, 470));
  // All the added height, 470 - 376 = 94 pixels, goes to the check list.
  EXPECT_EQ(secondList - firstList, 470 - 376);
  platform::windows::TRegistry registry;
  ASSERT_TRUE(registry.OpenKey("\\Software\\Kavex\\KavexOffice", false));
  EXPECT_EQ(registry.ReadInteger("FrmSzHJournal"), 470);
  EXPECT_EQ(registry.ReadInteger("FrmSzWJournal"), 520);
}

TEST_F(JournalEntryTest, WithoutAFacadeNothingIsShown) {
  // With no facade, neither call shows a dialog: both return 0 and no prompt appears.
  TTCJournalEntry::SetAppServer(nullptr);
  EXPECT_EQ(TTCJournalEntry::CreateSentEmailJournal(1001, "", "", 0, "", "", ""), 0);
  EXPECT_EQ(TTCJournalEntry::SaveDoc(1001, "brief.docx", 0), 0);
  EXPECT_TRUE(User.shown().empty());
}

}  // namespace
}  // namespace kavex::ui_test
