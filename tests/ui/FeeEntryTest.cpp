// The Fee Entry dialog, driven by the scripted user against kavex-appserver; the saved fees are
// read back from the server's store.
#include <gmock/gmock.h>

#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>

#include "platform/windows/system/LocaleFormat.h"
#include "runtime/DateTime.h"
#include "src/addin/untAddinHooks.h"
#include "src/addin/untDialogWiring.h"
#include "src/ui/frmTCCaseLookup.h"
#include "src/ui/frmTCFeeEntry.h"
#include "src/ui/frmTCPhaseTaskLookup.h"
#include "tools/kavex-appserver/Store.h"
#include "ui/UiTestSupport.h"

namespace kavex::ui_test {
namespace {

using platform::ui::ModalDialog;
using platform::ui::ModalResult;
using platform::ui::PromptKind;

// Throws through Find when the dialog has no QLineEdit of that name, so a renamed edit fails the
// test instead of reading as empty text.
QString Text(QDialog& pDialog, const char* pEdit) { return Find<QLineEdit>(pDialog, pEdit).text(); }

// Activity entries read "code<tab>description", so the code is matched as a prefix followed by the
// tab; without the tab "A10" would also match "A103".
void SelectActivity(QDialog& pDialog, const char* pCode) {
  QComboBox& list = Find<QComboBox>(pDialog, "cmbActivity");
  const int index = list.findText(QString::fromLatin1(pCode) + "\t", Qt::MatchStartsWith);
  // ASSERT_GE returns from this void helper on failure, so setCurrentIndex is never called with
  // -1.
  ASSERT_GE(index, 0) << pCode;
  list.setCurrentIndex(index);
}

// Picks the row of the phase-task in the nested Task Lookup.
platform::ui::DialogHandler ChooseTask(const char* pCode) {
  // pCode is captured as a pointer, so the string must outlive the queued handler; every caller
  // passes a literal. The loop does not stop at the first match, so the last row that starts with
  // the code ends up current.
  return [pCode](ModalDialog& dialog) {
    QListView& grid = Find<QListView>(AsDialog(dialog), "DBCtrlGrid");
    for (int row = 0; row < grid.model()->rowCount(); ++row) {
      const QModelIndex index = grid.model()->index(row, 0);
      if (index.data(Qt::DisplayRole).toString().startsWith(QString::fromLatin1(pCode)))
        grid.setCurrentIndex(index);
    }
    // The handler's return value is the result the nested Task Lookup closes with.
    return Press(AsDialog(dialog), "btnOK");
  };
}

// One server is started for the whole suite, so each test depends only on data it leaves as it
// found it or cleans up itself.
class FeeEntryTest : public DialogTest {
 protected:
  static void SetUpTestSuite() { StartServer("fee-entry"); }
  static void TearDownTestSuite() { StopServer(); }
  void SetUp() override {
    DialogTest::SetUp();
    // Both dialog classes get the fixture's facade, because the Case Lookup opened from inside Fee
    // Entry needs one too.
    TTCFeeEntry::SetAppServer(Facade.get());
    TTCCaseLookup::SetAppServer(Facade.get());
  }
  void TearDown() override {
    // The shared Case Lookup instance is freed before its server is cleared, so no later test
    // reuses a lookup set up in this one.
    TTCCaseLookup::FreeSharedInstance();
    TTCCaseLookup::SetAppServer(nullptr);
    TTCFeeEntry::SetAppServer(nullptr);
    DialogTest::TearDown();
  }
  // Reads the fee straight from the server's database rather than through the facade. An empty
  // optional means no fee has that OID.
  static std::optional<DTFee> StoredFee(std::int32_t pOID) {
    appserver::TAppServerStore store(Server().Database());
    return store.Fee(pOID);
  }
};

TEST_F(FeeEntryTest, TheRibbonOpensItWithoutACaseAndTheServerDecides) {
  // "New Fee Entry" reaches the dialog through the module's hooks.
  ClearAddinHooks();
  // The hooks are cleared first and then wired to the real dialogs, so CreateNewFee below opens
  // TTCFeeEntry. They are cleared again at the end so later tests do not inherit them.
  InitializeDialogWiring();
  // The handler is queued before the dialog opens; the scripted user runs it when a dialog of that
  // class is shown modally.
  User.drive("TTCFeeEntry", [](ModalDialog& dialog) {
    QDialog& fee = AsDialog(dialog);
    EXPECT_EQ(dialog.caption(), "Fee Entry");
    EXPECT_EQ(Find<QLabel>(fee, "lblCliMat").text(), "Client-Matter");
    EXPECT_EQ(Text(fee, "edtCliMatCode"), "-");
    EXPECT_EQ(Text(fee, "edtTimekeeper"), "Jane Doe");
    EXPECT_TRUE(Find<QPushButton>(fee, "btnPhaseTaskLookup").isHidden());
    // No case: rated at the person's own rate, the activity list starts with the empty entry.
    EXPECT_EQ(Find<QLineEdit>(fee, "edtRateDescription").text(), "Standard rate");
    // The empty entry is an empty code and an empty description joined by the tab.
    EXPECT_EQ(Find<QComboBox>(fee, "cmbActivity").currentText(), "\t");
    // A lone "-" is no codes: nothing is asked of the server for them.
    auto& view = dynamic_cast<TTCFeeEntry&>(fee);
    EXPECT_EQ(view.GetCliCode(), "");
    EXPECT_EQ(view.GetMatCode(), "");
    return Press(fee, "btnOK");
  });
  // Comparing the count before and after shows that OK without a case stores no fee.
  const std::int64_t feesBefore = Server().Scalar("SELECT COUNT(*) FROM fees");
  AddinDialogHooks().CreateNewFee();
  EXPECT_EQ(Server().Scalar("SELECT COUNT(*) FROM fees"), feesBefore);
  ClearAddinHooks();
}

// The drive and answer calls are queued in the order the windows appear: the Fee Entry, the
// phase-task error, the Task Lookup, then the activity error.
TEST_F(FeeEntryTest, ACaseWithPhaseTasksRefusesOKUntilTaskAndActivityThenSavesTheFee) {
  User.drive("TTCFeeEntry", [](ModalDialog& dialog) {
    QDialog& fee = AsDialog(dialog);
    EXPECT_EQ(Text(fee, "edtCliMatCode"), "ACME-0001");
    EXPECT_EQ(Text(fee, "edtClientName"), "Acme Corporation");
    EXPECT_EQ(Text(fee, "edtCaseName"), "Acme v. Widget Co.");
    EXPECT_FALSE(Find<QPushButton>(fee, "btnPhaseTaskLookup").isHidden());
    // 5400 seconds in the firm's hundredths.
    EXPECT_EQ(Text(fee, "edtTime"), "1.50");

    // None means the dialog stayed open; the error prompt this raises is answered by the first
    // User.answer below.
    EXPECT_EQ(Press(fee, "btnOK"), ModalResult::None);  // no phase-task
    // Opens the nested Task Lookup, which the ChooseTask handler closes on L200-L210.
    Press(fee, "btnPhaseTaskLookup");
    EXPECT_EQ(Text(fee, "edtPhaseTask"), "L200-L210");
    EXPECT_EQ(Text(fee, "edtTask"), "Pleadings");
    EXPECT_EQ(Press(fee, "btnOK"), ModalResult::None);  // Pleadings needs an activity

    SelectActivity(fee, "A103");
    Leave(Find<QComboBox>(fee, "cmbActivity"));
    // A second exit from the combo must not prepend A103's description again.
    Leave(Find<QComboBox>(fee, "cmbActivity"));  // tabbing through again adds nothing
    // A103's description is prepended to the notes that CreateFee passed in.
    EXPECT_EQ(Find<QPlainTextEdit>(fee, "mmoNotes").toPlainText(),
              "Draft/revise Reviewed pleading");

    // The time as typed with symbol, spaces and grouping; leaving it recalculates at A103's rate.
    Find<QLineEdit>(fee, "edtTime").setText(" $ 1,000.5 ");
    Leave(Find<QLineEdit>(fee, "edtTime"));
    // The symbol, spaces and grouping are dropped, leaving 1000.5, which is shown with two
    // decimals.
    EXPECT_EQ(Text(fee, "edtTime"), "1000.50");
    EXPECT_EQ(Text(fee, "edtRateDescription"), "A103 rate");
    // 1000.5 hours × 300 = 300,150, so the rate named "A103 rate" is 300 an hour.
    EXPECT_EQ(Text(fee, "edtAmount"), "$300,150.00");
    Find<QDateTimeEdit>(fee, "dtpDate").setDate(QDate(2026, 11, 30));
    return Press(fee, "btnOK");
  });
  User.answer(PromptKind::Error, "Valid Phase Task is required", ModalResult::OK);
  User.drive("TTCTaskLookup", ChooseTask("L200-L210"));
  User.answer(PromptKind::Error, "Valid Activity required by Phase Task", ModalResult::OK);

  // The arguments are case 1001, the notes and 5400 seconds. The call returns the new fee's OID,
  // or 0 when the dialog is cancelled.
  const std::int32_t oid = TTCFeeEntry::CreateFee(1001, "Reviewed pleading", 5400);
  ASSERT_GT(oid, 0);
  const std::optional<DTFee> stored = StoredFee(oid);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->CaseOID, 1001);
  // The "L200-L210" pair is stored as separate phase and task codes.
  EXPECT_EQ(stored->PhaseCode, "L200");
  EXPECT_EQ(stored->TaskCode, "L210");
  EXPECT_EQ(stored->ServiceCode, "A103");
  // The stored time is the hours as retyped, not the 1.50 derived from 5400 seconds.
  EXPECT_EQ(stored->EditTime, Currency::Parse("1000.5"));
  EXPECT_EQ(stored->Notes, "Draft/revise Reviewed pleading");
  EXPECT_TRUE(stored->ReleaseOnSave);
  int year = 0, month = 0, day = 0;
  DecodeDate(stored->Date, year, month, day);
  // The date is compared as a tuple, so a mismatch prints the year, month and day together.
  EXPECT_EQ(std::tie(year, month, day), std::make_tuple(2026, 11, 30));
}

TEST_F(FeeEntryTest, AnUnreadableTimeIsNamedAndCountsAsNothing) {
  User.drive("TTCFeeEntry", [](ModalDialog& dialog) {
    QDialog& fee = AsDialog(dialog);
    // The comma and space are dropped as grouping, leaving "15h", which still cannot be read as a
    // number.
    Find<QLineEdit>(fee, "edtTime").setText("1,5 h");
    Leave(Find<QLineEdit>(fee, "edtTime"));
    // Recalculated with 0 hours.
    EXPECT_EQ(Text(fee, "edtTime"), "0.00");
    EXPECT_EQ(Text(fee, "edtAmount"), "$0.00");
    return Press(fee, "btnCancel");
  });
  // The prompt quotes the input after grouping and spaces were stripped, which is why it shows
  // "15h" rather than "1,5 h".
  User.answer(PromptKind::Error, "Value \"15h\" cannot be converted to a Currency Value!",
              ModalResult::OK);
  // Cancel stores nothing, so CreateFee returns 0.
  EXPECT_EQ(TTCFeeEntry::CreateFee(1002, "", 60), 0);
}

TEST_F(FeeEntryTest, F3ExpandsACodeAndTheActivityLabelChoosesAD) {
  // Adds a service code AD for this test only; the row is deleted at the end. EXPECT failures do
  // not stop the test, so the delete still runs.
  Server().Exec(
      "INSERT INTO codes (oid, list_type, code_type, code, description, description2, rate, seq) "
      "VALUES (405, 0, 'Service', 'AD', 'Administrative work', '', NULL, 5)");
  User.drive("TTCFeeEntry", [](ModalDialog& dialog) {
    QDialog& fee = AsDialog(dialog);
    QPlainTextEdit& notes = Find<QPlainTextEdit>(fee, "mmoNotes");
    // Moves the caret to the given position and sends F3 straight to the notes, the way a key
    // press in the editor would arrive.
    const auto pressF3At = [&notes](int position) {
      QTextCursor cursor = notes.textCursor();
      cursor.setPosition(position);
      notes.setTextCursor(cursor);
      QKeyEvent f3(QEvent::KeyPress, Qt::Key_F3, Qt::NoModifier);
      QApplication::sendEvent(&notes, &f3);
    };
    notes.setPlainText("AD then more");
    // The caret at 2 is just after "AD". The description replaces it and a space is added, which
    // leaves two spaces before "then".
    pressF3At(2);
    EXPECT_EQ(notes.toPlainText(), "Administrative work  then more");
    // The caret ends after the inserted text and its space: 19 + 1 = 20.
    EXPECT_EQ(notes.textCursor().position(), 20);
    notes.setPlainText("Called client re a101");
    // The text is 21 characters long, so 21 is its end. The lowercase "a101" still expands, so
    // code matching ignores case.
    pressF3At(21);
    EXPECT_EQ(notes.toPlainText(), "Called client re Plan and prepare for ");
    pressF3At(6);  // "Called" is no code
    EXPECT_EQ(notes.toPlainText(), "Called client re Plan and prepare for ");

    // A left press inside the label at (2, 2), delivered straight to the label.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&Find<QLabel>(fee, "lblActivity"), &press);
    EXPECT_EQ(Find<QComboBox>(fee, "cmbActivity").currentText(), "AD\tAdministrative work");
    return Press(fee, "btnCancel");
  });
  // Cancelled with 0 seconds, so no fee is stored and 0 is returned.
  EXPECT_EQ(TTCFeeEntry::CreateFee(1002, "", 0), 0);
  Server().Exec("DELETE FROM codes WHERE oid = 405");
}

TEST_F(FeeEntryTest, TheCaseLookupRefillsTheDialogKeepingNotesAndTime) {
  User.drive("TTCFeeEntry", [](ModalDialog& dialog) {
    QDialog& fee = AsDialog(dialog);
    EXPECT_EQ(Text(fee, "edtCliMatCode"), "ACME-0001");
    // The first Task Lookup is closed on L100-L120 by the first ChooseTask below.
    Press(fee, "btnPhaseTaskLookup");
    Find<QPlainTextEdit>(fee, "mmoNotes").setPlainText("Call with opposing counsel");
    // The Case Lookup handler below picks row 0, and the dialog is refilled from that case.
    Press(fee, "btnClientCaseLookup");
    EXPECT_EQ(Text(fee, "edtCliMatCode"), "BLUE-0001");
    EXPECT_EQ(Text(fee, "edtCaseName"), "Bluebird Merger");
    // The phase-task of the previous case is no choice for this one.
    EXPECT_EQ(Text(fee, "edtPhaseTask"), "");
    // 2700 seconds, rounded up by the server to its tenth.
    EXPECT_EQ(Text(fee, "edtTime"), "0.80");
    EXPECT_EQ(Find<QPlainTextEdit>(fee, "mmoNotes").toPlainText(), "Call with opposing counsel");
    // Refused because the case change cleared the phase-task; the error is answered by the
    // User.answer below.
    EXPECT_EQ(Press(fee, "btnOK"), ModalResult::None);
    // Reopened, the lookup preselects the choice; cancelled, it keeps it.
    Press(fee, "btnPhaseTaskLookup");
    // This second opening is cancelled by the last handler below, which first checks that row 1 is
    // preselected. The edit keeps L100-L120.
    Press(fee, "btnPhaseTaskLookup");
    EXPECT_EQ(Text(fee, "edtPhaseTask"), "L100-L120");
    return Press(fee, "btnOK");
  });
  User.drive("TTCTaskLookup", ChooseTask("L100-L120"));
  User.drive("TTCCaseLookup", [](ModalDialog& dialog) {
    QListView& grid = Find<QListView>(AsDialog(dialog), "DBCtrlGrid");
    // Row 0 is case 1003, as the stored fee's CaseOID shows.
    grid.setCurrentIndex(grid.model()->index(0, 0));  // "Merger"
    return Press(AsDialog(dialog), "btnOK");
  });
  User.answer(PromptKind::Error, "Valid Phase Task is required", ModalResult::OK);
  User.drive("TTCTaskLookup", ChooseTask("L100-L120"));
  User.drive("TTCTaskLookup", [](ModalDialog& dialog) {
    EXPECT_EQ(Find<QListView>(AsDialog(dialog), "DBCtrlGrid").currentIndex().row(), 1);
    return Press(AsDialog(dialog), "btnCancel");
  });

  // The dialog opens on case 1001, but the fee is stored under 1003, the case picked in the
  // lookup.
  const std::int32_t oid = TTCFeeEntry::CreateFee(1001, "", 2700);
  ASSERT_GT(oid, 0);
  const std::optional<DTFee> stored = StoredFee(oid);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->CaseOID, 1003);
  EXPECT_EQ(stored->TaskCode, "L120");
  EXPECT_EQ(stored->Notes, "Call with opposing counsel");
}

TEST_F(FeeEntryTest, FirmSettingsShapeTheTimeAndAmounts) {
  // Both settings are switched off. The facade is then rebuilt and handed to the dialog again, and
  // the settings are restored at the end of the test.
  Server().Exec("UPDATE firm_settings SET fee_time_hundredths = 0, show_dollars = 0");
  Facade = filing_test::MakeFacade("localhost", Server().Port());
  TTCFeeEntry::SetAppServer(Facade.get());
  User.drive("TTCFeeEntry", [](ModalDialog& dialog) {
    QDialog& fee = AsDialog(dialog);
    // 1/3600 of an hour rounds up to one tenth, shown with a single decimal once hundredths are
    // off.
    EXPECT_EQ(Text(fee, "edtTime"), "0.1");  // one second is one tenth
    EXPECT_EQ(Find<QLabel>(fee, "lblTimeAmount").text(), "Time");
    EXPECT_TRUE(Find<QLineEdit>(fee, "edtAmount").isHidden());
    EXPECT_TRUE(Find<QLineEdit>(fee, "edtRateDescription").isHidden());
    return Press(fee, "btnCancel");
  });
  // Cancelled, so nothing is stored; the return value is 0.
  EXPECT_EQ(TTCFeeEntry::CreateFee(1002, "", 1), 0);
  Server().Exec("UPDATE firm_settings SET fee_time_hundredths = 1, show_dollars = 1");
}

TEST_F(FeeEntryTest, CodesFromAJournalFindTheCaseAndKeepTheGivenHours) {
  User.drive("TTCFeeEntry", [](ModalDialog& dialog) {
    QDialog& fee = AsDialog(dialog);
    EXPECT_EQ(Text(fee, "edtCliMatCode"), "ACME-0002");
    EXPECT_EQ(Text(fee, "edtTime"), "0.40");
    return Press(fee, "btnOK");
  });
  // This overload finds the case from its client and matter codes. The hours are passed as a
  // Currency and kept as given instead of being derived from seconds.
  const std::int32_t oid = TTCFeeEntry::CreateFee("ACME", "0002", "From the journal",
                                                  Currency::Parse("0.4"), EncodeDate(2026, 12, 1));
  ASSERT_GT(oid, 0);
  const std::optional<DTFee> stored = StoredFee(oid);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->CaseOID, 1002);
  EXPECT_EQ(stored->EditTime, Currency::Parse("0.4"));
  // floor drops the fraction of the day, so only the calendar date is compared.
  EXPECT_EQ(std::floor(stored->Date), EncodeDate(2026, 12, 1));
}

}  // namespace
}  // namespace kavex::ui_test
