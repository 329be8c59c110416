// The Journal Entry dialog: set-up by the facade, parents, actions, party, time checks, fee, size.
#include "src/ui/frmTCJournalEntry.h"

#include <QCalendarWidget>
#include <QDate>
#include <QFocusEvent>
#include <QListWidgetItem>
#include <QSignalBlocker>
#include <algorithm>
#include <charconv>

#include "platform/ui/PromptService.h"
#include "platform/ui/QtPromptService.h"
#include "platform/windows/registry/Registry.h"
#include "platform/windows/system/LocaleFormat.h"
#include "runtime/DateTimeFormat.h"
#include "runtime/DateTimeParse.h"
#include "runtime/Exceptions.h"
#include "src/diagnostics/untLogger.h"
#include "src/itemdata/CommaList.h"
#include "src/itemdata/untSYSRecipient.h"
#include "src/server/untAppServer.h"
#include "src/shared/SecondsToHours.h"
#include "src/ui/frmTCFeeEntry.h"
#include "src/ui/untFormStyle.h"
#include "src/ui/untQtDateTime.h"
#include "src/ui/untTimeText.h"
#include "src/ui/untUserAction.h"
#include "ui_frmTCJournalEntry.h"

namespace kavex {
namespace {

TAppServer* gAppServer = nullptr;
ILogInterface* gLogger = nullptr;

// Registry key under which the dialog's size is kept; ReadWindowSize and WriteWindowSize both open
// it with creation allowed.
constexpr std::string_view kSettingsKey = "\\Software\\Kavex\\KavexOffice";
constexpr std::string_view kHeightValue = "FrmSzHJournal";
constexpr std::string_view kWidthValue = "FrmSzWJournal";

// The entry and exit records of one step, when a logger is set.
class TLogScope {
 public:
  // The entry record is written here and the exit record in the destructor, so a step that returns
  // early or throws is still logged as left. Only the view of the name is kept, so the name must
  // outlive the scope; every caller passes a literal.
  explicit TLogScope(std::string_view pName) : FName(pName) {
    if (gLogger != nullptr) gLogger->En(FName);
  }
  ~TLogScope() {
    if (gLogger != nullptr) gLogger->Ex(FName);
  }
  TLogScope(const TLogScope&) = delete;
  TLogScope& operator=(const TLogScope&) = delete;

 private:
  std::string_view FName;
};

// Converts through Qt's UTF-8 reading of the std::string.
QString ToQ(const std::string& pText) { return QString::fromStdString(pText); }

std::string Trim(const std::string& pText) {
  // Every byte up to and including space counts as blank, control characters too. The unsigned
  // cast keeps bytes above 127, such as parts of UTF-8 letters, from being treated as blank.
  // Example: "\t 90 \r\n" trims to "90".
  const auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  std::size_t first = 0, last = pText.size();
  while (first < last && blank(pText[first])) ++first;
  while (last > first && blank(pText[last - 1])) --last;
  return pText.substr(first, last - first);
}

// Seconds as text; text that is no whole number counts as none.
std::int64_t SecondsOf(const std::string& pText) {
  // The plus sign is removed because std::from_chars does not accept one. Examples: " +90 " gives
  // 90, "90s" and "12.5" give 0 because parsing stops before the end, "-5" gives -5, and empty
  // text gives 0 because the parse fails.
  std::string text = Trim(pText);
  if (!text.empty() && text.front() == '+') text.erase(0, 1);
  std::int64_t seconds = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
  return error == std::errc() && end == text.data() + text.size() ? seconds : 0;
}

}  // namespace

TTCJournalEntry::TTCJournalEntry(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TTCJournalEntry>()) {
  ui->setupUi(this);
  setObjectName("TTCJournalEntry");
  ApplyDialogFont(*this);
  ApplyBackground(*this, TAppServer::Colors_Panel());
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);

  // The date edit takes the short date format from the Windows locale settings and starts at
  // today.
  ui->calDate->calendarWidget()->setFont(SystemDialogFont());
  ui->calDate->setDisplayFormat(
      QtDateFormat(platform::windows::GetFormatSettings().ShortDateFormat));
  ui->calDate->setDate(QDate::currentDate());
  // 57 pixels hold the time in Segoe UI; a wider stand-in font needs more.
  ui->MaskEditTime->setFixedWidth(
      std::max(57, ui->MaskEditTime->fontMetrics().horizontalAdvance("00:00MM") + 10));
  // The filter lets eventFilter validate the time of day when focus leaves the box.
  ui->MaskEditTime->installEventFilter(this);

  // Only the user's choices and typing count as a change of action, never the facade's filling.
  connect(ui->cmbAction, &QComboBox::activated, this, [this] { cmbActionChange(); });
  connect(ui->cmbAction->lineEdit(), &QLineEdit::textEdited, this, [this] { cmbActionChange(); });
  // itemChanged also fires on changes made by code; SetParents blocks the list's signals while
  // refilling, so only the user's check toggles reach the handler.
  connect(ui->cblJournalSelect, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
    cblJournalSelectClickCheck(ui->cblJournalSelect->row(item));
  });
  // toggled also fires for setChecked from code, so SetBillTime and SetBillTimeVisible keep the
  // fee button's enabled state in step too.
  connect(ui->chbTrackTime, &QCheckBox::toggled, this, [this] { chbTrackTimeClick(); });
  // The fee and OK clicks go through RunUserAction; Cancel rejects directly.
  connect(ui->btnViewEditFee, &QPushButton::clicked, this,
          [this] { RunUserAction([this] { btnViewEditFeeClick(); }); });
  connect(ui->btnOK, &QPushButton::clicked, this,
          [this] { RunUserAction([this] { btnOKClick(); }); });
  connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  // The designed size; setVisible may replace it with the stored size on the first show.
  resize(413, 376);
}

TTCJournalEntry::~TTCJournalEntry() = default;

// One facade is shared by every journal dialog; the class functions answer 0 while it is unset.
void TTCJournalEntry::SetAppServer(TAppServer* pAppServer) { gAppServer = pAppServer; }

void TTCJournalEntry::SetLogger(ILogInterface* pLogger) { gLogger = pLogger; }

TAppServer* TTCJournalEntry::AppServer() { return gAppServer; }

ILogInterface* TTCJournalEntry::Logger() { return gLogger; }

// ---- Class-level functions

std::int32_t TTCJournalEntry::CreateSentEmailJournal(
    std::int32_t pCaseOID, const std::string& pNotes, const std::string& pData,
    std::int32_t pTimeAsSec, const std::string& pDesktopJournalInfo,
    const std::string& pEmailRecipInfo, const std::string& pPossibleParty) {
  // The type, case and e-mail fields are set before JournalInit is handed the dialog. The time is
  // set after it, so that an action the facade chose can supply the default time when pTimeAsSec
  // is 0.
  const TLogScope log("CreateSentEmailJournal");
  if (gAppServer == nullptr) return 0;
  // The dialog has no parent and is destroyed when this function returns, after the modal run and
  // the save.
  auto dialog = std::make_unique<TTCJournalEntry>();
  dialog->FDesktopJournalState = pDesktopJournalInfo;
  dialog->FJournalType = jtSentEmail;
  dialog->FCaseOID = pCaseOID;
  dialog->FRecipInfo = pEmailRecipInfo;
  dialog->FPossibleParty = pPossibleParty;
  gAppServer->JournalInit(*dialog);
  // ShowCaseAsParent asks the facade for the case's codes, names and client contact before it
  // builds the parent lines.
  dialog->ShowCaseAsParent(pCaseOID);
  dialog->SetNotes(pNotes);
  dialog->SetStartTime(pTimeAsSec);
  dialog->FData = pData;
  return ShowAndSave(*dialog);
}

std::int32_t TTCJournalEntry::CreateSentEmailJournalForContact(
    std::int32_t pContactOID, const std::string& pNotes, const std::string& pData,
    std::int32_t pTimeAsSec, const std::string& pDesktopJournalInfo,
    const std::string& pEmailRecipInfo, const std::string& pPossibleParty) {
  const TLogScope log("CreateSentEmailJournalForContact");
  if (gAppServer == nullptr) return 0;
  auto dialog = std::make_unique<TTCJournalEntry>();
  dialog->FDesktopJournalState = pDesktopJournalInfo;
  dialog->FJournalType = jtSentEmail;
  dialog->FContactOID = pContactOID;
  dialog->FRecipInfo = pEmailRecipInfo;
  dialog->FPossibleParty = pPossibleParty;
  gAppServer->JournalInit(*dialog);
  // FCaseOID stays 0 here, so GetParentOID and GetParentLinkType answer the contact.
  dialog->ShowContactAsParent(pContactOID);
  dialog->SetNotes(pNotes);
  dialog->SetStartTime(pTimeAsSec);
  dialog->FData = pData;
  return ShowAndSave(*dialog);
}

std::int32_t TTCJournalEntry::CreateIncomingEmailJournal(std::int32_t pCaseOID,
                                                         const std::string& pNotes,
                                                         const std::string& pData,
                                                         std::int32_t pTimeAsSec) {
  const TLogScope log("CreateIncomingEmailJournal");
  if (gAppServer == nullptr) return 0;
  auto dialog = std::make_unique<TTCJournalEntry>();
  // No desktop state, recipient information or possible party is given, so the parents come from
  // the case alone, and GetParty answers only what the user typed.
  dialog->FJournalType = jtIncomingEmail;
  dialog->FCaseOID = pCaseOID;
  gAppServer->JournalInit(*dialog);
  dialog->ShowCaseAsParent(pCaseOID);
  dialog->SetNotes(pNotes);
  dialog->SetStartTime(pTimeAsSec);
  dialog->FData = pData;
  return ShowAndSave(*dialog);
}

std::int32_t TTCJournalEntry::SaveDoc(std::int32_t pCaseOID, const std::string& pFile,
                                      std::int32_t pTimeAsSec) {
  const TLogScope log("SaveDoc");
  if (gAppServer == nullptr) return 0;
  auto dialog = std::make_unique<TTCJournalEntry>();
  dialog->FJournalType = jtDoc;
  dialog->FCaseOID = pCaseOID;
  gAppServer->JournalInit(*dialog);
  dialog->ShowCaseAsParent(pCaseOID);
  // For a document the data is the file name given.
  dialog->FData = pFile;
  // The facade preselects no document action.
  if (dialog->ActionDesc().empty()) dialog->SetActionDesc("Word Document");
  // Set after the action, so a 0 time takes the default seconds listed for "Word Document", when
  // the list has that action.
  dialog->SetStartTime(pTimeAsSec);
  return ShowAndSave(*dialog);
}

std::int32_t TTCJournalEntry::ShowAndSave(TTCJournalEntry& pDialog) {
  // Cancel or closing the window answers 0, as a failed start does.
  if (platform::ui::ExecModal(pDialog) != platform::ui::ModalResult::OK) return 0;
  // The add-in may have let go of the facade while the dialog was open.
  return gAppServer != nullptr ? gAppServer->JournalSave(pDialog) : 0;
}

// ---- Parents

void TTCJournalEntry::ShowCaseAsParent(std::int32_t pCaseOID) {
  const TLogScope log("ShowCaseAsParent");
  FCaseOID = pCaseOID;
  gAppServer->CaseShowInfo(*this);
  TSYSJournalInfoList parents;
  const std::string clientLine = "Client: " + FCaseContact.ClientCode + " " + FCaseContact.FileAs;
  // A case the server did not find has no client contact to offer.
  const bool hasContact = FCaseContact.OID > 0;
  // With a desktop journal state, the parents come from that state plus an unchecked client line,
  // and only when the contact has a client code. Without one, the case line is checked and the
  // contact line is unchecked.
  if (!FDesktopJournalState.empty()) {
    try {
      parents.SetState(FDesktopJournalState);
    } catch (const EConvertError& e) {
      // Another program wrote it: the parents read before the damaged one are offered.
      if (gLogger != nullptr) gLogger->Log(std::string("Desktop journal state: ") + e.what());
    }
    if (hasContact && !FCaseContact.ClientCode.empty())
      parents.Add(FCaseContact.OID, blContacts, clientLine, false);
  } else {
    // The line reads as the facade's case label, a colon, the matter code and the matter name.
    parents.Add(pCaseOID, blCase, gAppServer->CaseLabel() + ": " + FMatCode + " " + FMatName, true);
    if (hasContact) {
      parents.Add(FCaseContact.OID, blContacts,
                  FCaseContact.ClientCode.empty() ? "Contact: " + FCaseContact.Name : clientLine,
                  false);
    }
  }
  SetParents(parents);
}

void TTCJournalEntry::ShowContactAsParent(std::int32_t pContactOID) {
  const TLogScope log("ShowContactAsParent");
  FContactOID = pContactOID;
  gAppServer->ContactShowInfo(*this);
  TSYSJournalInfoList parents;
  if (!FDesktopJournalState.empty()) {
    try {
      parents.SetState(FDesktopJournalState);
    } catch (const EConvertError& e) {
      if (gLogger != nullptr) gLogger->Log(std::string("Desktop journal state: ") + e.what());
    }
  } else {
    // A contact with a client code is offered as a client; without one, as a contact. This line is
    // checked.
    parents.Add(pContactOID, blContacts,
                FCliCode.empty() ? "Contact: " + FCliName : "Client: " + FCliCode + " " + FCliName,
                true);
  }
  SetParents(parents);
}

void TTCJournalEntry::SetParents(const TSYSJournalInfoList& pParents) {
  // Without the blocker, clearing and adding items would raise itemChanged and overwrite the
  // parents' save flags.
  const QSignalBlocker blocker(ui->cblJournalSelect);
  ui->cblJournalSelect->clear();
  // New parents are appended to those already held, then duplicates are removed as the list
  // defines them. The widget is then rebuilt from the whole list, so its rows match FParents in
  // order.
  for (int i = 0; i < pParents.Count(); ++i) FParents.Add(pParents.GetItem(i));
  FParents.RemoveDuplicates();
  // Row i of the list is parent i.
  for (int i = 0; i < FParents.Count(); ++i) {
    const TSYSJournalInfo& parent = FParents.GetItem(i);
    auto* item = new QListWidgetItem(ToQ(parent.ParentDescription()));
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(parent.ShouldSave() ? Qt::Checked : Qt::Unchecked);
    ui->cblJournalSelect->addItem(item);
  }
  UpdateOK();
}

void TTCJournalEntry::cblJournalSelectClickCheck(int pRow) {
  // Guards against rows the parent list does not have.
  if (pRow < 0 || pRow >= FParents.Count()) return;
  // The check mark becomes the parent's save flag; GetParents later hands these flags to the
  // facade.
  FParents.GetItem(pRow).SetShouldSave(ui->cblJournalSelect->item(pRow)->checkState() ==
                                       Qt::Checked);
  UpdateOK();
}

// A journal is never saved without a parent.
void TTCJournalEntry::UpdateOK() { ui->btnOK->setEnabled(FParents.ShouldSaveCount() > 0); }

void TTCJournalEntry::GetParents(TSYSJournalInfoList& pParents) {
  // The parents reach the facade as their state text, including the user's check marks.
  pParents.SetState(FParents.State());
}

// ---- Actions and time

void TTCJournalEntry::ClearActionItems() {
  // The box and the default-time list are cleared together, so they stay in step.
  ui->cmbAction->clear();
  FActionDefaultTimeList.clear();
}

void TTCJournalEntry::AddActionItem(std::int32_t pOID, const std::string& pDesc,
                                    std::int32_t pDefaultTime) {
  // Adding to an empty box must not choose an action: the facade chooses, or nobody.
  const bool noneChosen = ui->cmbAction->currentIndex() < 0;
  const QString text = ui->cmbAction->currentText();
  ui->cmbAction->addItem(ToQ(pDesc), pOID);
  if (noneChosen) {
    // Qt makes the first item added to an empty box current, so the selection is undone and any
    // text in the edit field is put back.
    ui->cmbAction->setCurrentIndex(-1);
    ui->cmbAction->setEditText(text);
  }
  // The default time is kept as decimal text, keyed by description, and read back by
  // ActionDefaultTime through SecondsOf.
  FActionDefaultTimeList.emplace_back(pDesc, std::to_string(pDefaultTime));
}

void TTCJournalEntry::SetCurrentAction(std::int32_t pOID) {
  // findData answers -1 for an OID no item has, which leaves no action chosen.
  ui->cmbAction->setCurrentIndex(ui->cmbAction->findData(pOID));
}

// Each element is "description|seconds". Example: "Call|600" lists Call with 600 seconds; "Call"
// alone gets empty text, which counts as 0. These items carry no OID, so GetActionOID answers 0
// for them. Unlike AddActionItem, this chooses the first item.
void TTCJournalEntry::SetAvailableActions(const std::string& pCommaText) {
  ClearActionItems();
  for (const std::string& element : ReadCommaList(pCommaText)) {
    const std::size_t bar = element.find('|');
    const std::string desc = element.substr(0, bar);
    const std::string seconds = bar == std::string::npos ? std::string() : element.substr(bar + 1);
    ui->cmbAction->addItem(ToQ(desc));
    FActionDefaultTimeList.emplace_back(desc, seconds);
  }
  if (ui->cmbAction->count() > 0) ui->cmbAction->setCurrentIndex(0);
}

std::string TTCJournalEntry::ActionDesc() const {
  return ui->cmbAction->currentText().toStdString();
}

void TTCJournalEntry::SetActionDesc(const std::string& Value) {
  // MatchFixedString ignores case, and an unknown text selects nothing. The edit text is set
  // afterwards, so exactly Value is shown either way.
  ui->cmbAction->setCurrentIndex(ui->cmbAction->findText(ToQ(Value), Qt::MatchFixedString));
  ui->cmbAction->setEditText(ToQ(Value));
}

std::int32_t TTCJournalEntry::GetActionOID() {
  // An edited box names the action by its text; free text is no action.
  const QString text = ui->cmbAction->currentText();
  int index = ui->cmbAction->currentIndex();
  if (index < 0 || ui->cmbAction->itemText(index) != text)
    index = ui->cmbAction->findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive);
  return index >= 0 ? ui->cmbAction->itemData(index).toInt() : 0;
}

Currency TTCJournalEntry::ActionDefaultTime(const std::string& pDesc) const {
  const QString wanted = ToQ(pDesc);
  for (const auto& [desc, seconds] : FActionDefaultTimeList) {
    // The first description that matches without regard to case wins; its seconds pass through
    // SecondsOf and SecondsToHours.
    if (ToQ(desc).compare(wanted, Qt::CaseInsensitive) == 0)
      return SecondsToHours(SecondsOf(seconds), FWantHundreths);
  }
  // An unknown action gives a zero time.
  return Currency();
}

void TTCJournalEntry::SetStartTime(std::int32_t pTimeAsSec) {
  Currency hours = SecondsToHours(pTimeAsSec, FWantHundreths);
  // Only a zero time from the caller is replaced by the chosen action's default; any other time
  // stays as given.
  if (hours == Currency() && !ActionDesc().empty()) hours = ActionDefaultTime(ActionDesc());
  SetTime(hours);
}

void TTCJournalEntry::cmbActionChange() {
  Currency hours;
  // Only an empty time takes the action's default: what the user typed stays, readable or not.
  if (!TryReadJournalHours(ui->edtCapturedTime->text().toStdString(),
                           platform::windows::GetFormatSettings(), hours) ||
      hours != Currency())
    return;
  // With no action text the zero hours stay and are written back formatted.
  if (!ActionDesc().empty()) hours = ActionDefaultTime(ActionDesc());
  SetTime(hours);
}

void TTCJournalEntry::SetTime(Currency Value) {
  // Formatted with the hundredths setting and the locale's separators; GetTime reads this text
  // back.
  ui->edtCapturedTime->setText(
      ToQ(FormatHours(Value, FWantHundreths, platform::windows::GetFormatSettings())));
}

Currency TTCJournalEntry::GetTime() {
  const std::string text = ui->edtCapturedTime->text().toStdString();
  Currency hours;
  if (!TryReadJournalHours(text, platform::windows::GetFormatSettings(), hours))
    throw EConvertError(CurrencyConversionMessage(text));
  return hours;
}

// ---- Bill time and the fee

void TTCJournalEntry::SetBillTimeVisible(bool pValue) {
  ui->chbTrackTime->setVisible(pValue);
  // Hiding the box also unchecks it, so BillTime answers false whenever billing is not offered.
  if (!pValue) ui->chbTrackTime->setChecked(false);
}

bool TTCJournalEntry::BillTime() const { return ui->chbTrackTime->isChecked(); }

bool TTCJournalEntry::GetBillTime() { return BillTime(); }

void TTCJournalEntry::SetBillTime(bool Value) {
  ui->chbTrackTime->setChecked(Value);
  // The fee button is shown only while billing is on; chbTrackTimeClick governs whether it is
  // enabled.
  ui->btnViewEditFee->setVisible(Value);
}

void TTCJournalEntry::chbTrackTimeClick() {
  ui->btnViewEditFee->setEnabled(ui->chbTrackTime->isChecked());
}

void TTCJournalEntry::btnViewEditFeeClick() {
  const TLogScope log("btnViewEditFeeClick");
  // CheckTimes runs first, so GetTime and GetJournalDateTime below cannot throw.
  if (!CheckTimes()) return;
  const std::int32_t feeOID =
      TTCFeeEntry::CreateFee(FCliCode, FMatCode, GetNotes(), GetTime(), GetJournalDateTime());
  SetFeeOID(feeOID);
  if (feeOID == 0) return;
  // The time is billed by that fee now.
  ui->btnViewEditFee->hide();
  ui->chbTrackTime->setChecked(true);
  // Once a fee exists, billing stays on and can no longer be switched off here.
  ui->chbTrackTime->setEnabled(false);
  ui->lblFeeID->setText(ToQ("Fee ID: " + std::to_string(feeOID)));
  ui->lblFeeID->show();
}

// ---- Date and time of day

void TTCJournalEntry::SetJournalDateTime(TDateTime Value) {
  int year = 0, month = 0, day = 0;
  DecodeDate(Value, year, month, day);
  // The date goes to the calendar and the time of day to the masked box, in the AM/PM format.
  ui->calDate->setDate(QDate(year, month, day));
  ui->MaskEditTime->setText(
      ToQ(FormatDateTime(kTimeOfDayAmPmFormat, Value, platform::windows::GetFormatSettings())));
}

bool TTCJournalEntry::TryReadTimeOfDay(TDateTime& pTime) const {
  // The mask's blanks are no part of the time.
  const std::string text = ui->MaskEditTime->text().remove('_').toStdString();
  // Read with the Windows locale settings.
  return TryStrToTimeLocale(text, platform::windows::GetFormatSettings(), pTime);
}

TDateTime TTCJournalEntry::GetJournalDateTime() {
  TDateTime time = 0;
  if (!TryReadTimeOfDay(time))
    throw EConvertError("'" + ui->MaskEditTime->text().toStdString() + "' is not a valid time");
  const QDate date = ui->calDate->date();
  // The sum of the calendar's date and the time of day read from the box.
  return EncodeDate(date.year(), date.month(), date.day()) + time;
}

void TTCJournalEntry::MaskEditTimeExit() {
  const TLogScope log("MaskEditTimeExit");
  const QStringList parts = ui->MaskEditTime->text().split(':');
  bool isNumber = false;
  // Only the text before the first colon is taken as the hour. A hour that is no number skips both
  // range checks and is judged by the full parse below.
  const int hour = parts.isEmpty() ? 0 : parts.front().toInt(&isNumber);
  // Examples: "13:05PM" is refused as greater than 12, "00:30AM" as less than 1, and "__:__" as an
  // invalid time. Only the first error found is shown.
  if (isNumber && hour > 12) {
    ShowError("The hour cannot be greater than 12. Try again.", *ui->MaskEditTime);
    return;
  }
  if (isNumber && hour < 1) {
    ShowError("The hour cannot be less than 1. Try again.", *ui->MaskEditTime);
    return;
  }
  TDateTime time = 0;
  if (!TryReadTimeOfDay(time)) ShowError("Invalid Time. Try again.", *ui->MaskEditTime);
}

bool TTCJournalEntry::eventFilter(QObject* pWatched, QEvent* pEvent) {
  // Focus lost while the dialog is hidden or closing raises no prompt.
  if (pWatched == ui->MaskEditTime && pEvent->type() == QEvent::FocusOut && isVisible()) {
    // Leaving for another window (a message box, the calendar) is no leaving of the box.
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(pEvent)->reason();
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) MaskEditTimeExit();
  }
  // The event is never consumed, so the box still handles its own focus change.
  return QDialog::eventFilter(pWatched, pEvent);
}

// ---- OK

bool TTCJournalEntry::CheckTimes() {
  TDateTime time = 0;
  // The time of day is checked before the captured hours, and focus goes to the first field that
  // cannot be read.
  if (!TryReadTimeOfDay(time)) {
    ShowError("Invalid Time. Try again.", *ui->MaskEditTime);
    return false;
  }
  const std::string text = ui->edtCapturedTime->text().toStdString();
  Currency hours;
  if (!TryReadJournalHours(text, platform::windows::GetFormatSettings(), hours)) {
    ShowError(CurrencyConversionMessage(text), *ui->edtCapturedTime);
    return false;
  }
  return true;
}

// The journal is saved after the dialog has closed, so what cannot be read is refused here.
void TTCJournalEntry::btnOKClick() {
  if (CheckTimes()) accept();
}

void TTCJournalEntry::ShowError(const std::string& pText, QWidget& pFocus) {
  platform::ui::MessageDlg(pText, platform::ui::PromptKind::Error, platform::ui::Buttons::OK);
  pFocus.setFocus();
}

// ---- Window size

void TTCJournalEntry::setVisible(bool visible) {
  // The size is read just before the first show and written just before the hide; the isVisible
  // checks skip calls that change nothing.
  if (visible && !isVisible()) ReadWindowSize();
  if (!visible && isVisible()) WriteWindowSize();
  QDialog::setVisible(visible);
}

void TTCJournalEntry::ReadWindowSize() {
  try {
    platform::windows::TRegistry registry;
    // Failing to open or create the key leaves the current size.
    if (!registry.OpenKey(kSettingsKey, true)) return;
    const int height =
        registry.ValueExists(kHeightValue) ? registry.ReadInteger(kHeightValue) : this->height();
    const int width =
        registry.ValueExists(kWidthValue) ? registry.ReadInteger(kWidthValue) : this->width();
    resize(width, height);
  } catch (const std::exception& e) {
    // A size that cannot be read leaves the dialog as designed.
    if (gLogger != nullptr) gLogger->Log(std::string("Journal Entry size: ") + e.what());
  }
}

void TTCJournalEntry::WriteWindowSize() {
  try {
    platform::windows::TRegistry registry;
    if (!registry.OpenKey(kSettingsKey, true)) return;
    // Written on every hide, including Cancel.
    registry.WriteInteger(kHeightValue, height());
    registry.WriteInteger(kWidthValue, width());
  } catch (const std::exception&) {
    // The size is a convenience: losing it is no failure.
  }
}

// ---- The view contracts' plain fields

std::int32_t TTCJournalEntry::GetCaseOID() { return FCaseOID; }

std::int32_t TTCJournalEntry::GetContactOID() { return FContactOID; }

TJournalType TTCJournalEntry::GetJournalType() { return FJournalType; }

std::string TTCJournalEntry::GetData() { return FData; }

// A case wins over a contact. Example: case 12 with contact 7 answers 12; case 0 with contact 7
// answers 7.
std::int32_t TTCJournalEntry::GetParentOID() { return FCaseOID != 0 ? FCaseOID : FContactOID; }

TBOLinksType TTCJournalEntry::GetParentLinkType() { return FCaseOID != 0 ? blCase : blContacts; }

void TTCJournalEntry::SetCaseContact(std::int32_t pOID, const std::string& pClientCode,
                                     const std::string& pName, const std::string& pFileAs) {
  // Kept for ShowCaseAsParent, where an OID of 0 or less means no client contact.
  FCaseContact = {pOID, pClientCode, pName, pFileAs};
}

void TTCJournalEntry::SetCaseInfo(const std::string& pCliCode, const std::string& pMatCode,
                                  const std::string& pCliName, const std::string& pMatName) {
  // The client and matter codes are also what btnViewEditFeeClick hands to the fee dialog.
  FCliCode = pCliCode;
  FMatCode = pMatCode;
  FCliName = pCliName;
  FMatName = pMatName;
}

void TTCJournalEntry::SetContactInfo(const std::string& pCliCode, const std::string& pCliName) {
  // The matter fields keep whatever they held before.
  FCliCode = pCliCode;
  FCliName = pCliName;
}

// ---- Party and notes

std::string TTCJournalEntry::GetParty() {
  // Typed text wins, then the possible party when there is no recipient information. Otherwise the
  // To recipients decide: one gives its name, several give "Multiple", and none give empty text.
  const std::string typed = ui->edtParty->text().toStdString();
  if (!typed.empty()) return typed;
  if (Trim(FRecipInfo).empty()) return FPossibleParty;
  TSYSRecipients recipients;
  try {
    recipients.SetState(FRecipInfo);
  } catch (const EConvertError& e) {
    // Another program wrote it: the recipients read before the damaged one count.
    if (gLogger != nullptr) gLogger->Log(std::string("Recipient state: ") + e.what());
  }
  std::string party;
  int toCount = 0;
  for (int i = 0; i < recipients.Count(); ++i) {
    const TSYSRecipient& recipient = recipients.GetItem(i);
    if (recipient.RecipientType() != rtTo) continue;
    // Only the first To recipient's name is kept; later ones only raise the count.
    if (++toCount == 1) party = recipient.Name();
  }
  return toCount > 1 ? "Multiple" : party;
}

void TTCJournalEntry::SetParty(const std::string& Value) {
  // An empty value is ignored, so the field cannot be cleared through here.
  if (!Value.empty()) ui->edtParty->setText(ToQ(Value));
}

// The memo's lines joined as a Windows memo joins them.
std::string TTCJournalEntry::Notes() const {
  return ui->mmoNotes->toPlainText().replace('\n', QStringLiteral("\r\n")).toStdString();
}

void TTCJournalEntry::SetNotes(const std::string& Value) {
  // Windows line breaks are turned into Qt's, the reverse of Notes.
  ui->mmoNotes->setPlainText(ToQ(Value).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

std::string TTCJournalEntry::GetNotes() { return Notes(); }

}  // namespace kavex
