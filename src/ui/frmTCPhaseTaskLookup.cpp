// The Task Lookup dialog: the full and filtered tables, the search and the choice.
#include "src/ui/frmTCPhaseTaskLookup.h"

#include <QAction>
#include <QKeyEvent>
#include <QStyle>
#include <algorithm>

#include "platform/ui/PromptService.h"
#include "platform/ui/QtPromptService.h"
#include "src/server/untAppServer.h"
#include "src/ui/untFormStyle.h"
#include "ui_frmTCPhaseTaskLookup.h"

namespace kavex {
namespace {

// Class-wide facade pointer shared by every lookup dialog, set through SetAppServer and read back
// through AppServer; the dialog does not own it.
TAppServer* gAppServer = nullptr;

}  // namespace

TTCTaskLookup::TTCTaskLookup(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TTCTaskLookup>()) {
  ui->setupUi(this);
  setObjectName("TTCTaskLookup");
  ApplyDialogFont(*this);
  ApplyBackground(*this, TAppServer::Colors_Panel());
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);

  // The clear button shows only while a search has filtered the grid; a blank search or a click on
  // it hides it again.
  ui->btnSearchClear->hide();
  // Room for "X" at the right end of the box.
  ui->SearchBox->setTextMargins(0, 0, 26, 0);
  QAction* search = ui->SearchBox->addAction(SearchIcon(), QLineEdit::LeadingPosition);
  search->setObjectName("actSearch");
  search->setToolTip("Search");
  connect(search, &QAction::triggered, this, [this] { SearchBoxInvokeSearch(); });
  // Return or Enter in the search box is caught here and runs the search, so it does not reach the
  // dialog and accept the current row.
  ui->SearchBox->installEventFilter(this);
  connect(ui->btnSearchClear, &QToolButton::clicked, this, [this] { btnSearchClearClick(); });

  ui->DBCtrlGrid->setItemDelegate(&FDelegate);
  ui->DBCtrlGrid->SetVisiblePanels(11, kPhaseTaskPanelSize);
  BindGrid(FDataTable);
  connect(ui->DBCtrlGrid, &TPanelGrid::EnterPressed, this, &QDialog::accept);
  // A single press accepts on the code or the description area of a panel, a double-click only on
  // the code area (pCodeOnly is true).
  connect(
      ui->DBCtrlGrid, &TPanelGrid::CurrentPanelPressed, this,
      [this](const QModelIndex& index, const QPoint& point) { PanelPressed(index, point, false); });
  connect(
      ui->DBCtrlGrid, &TPanelGrid::CurrentPanelDoubleClicked, this,
      [this](const QModelIndex& index, const QPoint& point) { PanelPressed(index, point, true); });
  connect(ui->btnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  resize(539, 413);
}

TTCTaskLookup::~TTCTaskLookup() {
  // The tables and the delegate go before the grid that shows them.
  ui->DBCtrlGrid->setModel(nullptr);
  ui->DBCtrlGrid->setItemDelegate(nullptr);
}

void TTCTaskLookup::SetAppServer(TAppServer* pAppServer) { gAppServer = pAppServer; }

TAppServer* TTCTaskLookup::AppServer() { return gAppServer; }

void TTCTaskLookup::ClearList() { FDataTable.Clear(); }

void TTCTaskLookup::AddItem(const std::string& pCode, const std::string& pPhase,
                            const std::string& pTask, const std::string& pDesc, std::int32_t pOID,
                            bool pActivityRequired) {
  // Rows go only into the full table; the filtered table changes only when a search runs.
  FDataTable.Append({pOID, pCode, pDesc, pPhase, pTask, pActivityRequired});
}

const TPhaseTaskListModel& TTCTaskLookup::ActiveTable() const {
  // The grid's model pointer decides which table is active, so this always agrees with what is on
  // screen.
  return ui->DBCtrlGrid->model() == &FFilteredDataTable ? FFilteredDataTable : FDataTable;
}

void TTCTaskLookup::BindGrid(TPhaseTaskListModel& pTable) {
  // setModel runs only on a real change, so rebinding the same table keeps its current row; the
  // first row is made current only when no row is.
  if (ui->DBCtrlGrid->model() != &pTable) ui->DBCtrlGrid->setModel(&pTable);
  if (pTable.Count() > 0 && !ui->DBCtrlGrid->currentIndex().isValid())
    ui->DBCtrlGrid->setCurrentIndex(pTable.index(0));
}

std::int32_t TTCTaskLookup::ChoosePhaseTask(std::string& pPhaseTaskCode, std::string& pPhase,
                                            std::string& pTask, std::string& pDesc,
                                            bool& pActivityRequired) {
  // The preselection searches the table now shown, so a filter left from an earlier search still
  // applies.
  const TPhaseTaskListModel& table = ActiveTable();
  int row = 0;
  if (!pPhase.empty() && !pTask.empty()) {
    // No match leaves the last row current, where the walk through the table ended.
    row = table.Count() - 1;
    for (int i = 0; i < table.Count(); ++i) {
      if (table.Row(i).PhaseCode == pPhase && table.Row(i).TaskCode == pTask) {
        row = i;
        break;
      }
    }
  }
  if (table.Count() > 0) ui->DBCtrlGrid->setCurrentIndex(table.index(std::max(row, 0)));

  // Anything but OK returns 0 before the arguments are touched.
  if (platform::ui::ExecModal(*this) != platform::ui::ModalResult::OK) return 0;
  const QModelIndex current = ui->DBCtrlGrid->currentIndex();
  // The table is read again because a search during the modal run may have switched the grid to
  // the other table.
  const TPhaseTaskListModel& shown = ActiveTable();
  if (!current.isValid() || current.row() >= shown.Count()) return 0;
  const TPhaseTaskRow& chosen = shown.Row(current.row());
  pPhaseTaskCode = chosen.Code;
  pPhase = chosen.PhaseCode;
  pTask = chosen.TaskCode;
  pDesc = chosen.Description;
  pActivityRequired = chosen.ActivityRequired;
  return chosen.OID;
}

void TTCTaskLookup::SearchBoxInvokeSearch() {
  const QString search = ui->SearchBox->text();
  if (search.trimmed().isEmpty()) {
    BindGrid(FDataTable);
    ui->btnSearchClear->hide();
    return;
  }
  // The code and the description are searched as one text, without a separator between them.
  const QString wanted = search.toUpper();
  std::vector<TPhaseTaskRow> matches;
  for (const TPhaseTaskRow& row : FDataTable.Rows()) {
    if (QString::fromStdString(row.Code + row.Description).toUpper().contains(wanted))
      matches.push_back(row);
  }
  FFilteredDataTable.Assign(std::move(matches));
  BindGrid(FFilteredDataTable);
  // When the filtered table was already bound, BindGrid keeps the old current row, which may not
  // fit the new matches, so the first match is set here.
  if (FFilteredDataTable.Count() > 0) ui->DBCtrlGrid->setCurrentIndex(FFilteredDataTable.index(0));
  ui->btnSearchClear->show();
}

void TTCTaskLookup::btnSearchClearClick() {
  // Clearing the text does not run the search, so the full table is bound directly.
  ui->SearchBox->clear();
  BindGrid(FDataTable);
  ui->btnSearchClear->hide();
}

void TTCTaskLookup::PanelPressed(const QModelIndex& pIndex, const QPoint& pPoint, bool pCodeOnly) {
  // The code and description areas depend on the panel's width, so the hit test uses the pressed
  // panel's rectangle.
  const TPhaseTaskPanelLayout layout =
      PhaseTaskPanelLayout(ui->DBCtrlGrid->visualRect(pIndex).width());
  if (layout.Code.contains(pPoint) || (!pCodeOnly && layout.Description.contains(pPoint))) accept();
}

void TTCTaskLookup::showEvent(QShowEvent* pEvent) {
  QDialog::showEvent(pEvent);
  // Focus goes to the grid so the arrow keys and Enter work on the list at once.
  ui->DBCtrlGrid->setFocus();
}

bool TTCTaskLookup::eventFilter(QObject* pWatched, QEvent* pEvent) {
  if (pWatched == ui->SearchBox && pEvent->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(pEvent)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      SearchBoxInvokeSearch();
      return true;
    }
  }
  return QDialog::eventFilter(pWatched, pEvent);
}

}  // namespace kavex
