// The Fee Entry dialog: its set-up by the facade, the lookups, activities, time and validation.
#include "src/ui/frmTCFeeEntry.h"

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <cmath>

#include "platform/ui/PromptService.h"
#include "platform/ui/QtPromptService.h"
#include "platform/windows/system/LocaleFormat.h"
#include "src/server/untAppServer.h"
#include "src/shared/MoneyFormat.h"
#include "src/shared/SecondsToHours.h"
#include "src/ui/frmTCCaseLookup.h"
#include "src/ui/frmTCPhaseTaskLookup.h"
#include "src/ui/untActivityDelegate.h"
#include "src/ui/untFormStyle.h"
#include "src/ui/untQtDateTime.h"
#include "src/ui/untTimeText.h"
#include "src/ui/untUserAction.h"
#include "ui_frmTCFeeEntry.h"

namespace kavex {
namespace {

// The facade shared by every Fee Entry. While it is null, the form gets no set-up or calculation,
// and ShowAndSave returns 0 even after OK.
TAppServer* gAppServer = nullptr;

// Activity items read "code<TAB>description"; the tab splits each item back into its two parts.
constexpr char kActivitySeparator = '\t';

// QString::trimmed removes whitespace from both ends.
std::string Trimmed(const std::string& pText) {
  return QString::fromStdString(pText).trimmed().toStdString();
}

// The comparison ignores case, so "ad" matches the code "AD".
bool SameCode(const std::string& a, const std::string& b) {
  return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0;
}

}  // namespace

TTCFeeEntry::TTCFeeEntry(QWidget* parent)
    : QDialog(parent),
      ui(std::make_unique<Ui::TTCFeeEntry>()),
      FTCTaskLookup(std::make_unique<TTCTaskLookup>()) {
  ui->setupUi(this);
  setObjectName("TTCFeeEntry");
  // The title bar gets a system menu, a minimize button and a close button, and no other buttons.
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  ApplyDialogFont(*this);
  // The date picker follows the locale's short date format.
  ui->dtpDate->setDisplayFormat(
      QtDateFormat(platform::windows::GetFormatSettings().ShortDateFormat));
  // The delegate is parented to the combo box, so Qt deletes it together with the combo.
  FActivityDelegate = new TActivityDelegate(ui->cmbActivity);
  FActivityDelegate->SetBandColor(WindowsColor(TAppServer::Colors_StaticLabel()));
  ui->cmbActivity->SetActivityDelegate(FActivityDelegate);
  ui->lblActivity->setCursor(Qt::PointingHandCursor);

  // These filters drive the exit handlers, the activity label click and F3 in the notes (see
  // eventFilter).
  ui->cmbActivity->installEventFilter(this);
  ui->lblActivity->installEventFilter(this);
  ui->mmoNotes->installEventFilter(this);
  ui->edtTime->installEventFilter(this);
  connect(ui->btnClientCaseLookup, &QPushButton::clicked, this,
          [this] { RunUserAction([this] { btnClientCaseLookupClick(); }); });
  connect(ui->btnPhaseTaskLookup, &QPushButton::clicked, this,
          [this] { RunUserAction([this] { btnPhaseTaskLookupClick(); }); });
  // OK runs the phase-task and activity checks before accepting.
  connect(ui->btnOK, &QPushButton::clicked, this,
          [this] { RunUserAction([this] { btnOKClick(); }); });
  connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  // The phase-task controls stay hidden until the facade adds a phase-task for the case.
  ShowPhaseTaskControls(false);
  resize(651, 483);
}

TTCFeeEntry::~TTCFeeEntry() = default;

void TTCFeeEntry::SetAppServer(TAppServer* pAppServer) { gAppServer = pAppServer; }

TAppServer* TTCFeeEntry::AppServer() { return gAppServer; }

// ---- Class-level functions

std::int32_t TTCFeeEntry::CreateFee(std::int32_t pCaseOID, const std::string& pNotes,
                                    std::int32_t pTime) {
  // Every CreateFee builds a dialog on the stack, sets the date and the case's identity, runs
  // CommonSetup, then shows and saves it. Each returns 0 on Cancel.
  TTCFeeEntry dialog;
  dialog.SetFeeDate(Now());
  // The case is given by OID, with no contact.
  dialog.FCaseOID = pCaseOID;
  dialog.FContactOID = 0;
  dialog.CommonSetup(pNotes, pTime, {});
  return dialog.ShowAndSave();
}

std::int32_t TTCFeeEntry::CreateFee(std::int32_t aContactOID, std::int32_t aCaseOID,
                                    const std::string& aNotes, std::int32_t aTime) {
  TTCFeeEntry dialog;
  dialog.SetFeeDate(Now());
  dialog.FCaseOID = aCaseOID;
  dialog.FContactOID = aContactOID;
  dialog.CommonSetup(aNotes, aTime, {});
  return dialog.ShowAndSave();
}

std::int32_t TTCFeeEntry::CreateFee(const std::string& pCliCode, const std::string& pMatCode,
                                    const std::string& pNotes, std::int32_t pTime) {
  TTCFeeEntry dialog;
  dialog.SetFeeDate(Now());
  // Only the codes are set; GetCaseOID resolves them to a case OID when the facade first asks.
  dialog.FCliCode = pCliCode;
  dialog.FMatCode = pMatCode;
  dialog.CommonSetup(pNotes, pTime, {});
  return dialog.ShowAndSave();
}

std::int32_t TTCFeeEntry::CreateFee(const std::string& pCliCode, const std::string& pMatCode,
                                    const std::string& pNotes, Currency pHr, TDateTime pDateTime) {
  TTCFeeEntry dialog;
  // A zero date means now.
  dialog.SetFeeDate(pDateTime != 0 ? pDateTime : Now());
  dialog.FCliCode = pCliCode;
  dialog.FMatCode = pMatCode;
  // The time is given in hours directly rather than in seconds.
  dialog.CommonSetup(pNotes, {}, pHr);
  return dialog.ShowAndSave();
}

void TTCFeeEntry::LoadFee(std::int32_t pFeeOID) {
  TTCFeeEntry dialog;
  // Only the fee's OID is set; with no notes or time passed, whatever FeeInit puts in the form
  // stays. The save's result is dropped.
  dialog.FFeeOID = pFeeOID;
  dialog.CommonSetup({}, {}, {});
  dialog.ShowAndSave();
}

std::int32_t TTCFeeEntry::ShowAndSave() {
  // Cancel returns 0 with nothing saved; otherwise the result is FeeSave's answer, or 0 with no
  // facade.
  if (platform::ui::ExecModal(*this) != platform::ui::ModalResult::OK) return 0;
  return gAppServer != nullptr ? gAppServer->FeeSave(*this) : 0;
}

void TTCFeeEntry::CommonSetup(const std::optional<std::string>& pNotes,
                              std::optional<std::int64_t> pSeconds,
                              std::optional<Currency> pHours) {
  for (QLineEdit* box :
       {ui->edtClientName, ui->edtCaseName, ui->edtTask, ui->edtTimekeeper, ui->edtRateDescription})
    ApplyInfoBoxColor(*box, TAppServer::Colors_StaticLabel());
  ApplyBackground(*ui->rpnlTopControls, TAppServer::Colors_Panel());
  ApplyBackground(*ui->rpnlBottomControls, TAppServer::Colors_Panel());
  // FeeInit runs before the blank activity and the focus steps below, so those act on whatever it
  // filled in.
  if (gAppServer != nullptr) gAppServer->FeeInit(*this);
  // The empty first entry: no activity.
  ui->cmbActivity->insertItem(0, QStringLiteral("\t"));
  ui->cmbActivity->setCurrentIndex(0);
  // Focus goes to the phase-task lookup when that is shown, and to the activity otherwise.
  if (!ui->btnPhaseTaskLookup->isHidden())
    ui->btnPhaseTaskLookup->setFocus();
  else
    ui->cmbActivity->setFocus();
  // Notes are set only when given, so LoadFee keeps what the facade filled in.
  if (pNotes) SetNotes(*pNotes);
  if (pSeconds) {
    // Seconds take precedence over hours and are converted in hundredths or not, as FWantHundreths
    // says.
    SetTime(SecondsToHours(*pSeconds, FWantHundreths));
  } else if (pHours) {
    SetTime(*pHours);
  }
  // FeeCalc runs last, after the notes and the time are in the form.
  if (gAppServer != nullptr) gAppServer->FeeCalc(*this);
}

// ---- What the facade reads and shows

std::int32_t TTCFeeEntry::GetCaseOID() {
  // The case OID is looked up from the codes once and kept in FCaseOID. While it stays 0, each
  // call tries again.
  if (FCaseOID == 0 && !FCliCode.empty() && gAppServer != nullptr) {
    std::int32_t clientOID = 0;
    gAppServer->ValidateClientCaseCode(FCliCode, FMatCode, clientOID, FCaseOID);
  }
  return FCaseOID;
}

std::string TTCFeeEntry::GetCliCode() { return FCliCode; }
std::string TTCFeeEntry::GetMatCode() { return FMatCode; }
std::string TTCFeeEntry::GetPhaseCode() { return FPhaseCode; }
std::string TTCFeeEntry::GetTaskCode() { return FTaskCode; }
std::string TTCFeeEntry::GetNotes() { return ui->mmoNotes->toPlainText().toStdString(); }
bool TTCFeeEntry::GetReleaseOnSave() { return ui->chbRelease->isChecked(); }
TDateTime TTCFeeEntry::GetFeeDate() { return FromQDateTime(ui->dtpDate->dateTime()); }

std::string TTCFeeEntry::GetActivityCode() {
  const std::string item = ui->cmbActivity->currentText().toStdString();
  // The code is the text before the tab; with no tab it is the whole text, and the blank item
  // gives "".
  return item.substr(0, item.find(kActivitySeparator));
}

Currency TTCFeeEntry::GetTime() {
  Currency hours;
  std::string cleaned;
  // When the time text cannot be read, the user sees the cleaned text in an error and a default
  // Currency is returned.
  if (TryReadFeeHours(ui->edtTime->text().toStdString(), platform::windows::GetFormatSettings(),
                      hours, cleaned))
    return hours;
  platform::ui::MessageDlg(CurrencyConversionMessage(cleaned), platform::ui::PromptKind::Error,
                           platform::ui::Buttons::OK);
  return Currency();
}

void TTCFeeEntry::SetCliMatInfo(const std::string& pLabel, const std::string& pCliMatCodes,
                                const std::string& pCliName, const std::string& pMatName) {
  ui->lblCliMat->setText(QString::fromStdString(pLabel));
  ui->edtCliMatCode->setText(QString::fromStdString(pCliMatCodes));
  ui->edtClientName->setText(QString::fromStdString(pCliName));
  ui->edtCaseName->setText(QString::fromStdString(pMatName));
  // The facade joins the client code, "-" and the case code; client codes are not all six
  // characters long, and a lone "-" is a fee without a case.
  const std::size_t separator = pCliMatCodes.find('-');
  // For example, "ABC-0012" gives "ABC" and "0012", and "-" gives two empty codes. With no "-",
  // the whole text is the client code and the case code is empty. The first "-" splits, so only
  // case codes may contain one.
  FCliCode = pCliMatCodes.substr(0, separator);
  FMatCode = separator == std::string::npos ? std::string() : pCliMatCodes.substr(separator + 1);
}

void TTCFeeEntry::SetTimekeeperDesc(const std::string& Value) {
  ui->edtTimekeeper->setText(QString::fromStdString(Value));
}

void TTCFeeEntry::SetShowDollars(bool Value) {
  // The amount box is hidden and disabled together.
  ui->edtAmount->setVisible(Value);
  ui->edtAmount->setEnabled(Value);
  ui->edtRateDescription->setVisible(Value);
  // A "Rate" caption beside no rate would puzzle.
  ui->lblRate->setVisible(Value);
  ui->lblTimeAmount->setText(Value ? "Time, Amount" : "Time");
}

// CommonSetup and SetTime read this flag, so it must be set before the time is shown.
void TTCFeeEntry::SetTimeInHundredths(bool Value) { FWantHundreths = Value; }

void TTCFeeEntry::ClearCaseTaskItems() {
  ui->edtPhaseTask->clear();
  // Clearing the lookup's list here means AddCaseTaskItem refills it for the new case.
  FTCTaskLookup->ClearList();
  // A phase-task of the previous case is no choice for this one.
  FPhaseTaskCodeOID = 0;
  FPhaseTaskCode.clear();
  FPhaseCode.clear();
  FTaskCode.clear();
  FPhaseTaskDesc.clear();
  // No phase-task is chosen, so no activity is required.
  FActivityRequired = false;
  ui->edtTask->clear();
  ShowPhaseTaskControls(false);
}

void TTCFeeEntry::AddCaseTaskItem(std::int32_t pOID, const std::string& pPhase,
                                  const std::string& pTask, const std::string& pPhaseTaskCode,
                                  const std::string& pDesc, bool pActivityReq) {
  FTCTaskLookup->AddItem(pPhaseTaskCode, pPhase, pTask, pDesc, pOID, pActivityReq);
  // Any added item shows the controls; a case with none keeps them hidden.
  ShowPhaseTaskControls(true);
}

void TTCFeeEntry::ShowPhaseTaskControls(bool pShow) {
  for (QWidget* control :
       {static_cast<QWidget*>(ui->edtPhaseTask), static_cast<QWidget*>(ui->btnPhaseTaskLookup),
        static_cast<QWidget*>(ui->lblPhaseTask), static_cast<QWidget*>(ui->edtTask)})
    control->setVisible(pShow);
  // btnOKClick reads this enabled state to decide whether a phase-task is required.
  ui->btnPhaseTaskLookup->setEnabled(pShow);
  // NoFocus while hidden keeps Tab from landing on the button.
  ui->btnPhaseTaskLookup->setFocusPolicy(pShow ? Qt::StrongFocus : Qt::NoFocus);
}

void TTCFeeEntry::ClearActivityItems() {
  ui->cmbActivity->clear();
  // FActivityList runs parallel to the combo's items, so both are cleared together.
  FActivityList.clear();
}

void TTCFeeEntry::AddActivityItem(const std::string& pCode, const std::string& pDesc) {
  ui->cmbActivity->addItem(QString::fromStdString(pCode + kActivitySeparator + pDesc));
  // The list keeps code and description apart for SelectActivityItem and the F3 expansion.
  FActivityList.emplace_back(pCode, pDesc);
}

void TTCFeeEntry::SetRateDescInfo(const std::string& pDesc, Currency pAmount) {
  ui->edtRateDescription->setText(QString::fromStdString(pDesc));
}

void TTCFeeEntry::SetAmount(Currency Value) {
  // The amount is shown in the locale's money format.
  ui->edtAmount->setText(
      QString::fromStdString(FormatMoney(Value, platform::windows::GetFormatSettings())));
}

void TTCFeeEntry::SetTime(Currency Value) {
  ui->edtTime->setText(QString::fromStdString(
      FormatHours(Value, FWantHundreths, platform::windows::GetFormatSettings())));
}

// These give the facade fixed answers: a default Currency rate, not flat, and the frsPerson
// method. SetRateStyleInfo changes nothing.
Currency TTCFeeEntry::GetActivityRate() { return Currency(); }
bool TTCFeeEntry::GetActivityFlat() { return false; }
TFeeRateStyle TTCFeeEntry::GetRateMethod() { return frsPerson; }
void TTCFeeEntry::SetRateStyleInfo(TFeeRateStyleSet, TFeeRateStyle) {}

// ---- Other public operations

void TTCFeeEntry::SetFeeDate(TDateTime pValue) { ui->dtpDate->setDateTime(ToQDateTime(pValue)); }

void TTCFeeEntry::SetNotes(const std::string& pValue) {
  ui->mmoNotes->setPlainText(QString::fromStdString(pValue));
}

void TTCFeeEntry::SetActivityCode(const std::string& pActivityCode) {
  SelectActivityItem(pActivityCode);
}

void TTCFeeEntry::SetPhaseTaskCode(std::int32_t pPhaseTaskCodeOID, const std::string& pPhaseCode,
                                   const std::string& pTaskCode, const std::string& pPhaseTaskCodes,
                                   const std::string& pPhaseTaskDesc) {
  FPhaseTaskCodeOID = pPhaseTaskCodeOID;
  // The OID is stored even when it is 0 or less, and the texts are then left as they were. An OID
  // of 0 makes btnOKClick refuse while a phase-task is required.
  if (pPhaseTaskCodeOID <= 0) return;
  ui->edtPhaseTask->setText(QString::fromStdString(pPhaseTaskCodes));
  ui->edtTask->setText(QString::fromStdString(pPhaseTaskDesc));
  FPhaseTaskCode = pPhaseTaskCodes;
  FPhaseTaskDesc = pPhaseTaskDesc;
  FPhaseCode = pPhaseCode;
  FTaskCode = pTaskCode;
}

void TTCFeeEntry::SetCliMatInfoFromLookup(const std::string& pCliCode, const std::string& pMatCode,
                                          const std::string& pCliName,
                                          const std::string& pMatName) {
  ui->edtCliMatCode->setText(QString::fromStdString(pCliCode + "-" + pMatCode));
  ui->edtClientName->setText(QString::fromStdString(pCliName));
  ui->edtCaseName->setText(QString::fromStdString(pMatName));
}

// ---- The user's actions

void TTCFeeEntry::SelectActivityItem(const std::string& pCode) {
  // The first matching code wins, and findText must match the whole item exactly. An unknown code
  // leaves the selection as it was.
  for (const auto& [code, description] : FActivityList) {
    if (code != pCode) continue;
    const int index =
        ui->cmbActivity->findText(QString::fromStdString(code + kActivitySeparator + description));
    if (index >= 0) ui->cmbActivity->setCurrentIndex(index);
    return;
  }
}

void TTCFeeEntry::btnClientCaseLookupClick() {
  // A cancelled lookup leaves the case to be found again from the stored codes.
  FCaseOID = TTCCaseLookup::ChooseCaseOID();
  // Cancel gives 0, and an FCaseOID of 0 lets GetCaseOID resolve the case from the stored codes
  // again.
  if (FCaseOID <= 0) return;
  // The time is carried over in whole seconds; for example, 1.5 hours becomes 5400. An unreadable
  // time shows GetTime's error and carries a default Currency.
  const auto seconds = static_cast<std::int64_t>(std::trunc(GetTime().ToDouble() * 3600));
  const std::string notes = GetNotes();
  // The contact is cleared because it belonged to the previous case.
  FContactOID = 0;
  // CommonSetup runs FeeInit again for the new case, carrying over the notes and the time.
  CommonSetup(notes, seconds, {});
}

void TTCFeeEntry::btnPhaseTaskLookupClick() {
  // The lookup works on copies, so a cancelled choice leaves the members untouched.
  std::string code = FPhaseTaskCode, phase = FPhaseCode, task = FTaskCode,
              description = FPhaseTaskDesc;
  bool activityRequired = FActivityRequired;
  const std::int32_t oid =
      FTCTaskLookup->ChoosePhaseTask(code, phase, task, description, activityRequired);
  // Cancel, or OK without a row, keeps the phase-task chosen before.
  if (oid <= 0) return;
  FPhaseTaskCodeOID = oid;
  FPhaseTaskCode = code;
  FPhaseCode = phase;
  FTaskCode = task;
  FPhaseTaskDesc = description;
  FActivityRequired = activityRequired;
  ui->edtPhaseTask->setText(QString::fromStdString(code));
  ui->edtTask->setText(QString::fromStdString(description));
}

void TTCFeeEntry::btnOKClick() {
  // The checks apply only while the phase-task lookup is enabled, that is, while the case has
  // phase-tasks.
  if (ui->btnPhaseTaskLookup->isEnabled()) {
    if (FPhaseTaskCodeOID == 0) {
      platform::ui::MessageDlg("Valid Phase Task is required", platform::ui::PromptKind::Error,
                               platform::ui::Buttons::OK);
      ui->btnPhaseTaskLookup->setFocus();
      return;
    }
    // An activity code made only of spaces counts as none.
    if (FActivityRequired && Trimmed(GetActivityCode()).empty()) {
      platform::ui::MessageDlg("Valid Activity required by Phase Task",
                               platform::ui::PromptKind::Error, platform::ui::Buttons::OK);
      ui->cmbActivity->setFocus();
      return;
    }
  }
  // Accepting lets ShowAndSave go on to FeeSave.
  accept();
}

void TTCFeeEntry::cmbActivityExit() {
  const std::string item = ui->cmbActivity->currentText().toStdString();
  const std::size_t tab = item.find(kActivitySeparator);
  const std::string code = item.substr(0, tab);
  // Everything after the first tab is the description; with no tab the description is empty, so
  // nothing is added.
  const std::string description = tab == std::string::npos ? std::string() : item.substr(tab + 1);
  // Once for each activity chosen: tabbing through the form again adds nothing.
  if (Trimmed(description).empty() || code == FActivityInNotes) return;
  // For example, choosing "CALL<TAB>Phone call" puts "Phone call " before the existing notes.
  // Choosing another activity and then this one again adds it again.
  FActivityInNotes = code;
  SetNotes(description + " " + GetNotes());
}

// The label picks the activity with the code "AD" when the list has one; otherwise nothing
// changes.
void TTCFeeEntry::lblActivityClick() { SelectActivityItem("AD"); }

bool TTCFeeEntry::mmoNotesF3() {
  QPlainTextEdit& memo = *ui->mmoNotes;
  const QString text = memo.toPlainText();
  const int caret = memo.textCursor().position();
  // The scan walks back from the caret to each space, or to the start, and compares the stretch up
  // to the caret with the codes. If the nearest word matches none, longer stretches are tried. For
  // example, "see ph" with the caret at 6 and the code "PH" becomes "see " followed by the
  // description and a space.
  for (int at = caret - 1; at >= 0; --at) {
    if (at != 0 && text.at(at) != QLatin1Char(' ')) continue;
    const std::string candidate = text.mid(at, caret - at).trimmed().toStdString();
    for (const auto& [code, description] : FActivityList) {
      if (description.empty() || !SameCode(code, candidate)) continue;
      // The space before the word is kept; a match found at the start of the text has none to
      // keep.
      const QString before = text.left(at) + (text.at(at) == QLatin1Char(' ') ? " " : "");
      const QString inserted = QString::fromStdString(description) + " ";
      memo.setPlainText(before + inserted + text.mid(caret));
      QTextCursor cursor = memo.textCursor();
      // The caret ends just after the inserted description and its space.
      cursor.setPosition(static_cast<int>(before.size() + inserted.size()));
      memo.setTextCursor(cursor);
      return true;
    }
  }
  // With no match the text is unchanged; eventFilter still consumes the F3 key.
  return false;
}

void TTCFeeEntry::edtTimeExit() {
  // Leaving the time box has FeeCalc recalculate from the new time.
  if (gAppServer != nullptr) gAppServer->FeeCalc(*this);
}

bool TTCFeeEntry::eventFilter(QObject* pWatched, QEvent* pEvent) {
  const QEvent::Type type = pEvent->type();
  if (type == QEvent::FocusOut) {
    // Opening the list or another window is no exit.
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(pEvent)->reason();
    if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) {
      // Focus leaving the combo adds its description to the notes once.
      if (pWatched == ui->cmbActivity) RunUserAction([this] { cmbActivityExit(); });
      if (pWatched == ui->edtTime) RunUserAction([this] { edtTimeExit(); });
    }
  } else if (type == QEvent::MouseButtonPress && pWatched == ui->lblActivity) {
    // The press is not consumed, so the label still receives it.
    RunUserAction([this] { lblActivityClick(); });
  } else if (type == QEvent::KeyPress && pWatched == ui->mmoNotes &&
             static_cast<QKeyEvent*>(pEvent)->key() == Qt::Key_F3) {
    RunUserAction([this] { mmoNotesF3(); });
    // F3 is consumed, so the memo never receives it.
    return true;
  }
  // Every other event passes on to the base class unchanged.
  return QDialog::eventFilter(pWatched, pEvent);
}

}  // namespace kavex
