// The Case Lookup dialog: its three lists, the search rules, the shared instance and the choice.
#include "src/ui/frmTCCaseLookup.h"

#include <QAction>
#include <QKeyEvent>
#include <QPalette>
#include <QStyle>

#include "platform/ui/PromptService.h"
#include "platform/ui/QtPromptService.h"
#include "src/server/untAppServer.h"
#include "src/ui/untFormStyle.h"
#include "src/ui/untUserAction.h"
#include "ui_frmTCCaseLookup.h"

namespace kavex {
namespace {

// The facade shared by every Case Lookup, set through SetAppServer; while it is null a reload only
// empties the list and shows a count of 0.
TAppServer* gAppServer = nullptr;
// The one dialog that ShowShared reuses. The destructor and FreeSharedInstance set it back to
// null, so SharedInstance never hands out a deleted dialog.
TTCCaseLookup* gSharedInstance = nullptr;

// The last choice made with OK.
struct TCaseChoice {
  // done fills this on an accepted close and ShowShared resets it before each show, so a cancelled
  // show reads CaseOID 0 and empty texts.
  std::int32_t CaseOID = 0;
  std::string ClientCode, CaseCode, ClientFileAs, CaseName;
};
TCaseChoice gChoice;

// A search shorter than this is refused with a message, so "ab" never reaches the facade from the
// search button or Enter.
constexpr int kMinimumSearchLength = 3;

}  // namespace

TTCCaseLookup::TTCCaseLookup(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TTCCaseLookup>()) {
  ui->setupUi(this);
  setObjectName("TTCCaseLookup");
  ApplyDialogFont(*this);
  ApplyBackground(*this, TAppServer::Colors_Panel());
  // The caption's button chrome only: no help button.
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);

  ui->sbtnRefresh->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
  // The search action sits at the right end of the line edit; triggering it runs the same search
  // as Enter in the box.
  QAction* search = ui->SearchBox->addAction(SearchIcon(), QLineEdit::TrailingPosition);
  search->setObjectName("actSearch");
  search->setToolTip("Search");
  connect(search, &QAction::triggered, this,
          [this] { RunUserAction([this] { SearchBoxInvokeSearch(); }); });
  // The filter catches Enter in the search box before the dialog's default button can take it (see
  // eventFilter).
  ui->SearchBox->installEventFilter(this);

  ui->DBCtrlGrid->setModel(&FDataTable);
  ui->DBCtrlGrid->setItemDelegate(&FDelegate);
  ui->DBCtrlGrid->SetVisiblePanels(10, kCasePanelSize);
  // A press on a panel closes the dialog with OK only when it hits the panel's text (see
  // PanelPressed).
  connect(ui->DBCtrlGrid, &TPanelGrid::CurrentPanelPressed, this, &TTCCaseLookup::PanelPressed);
  // Enter in the grid accepts; done then copies the current row into the choice.
  connect(ui->DBCtrlGrid, &TPanelGrid::EnterPressed, this, &QDialog::accept);

  // All three radios share one handler, which reads which of them is checked.
  for (QRadioButton* radio : {ui->rbtMyCases, ui->rbtRecentCases, ui->rbtSearchCases})
    connect(radio, &QRadioButton::clicked, this,
            [this] { RunUserAction([this] { RadioButtonClick(); }); });
  connect(ui->sbtnRefresh, &QToolButton::clicked, this,
          [this] { RunUserAction([this] { CaseListReload(); }); });
  connect(ui->btnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  resize(605, 707);
}

TTCCaseLookup::~TTCCaseLookup() {
  // The table and the delegate go before the grid that shows them.
  ui->DBCtrlGrid->setModel(nullptr);
  ui->DBCtrlGrid->setItemDelegate(nullptr);
  // This covers a shared dialog destroyed some other way than FreeSharedInstance.
  if (gSharedInstance == this) gSharedInstance = nullptr;
}

void TTCCaseLookup::SetAppServer(TAppServer* pAppServer) { gAppServer = pAppServer; }

TAppServer* TTCCaseLookup::AppServer() { return gAppServer; }

TTCCaseLookup* TTCCaseLookup::SharedInstance() { return gSharedInstance; }

void TTCCaseLookup::FreeSharedInstance() {
  // The pointer is cleared before the delete, so the destructor's own check finds nothing left to
  // clear.
  TTCCaseLookup* instance = gSharedInstance;
  gSharedInstance = nullptr;
  delete instance;
}

bool TTCCaseLookup::ShowShared() {
  // Made on first use with no parent; it lives on between lookups until FreeSharedInstance.
  if (gSharedInstance == nullptr) gSharedInstance = new TTCCaseLookup();
  // The choice is reset before the show, so a Cancel leaves CaseOID 0 and empty texts behind.
  gChoice = TCaseChoice();
  // ExecModal blocks until the dialog closes; only an OK result counts.
  return platform::ui::ExecModal(*gSharedInstance) == platform::ui::ModalResult::OK;
}

// OK with no valid current row also gives 0, because done then leaves the choice empty.
std::int32_t TTCCaseLookup::ChooseCaseOID() { return ShowShared() ? gChoice.CaseOID : 0; }

void TTCCaseLookup::ChooseCase(std::int32_t& CaseOID, std::string& ClientCode,
                               std::string& CaseCode, std::string& ClientFileAs,
                               std::string& CaseName) {
  // CaseOID is cleared first, so a Cancel returns 0 while the four strings keep whatever the
  // caller passed in.
  CaseOID = 0;
  if (!ShowShared()) return;
  CaseOID = gChoice.CaseOID;
  ClientCode = gChoice.ClientCode;
  CaseCode = gChoice.CaseCode;
  ClientFileAs = gChoice.ClientFileAs;
  CaseName = gChoice.CaseName;
}

std::uint8_t TTCCaseLookup::GetCaseListType() {
  // My Cases is the fallback whenever neither of the other two radios is checked.
  if (ui->rbtRecentCases->isChecked()) return kCaseListRecentCases;
  if (ui->rbtSearchCases->isChecked()) return kCaseListSearchCases;
  return kCaseListMyCases;
}

std::string TTCCaseLookup::GetCaseSearchString() { return ui->SearchBox->text().toStdString(); }

void TTCCaseLookup::AddCaseItem(const std::string& pClientCode, const std::string& pCaseCode,
                                const std::string& pClientName, const std::string& pCaseName,
                                std::int32_t pCaseOID, const std::string& pNickname) {
  TCaseRow row{pCaseOID, pClientCode, pCaseCode, pClientName, pCaseName, pNickname, {}};
  // My Cases sorts by nickname. The other lists sort by client name joined directly to case code;
  // for example "Ash" and "12" give "Ash12".
  row.SortField = GetCaseListType() == kCaseListMyCases ? pNickname : pClientName + pCaseCode;
  // During a reload, rows are gathered in FPending and go into the table in one batch when the
  // facade returns. Outside a reload, each row goes straight into the table.
  if (FLoading) {
    FPending.push_back(std::move(row));
  } else {
    FDataTable.Insert(std::move(row));
  }
}

void TTCCaseLookup::CaseListReload() {
  // Both are emptied so that rows from an earlier reload, or from one that failed, never mix with
  // the new ones.
  FDataTable.Clear();
  FPending.clear();
  if (gAppServer != nullptr) {
    // FLoading is true only while the facade is calling AddCaseItem for this reload.
    FLoading = true;
    try {
      gAppServer->CaseListReload(*this);
    } catch (...) {
      FLoading = false;
      FPending.clear();
      ShowRecordCount();
      throw;
    }
    FLoading = false;
    // All rows from this reload go into the table in a single call after the facade returns.
    FDataTable.InsertMany(std::move(FPending));
    FPending.clear();
  }
  ShowRecordCount();
  // The first row becomes current so that Enter or OK picks it without a click; an empty list
  // leaves no current index.
  if (FDataTable.Count() > 0) ui->DBCtrlGrid->setCurrentIndex(FDataTable.index(0));
}

void TTCCaseLookup::ShowRecordCount() {
  const int count = FDataTable.Count();
  // For example, an empty table reads "Showing 0 Records".
  ui->lblRecordCount->setText(QString("Showing %1 Records").arg(count));
  QPalette palette = ui->lblRecordCount->palette();
  // A count of zero is drawn in red; any other count uses the dialog's own text colour.
  palette.setColor(QPalette::WindowText,
                   count > 0 ? this->palette().color(QPalette::WindowText) : QColor(Qt::red));
  ui->lblRecordCount->setPalette(palette);
}

void TTCCaseLookup::RadioButtonClick() {
  if (ui->rbtSearchCases->isChecked()) {
    // Choosing Search moves focus to the box so typing can start at once.
    ui->SearchBox->setFocus();
    if (ui->SearchBox->text().size() < kMinimumSearchLength) FDataTable.Clear();
  } else {
    // Leaving Search discards the typed text, so GetCaseSearchString returns an empty string for
    // the other two lists.
    ui->SearchBox->clear();
  }
  CaseListReload();
}

void TTCCaseLookup::SearchBoxInvokeSearch() {
  // The length counts UTF-16 code units of the box's text.
  if (ui->SearchBox->text().size() < kMinimumSearchLength) {
    platform::ui::MessageDlg("Please enter at least 3 characters before searching!",
                             platform::ui::PromptKind::Error, platform::ui::Buttons::OK);
    return;
  }
  // Checking "Search" runs the radio step, which reloads.
  if (!ui->rbtSearchCases->isChecked()) {
    // setChecked does not emit clicked, so the radio handler is called directly here.
    ui->rbtSearchCases->setChecked(true);
    RadioButtonClick();
  } else {
    CaseListReload();
  }
}

void TTCCaseLookup::PanelPressed(const QModelIndex& pIndex, const QPoint& pPoint) {
  // The panel's on-screen width sets the layout the press is hit-tested against.
  const int width = ui->DBCtrlGrid->visualRect(pIndex).width();
  if (CasePanelLayout(width).HitsText(pPoint)) accept();
}

void TTCCaseLookup::done(int pResult) {
  // The choice is copied only for an accepted close while the dialog is showing.
  if (pResult == QDialog::Accepted && isVisible()) {
    const QModelIndex current = ui->DBCtrlGrid->currentIndex();
    // The choice is reset first, so an invalid or out-of-range current index yields CaseOID 0 and
    // empty texts.
    gChoice = TCaseChoice();
    if (current.isValid() && current.row() < FDataTable.Count()) {
      const TCaseRow& row = FDataTable.Row(current.row());
      gChoice = {row.CaseOID, row.ClientCode, row.CaseCode, row.ClientFileAs, row.CaseName};
    }
  }
  // The base class closes the dialog and sets the result that ExecModal reads.
  QDialog::done(pResult);
}

void TTCCaseLookup::showEvent(QShowEvent* pEvent) {
  QDialog::showEvent(pEvent);
  // Spontaneous show events come from the window system, for example a restore; only the dialog's
  // own show relabels it and reloads.
  if (pEvent->spontaneous()) return;
  // Without a server the design's words stand in for the firm's labels.
  std::string caseLabel = gAppServer != nullptr ? gAppServer->CaseLabel() : std::string();
  std::string casesLabel = gAppServer != nullptr ? gAppServer->CasesLabel() : std::string();
  // An empty label from the facade also falls back to the design's words, for example "Case
  // Lookup" and "My Cases".
  if (caseLabel.empty()) caseLabel = "Case";
  if (casesLabel.empty()) casesLabel = "Cases";
  setWindowTitle(QString::fromStdString(caseLabel + " Lookup"));
  ui->rbtMyCases->setText(QString::fromStdString("My " + casesLabel));
  ui->rbtRecentCases->setText(QString::fromStdString("Recent " + casesLabel));
  ui->rbtSearchCases->setText(QString::fromStdString("Search " + casesLabel));
  // The layout is activated so the new captions, which may be longer, are sized before the list
  // fills.
  layout()->activate();
  // Every show reloads the list for whichever radio is checked.
  RunUserAction([this] { CaseListReload(); });
}

void TTCCaseLookup::hideEvent(QHideEvent* pEvent) {
  QDialog::hideEvent(pEvent);
  if (pEvent->spontaneous()) return;
  // Hiding empties the table, so the next show starts from a fresh reload while the count reads 0.
  FDataTable.Clear();
  ShowRecordCount();
}

bool TTCCaseLookup::eventFilter(QObject* pWatched, QEvent* pEvent) {
  if (pWatched == ui->SearchBox && pEvent->type() == QEvent::KeyPress) {
    // The cast is valid because the event type was checked to be KeyPress.
    const int key = static_cast<QKeyEvent*>(pEvent)->key();
    // Enter searches; it must not reach the dialog's default button.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      RunUserAction([this] { SearchBoxInvokeSearch(); });
      // Returning true consumes the key, so the box and the dialog never see it.
      return true;
    }
  }
  return QDialog::eventFilter(pWatched, pEvent);
}

}  // namespace kavex
