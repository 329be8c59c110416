// The Case Lookup and Task Lookup dialogs, driven by the scripted user, the cases coming from
// kavex-appserver over HTTP.
#include <gmock/gmock.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QWheelEvent>

#include "src/ui/frmTCCaseLookup.h"
#include "src/ui/frmTCPhaseTaskLookup.h"
#include "ui/UiTestSupport.h"

namespace kavex::ui_test {
namespace {

using platform::ui::ModalDialog;
using platform::ui::ModalResult;
using platform::ui::PromptKind;
using ::testing::ElementsAre;

// The error shown for a search under three characters. It is queued as the answer to the "ac"
// search in the first test.
const char* const kShortSearch = "Please enter at least 3 characters before searching!";

// Reads the case OIDs in the table's row order, so tests check the sorting as well as the content.
std::vector<std::int32_t> CaseOIDs(const TTCCaseLookup& pLookup) {
  std::vector<std::int32_t> oids;
  for (int i = 0; i < pLookup.DataTable().Count(); ++i)
    oids.push_back(pLookup.DataTable().Row(i).CaseOID);
  return oids;
}

// A reference dynamic_cast, so a modal that is not a TTCCaseLookup throws std::bad_cast instead of
// giving null.
TTCCaseLookup& CaseLookup(ModalDialog& pDialog) {
  return dynamic_cast<TTCCaseLookup&>(AsDialog(pDialog));
}

// Types into the search box and presses Enter there.
void Search(QDialog& pDialog, const char* pText) {
  QLineEdit& box = Find<QLineEdit>(pDialog, "SearchBox");
  box.setText(QString::fromUtf8(pText));
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(&box, &enter);
}

// Sets the grid's current row. Later checks show the chosen case is taken from the current row
// when OK is pressed.
void SelectRow(QDialog& pDialog, int pRow) {
  QListView& grid = Find<QListView>(pDialog, "DBCtrlGrid");
  grid.setCurrentIndex(grid.model()->index(pRow, 0));
}

// The lookup is a shared instance that keeps its radio button and search text between openings.
// TearDown frees it so each test starts from a new one.
class CaseLookupTest : public DialogTest {
 protected:
  static void SetUpTestSuite() { StartServer("lookups"); }
  static void TearDownTestSuite() { StopServer(); }
  void SetUp() override {
    DialogTest::SetUp();
    TTCCaseLookup::SetAppServer(Facade.get());
  }
  void TearDown() override {
    TTCCaseLookup::FreeSharedInstance();
    TTCCaseLookup::SetAppServer(nullptr);
    DialogTest::TearDown();
  }
};

TEST_F(CaseLookupTest, ListsSortSearchRulesAndTheChoice) {
  User.drive("TTCCaseLookup", [](ModalDialog& dialog) {
    TTCCaseLookup& lookup = CaseLookup(dialog);
    // The firm's labels name the dialog and the lists.
    EXPECT_EQ(dialog.caption(), "Matter Lookup");
    EXPECT_EQ(Find<QRadioButton>(lookup, "rbtMyCases").text(), "My Matters");
    EXPECT_EQ(Find<QRadioButton>(lookup, "rbtRecentCases").text(), "Recent Matters");
    EXPECT_EQ(Find<QRadioButton>(lookup, "rbtSearchCases").text(), "Search Matters");
    // My cases by nickname: "Merger" before "Widget".
    EXPECT_THAT(CaseOIDs(lookup), ElementsAre(1003, 1001));
    EXPECT_EQ(Find<QLabel>(lookup, "lblRecordCount").text(), "Showing 2 Records");

    // Recent cases by filing name and case code, though the server gives Bluebird first.
    Find<QRadioButton>(lookup, "rbtRecentCases").click();
    EXPECT_THAT(CaseOIDs(lookup), ElementsAre(1001, 1003));

    // Two characters: the message, no search, the list as it was.
    Search(lookup, "ac");
    EXPECT_TRUE(Find<QRadioButton>(lookup, "rbtRecentCases").isChecked());
    EXPECT_THAT(CaseOIDs(lookup), ElementsAre(1001, 1003));

    // Three characters are enough: the dialog switches to the Search radio button and finds 1001
    // and 1002.
    Search(lookup, "acm");
    EXPECT_TRUE(Find<QRadioButton>(lookup, "rbtSearchCases").isChecked());
    EXPECT_THAT(CaseOIDs(lookup), ElementsAre(1001, 1002));

    // Leaving "Search" empties the box; coming back with it empty searches for everything.
    Find<QRadioButton>(lookup, "rbtMyCases").click();
    EXPECT_EQ(Find<QLineEdit>(lookup, "SearchBox").text(), "");
    Find<QRadioButton>(lookup, "rbtSearchCases").click();
    EXPECT_THAT(CaseOIDs(lookup), ElementsAre(1001, 1002, 1003, 1004));

    // "acme" lists 1001 then 1002, so selecting row 1 makes 1002 the chosen case.
    Search(lookup, "acme");
    SelectRow(lookup, 1);
    return Press(lookup, "btnOK");
  });
  // Queued before ChooseCaseOID opens the dialog, so the answer is waiting when the "ac" search
  // inside the script shows the message.
  User.answer(PromptKind::Error, kShortSearch, ModalResult::OK);
  EXPECT_EQ(TTCCaseLookup::ChooseCaseOID(), 1002);
}

TEST_F(CaseLookupTest, TheSharedDialogKeepsTheRadioAndSearchAndChooseCaseFillsAllFive) {
  User.drive("TTCCaseLookup", [](ModalDialog& dialog) {
    Search(AsDialog(dialog), "bluebird");
    return Press(AsDialog(dialog), "btnOK");
  });
  std::int32_t caseOID = -1;
  std::string clientCode = "x", caseCode = "x", fileAs = "x", caseName = "x";
  // ChooseCase fills all five outputs from the chosen row. The "x" and -1 starting values show
  // that each one is overwritten.
  TTCCaseLookup::ChooseCase(caseOID, clientCode, caseCode, fileAs, caseName);
  EXPECT_EQ(caseOID, 1003);
  EXPECT_EQ(clientCode, "BLUE");
  EXPECT_EQ(caseCode, "0001");
  EXPECT_EQ(fileAs, "Bluebird Holdings");
  EXPECT_EQ(caseName, "Bluebird Merger");

  // Reopened: still "Search" with "bluebird"; Cancel gives 0 and leaves the texts.
  User.drive("TTCCaseLookup", [](ModalDialog& dialog) {
    TTCCaseLookup& lookup = CaseLookup(dialog);
    EXPECT_TRUE(Find<QRadioButton>(lookup, "rbtSearchCases").isChecked());
    EXPECT_EQ(Find<QLineEdit>(lookup, "SearchBox").text(), "bluebird");
    EXPECT_THAT(CaseOIDs(lookup), ElementsAre(1003));
    return Press(lookup, "btnCancel");
  });
  // After Cancel the OID output is set to 0 but the text outputs keep their earlier values.
  TTCCaseLookup::ChooseCase(caseOID, clientCode, caseCode, fileAs, caseName);
  EXPECT_EQ(caseOID, 0);
  EXPECT_EQ(clientCode, "BLUE");
  // The table is emptied whenever the dialog closes.
  EXPECT_EQ(TTCCaseLookup::SharedInstance()->DataTable().Count(), 0);
}

TEST_F(CaseLookupTest, NoRowsShowRedZeroAndOKGivesNoCase) {
  User.drive("TTCCaseLookup", [](ModalDialog& dialog) {
    Search(AsDialog(dialog), "no such client");
    const QLabel& count = Find<QLabel>(AsDialog(dialog), "lblRecordCount");
    EXPECT_EQ(count.text(), "Showing 0 Records");
    // An empty result shows its count in red.
    EXPECT_EQ(count.palette().color(QPalette::WindowText), QColor(Qt::red));
    return Press(AsDialog(dialog), "btnOK");
  });
  EXPECT_EQ(TTCCaseLookup::ChooseCaseOID(), 0);
}

TEST_F(CaseLookupTest, WheelMovesTheCurrentRowAndAPressOnItsTextsIsOK) {
  User.drive("TTCCaseLookup", [](ModalDialog& dialog) {
    QDialog& lookup = AsDialog(dialog);
    QListView& grid = Find<QListView>(lookup, "DBCtrlGrid");
    // Builds a vertical wheel event of the given delta at a point inside the viewport. Each -120
    // step is one notch towards the user.
    const auto wheel = [&grid](int delta) {
      QWheelEvent event(QPointF(10, 10), grid.mapToGlobal(QPointF(10, 10)), QPoint(),
                        QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
      QApplication::sendEvent(grid.viewport(), &event);
    };
    EXPECT_EQ(grid.currentIndex().row(), 0);
    wheel(-120);  // towards the user: the next row
    EXPECT_EQ(grid.currentIndex().row(), 1);
    wheel(-120);  // no row after the last
    EXPECT_EQ(grid.currentIndex().row(), 1);
    wheel(120);
    EXPECT_EQ(grid.currentIndex().row(), 0);
    wheel(-120);
    // A press on the current panel's case name chooses it.
    const QPoint onName = grid.visualRect(grid.currentIndex()).topLeft() + QPoint(100, 35);
    QMouseEvent press(QEvent::MouseButtonPress, onName, grid.viewport()->mapToGlobal(onName),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grid.viewport(), &press);
    // The press on the name text closed the dialog with OK. Outcome reports the result the dialog
    // now holds.
    return Outcome(lookup);
  });
  EXPECT_EQ(TTCCaseLookup::ChooseCaseOID(), 1001);  // "Widget" follows "Merger"
}

// ---- Task Lookup: no server needed, its rows come from the Fee Entry.

class TaskLookupTest : public filing_test::FilingTest {
 protected:
  // The task lookup needs only a QApplication, with no appserver.
  static void SetUpTestSuite() { EnsureApplication(); }
  void SetUp() override {
    FilingTest::SetUp();
    // Three rows with OIDs 301 to 303, in list order. Only the last one requires an activity,
    // which the filtered choice below must carry.
    FLookup.AddItem("L100-L110", "L100", "L110", "Fact Investigation/Development", 301, false);
    FLookup.AddItem("L100-L120", "L100", "L120", "Analysis/Strategy", 302, false);
    FLookup.AddItem("L200-L210", "L200", "L210", "Pleadings", 303, true);
  }
  TTCTaskLookup FLookup;
};

std::vector<std::string> Codes(const TPhaseTaskListModel& pTable) {
  std::vector<std::string> codes;
  for (const TPhaseTaskRow& row : pTable.Rows()) codes.push_back(row.Code);
  return codes;
}

TEST_F(TaskLookupTest, SearchesAcrossCodeAndDescriptionAndTheFilteredChoiceCarriesItsFlag) {
  User.drive("TTCTaskLookup", [this](ModalDialog& dialog) {
    QDialog& lookup = AsDialog(dialog);
    QToolButton& clear = Find<QToolButton>(lookup, "btnSearchClear");
    EXPECT_TRUE(clear.isHidden());
    // "10" ends a code and "fact" begins its description: found across the join.
    Search(lookup, "10fact");
    EXPECT_THAT(Codes(FLookup.ActiveTable()), ElementsAre("L100-L110"));
    EXPECT_FALSE(clear.isHidden());
    // A blank search shows every row again and hides the clear button.
    Search(lookup, "  ");
    EXPECT_THAT(Codes(FLookup.ActiveTable()), ElementsAre("L100-L110", "L100-L120", "L200-L210"));
    EXPECT_TRUE(clear.isHidden());
    Search(lookup, "L200");
    EXPECT_THAT(Codes(FLookup.ActiveTable()), ElementsAre("L200-L210"));
    return Press(lookup, "btnOK");
  });
  std::string code, phase, task, description;
  bool activityRequired = false;
  // The return value is the OID of the one row the filter left. The outputs are filled from that
  // row, including its activity flag.
  EXPECT_EQ(FLookup.ChoosePhaseTask(code, phase, task, description, activityRequired), 303);
  EXPECT_EQ(code, "L200-L210");
  EXPECT_EQ(phase, "L200");
  EXPECT_EQ(task, "L210");
  EXPECT_EQ(description, "Pleadings");
  EXPECT_TRUE(activityRequired);

  // "X" empties the box and shows every row again.
  User.drive("TTCTaskLookup", [this](ModalDialog& dialog) {
    Press(AsDialog(dialog), "btnSearchClear");
    EXPECT_EQ(Find<QLineEdit>(AsDialog(dialog), "SearchBox").text(), "");
    EXPECT_EQ(FLookup.ActiveTable().Count(), 3);
    return Press(AsDialog(dialog), "btnCancel");
  });
  // Cancel returns 0 and leaves the outputs as they were.
  EXPECT_EQ(FLookup.ChoosePhaseTask(code, phase, task, description, activityRequired), 0);
  EXPECT_EQ(code, "L200-L210");
}

TEST_F(TaskLookupTest, PreselectsTheGivenPhaseTaskElseTheLastRow) {
  struct Row {
    const char* Name;
    const char* Phase;
    const char* Task;
    int Current;
  } rows[] = {{"the given phase-task", "L100", "L120", 1},
              {"no phase-task given", "", "L120", 0},
              {"a phase-task the case lacks", "L900", "L910", 2}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    User.drive("TTCTaskLookup", [&row](ModalDialog& dialog) {
      EXPECT_EQ(Find<QListView>(AsDialog(dialog), "DBCtrlGrid").currentIndex().row(), row.Current);
      // Enter in the grid is OK.
      QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
      QApplication::sendEvent(&Find<QListView>(AsDialog(dialog), "DBCtrlGrid"), &enter);
      return Outcome(AsDialog(dialog));
    });
    std::string code, phase = row.Phase, task = row.Task, description;
    bool activityRequired = false;
    // Enter in the grid closes with OK, so the current row's OID, 301 plus its index, is returned.
    EXPECT_EQ(FLookup.ChoosePhaseTask(code, phase, task, description, activityRequired),
              301 + row.Current);
  }
}

}  // namespace
}  // namespace kavex::ui_test
