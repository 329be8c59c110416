// The email panes' shared half: classification display, timer buttons, lookup, clear and tick.
#include "src/ui/frmUITaskPaneEmailBase.h"

#include <QAbstractButton>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <set>
#include <stdexcept>

#include "platform/outlook/OutlookItem.h"
#include "runtime/Exceptions.h"
#include "src/addin/untDOTimer.h"
#include "src/diagnostics/MsgTransceiver.h"
#include "src/diagnostics/untLogger.h"
#include "src/itemdata/untSysOfficePropertyAccess.h"
#include "src/server/untAppServer.h"
#include "src/ui/frmTCCaseLookup.h"
#include "src/ui/untFormStyle.h"

namespace kavex {
namespace {

// Windows' clBtnFace, the panes' background.
constexpr std::uint32_t kBtnFace = 0xF0F0F0;
// The timer text shown after a reset.
constexpr char kNoTime[] = "00:00:00";

// Every constructed pane, kept by the constructor and destructor, so DropTimersOf can reach the
// panes bound to one shared object.
std::set<TUITaskPaneEmailBase*>& LivePanes() {
  static std::set<TUITaskPaneEmailBase*> panes;
  return panes;
}

// Finds a named child of the form and throws std::logic_error when it is missing, so a form
// lacking a control fails when it is bound rather than on first use.
template <class T>
T* Control(QWidget& pForm, const char* pName) {
  T* control = pForm.findChild<T*>(QString::fromLatin1(pName));
  if (control == nullptr) throw std::logic_error(std::string("the pane's form has no ") + pName);
  return control;
}

}  // namespace

TUITaskPaneEmailBase::TUITaskPaneEmailBase(const TEmailPaneShared& pShared) : FShared(pShared) {
  LivePanes().insert(this);
  SetCaption("Kavex");
  ApplyDialogFont(*this);
  ApplyBackground(*this, kBtnFace);
}

// Removing the pane here means DropTimersOf never reaches a destroyed pane.
TUITaskPaneEmailBase::~TUITaskPaneEmailBase() { LivePanes().erase(this); }

// Panes are matched by the address of their shared object; afterwards those panes hold no timer
// pointer until TimerForItem or a Stop or Reset click looks one up again.
void TUITaskPaneEmailBase::DropTimersOf(const TEmailPaneShared& pShared) {
  for (TUITaskPaneEmailBase* pane : LivePanes()) {
    if (&pane->FShared == &pShared) pane->FCurrentTimer = nullptr;
  }
}

// The controls are found by name, so the form's children must already exist; a missing one throws
// from Control.
void TUITaskPaneEmailBase::BindControls() {
  lblClientCase = Control<QLabel>(*this, "lblClientCase");
  edtClientCaseNum = Control<QLineEdit>(*this, "edtClientCaseNum");
  btnClientCaseLookup = Control<QAbstractButton>(*this, "btnClientCaseLookup");
  sbtnClearClassification = Control<QAbstractButton>(*this, "sbtnClearClassification");
  edtClientName = Control<QLineEdit>(*this, "edtClientName");
  edtCaseName = Control<QLineEdit>(*this, "edtCaseName");
  lblTime = Control<QLabel>(*this, "lblTime");
  lblTimerTime = Control<QLabel>(*this, "lblTimerTime");
  btnStartTimer = Control<QAbstractButton>(*this, "btnStartTimer");
  btnStopTimer = Control<QAbstractButton>(*this, "btnStopTimer");
  btnResetTimer = Control<QAbstractButton>(*this, "btnResetTimer");

  btnStartTimer->setIcon(PaneGlyphIcon(TPaneGlyph::Start));
  btnStopTimer->setIcon(PaneGlyphIcon(TPaneGlyph::Stop));
  btnResetTimer->setIcon(PaneGlyphIcon(TPaneGlyph::Reset));
  sbtnClearClassification->setIcon(PaneGlyphIcon(TPaneGlyph::Clear));
  for (QAbstractButton* glyph : {btnStartTimer, btnStopTimer, btnResetTimer})
    glyph->setIconSize(QSize(14, 14));
  sbtnClearClassification->setIconSize(QSize(12, 12));
  // Start is shown and Stop hidden until a timer runs.
  ShowTimerRunning(false);

  // Every button's click runs its handler inside RunHandler.
  const auto wire = [this](QAbstractButton* pButton, void (TUITaskPaneEmailBase::*pHandler)()) {
    connect(pButton, &QAbstractButton::clicked, this,
            [this, pHandler] { RunHandler([this, pHandler] { (this->*pHandler)(); }); });
  };
  wire(btnStartTimer, &TUITaskPaneEmailBase::btnStartTimerClick);
  wire(btnStopTimer, &TUITaskPaneEmailBase::btnStopTimerClick);
  wire(btnResetTimer, &TUITaskPaneEmailBase::btnResetTimerClick);
  wire(btnClientCaseLookup, &TUITaskPaneEmailBase::btnClientCaseLookupClick);
  wire(sbtnClearClassification, &TUITaskPaneEmailBase::sbtnClearClassificationClick);
  lblClientCase->installEventFilter(this);
  lblTime->installEventFilter(this);
}

bool TUITaskPaneEmailBase::eventFilter(QObject* pWatched, QEvent* pEvent) {
  if (pEvent->type() == QEvent::MouseButtonRelease) {
    const auto* mouse = static_cast<QMouseEvent*>(pEvent);
    // The client-case label reacts to a release of any button and passes the modifiers on; the
    // time label reacts only to the left button; both events are consumed.
    if (pWatched == lblClientCase) {
      const Qt::KeyboardModifiers modifiers = mouse->modifiers();
      RunHandler([this, modifiers] { ClientCaseLabelMouseUp(modifiers); });
      return true;
    }
    if (pWatched == lblTime && mouse->button() == Qt::LeftButton) {
      RunHandler([this] { TimeLabelClick(); });
      return true;
    }
  }
  return platform::addinhost::TadxOlForm::eventFilter(pWatched, pEvent);
}

std::shared_ptr<platform::outlook::MailItem> TUITaskPaneEmailBase::PaneMail() const {
  // Null when the inspector's item is not a mail.
  return std::dynamic_pointer_cast<platform::outlook::MailItem>(InspectorItem());
}

void TUITaskPaneEmailBase::LogLine(std::string_view pMsg) const {
  if (FShared.Log != nullptr) FShared.Log->Log(pMsg);
}

// Logs En with the name on construction and Ex with the same name on destruction, through the log
// pointer taken at construction.
TUITaskPaneEmailBase::TLogScope::TLogScope(const TUITaskPaneEmailBase& pPane,
                                           std::string_view pName)
    : FLog(pPane.FShared.Log), FName(pName) {
  if (FLog != nullptr) FLog->En(FName);
}

TUITaskPaneEmailBase::TLogScope::~TLogScope() {
  if (FLog != nullptr) FLog->Ex(FName);
}

void TUITaskPaneEmailBase::DoCreate() {
  // The transceiver listens to every group and hands each message's data to BusMessage; DoDestroy
  // releases it.
  FMsgTransceiver = std::make_unique<TorMsgTransceiver>();
  FMsgTransceiver->SetGroup(mgpAll);
  FMsgTransceiver->SetEnabled(true);
  FMsgTransceiver->SetOnReceiveMessage(
      [this](TorMsgGroup, TorMessage, TorSender, const TorVariant& pData) { BusMessage(pData); });
}

// Hiding the pane stops the item's timer, keeping the time gathered so far.
void TUITaskPaneEmailBase::DoHide() { btnStopTimerClick(); }

void TUITaskPaneEmailBase::DoDestroy() { FMsgTransceiver.reset(); }

void TUITaskPaneEmailBase::BusMessage(const TorVariant& pData) {
  try {
    // Messages other than the tick are ignored; an error while showing the time is logged and then
    // raised again.
    if (pData.AsString() != "TIMERTICK") return;
    // Without the class's list the timer it pointed into may be gone.
    if (FShared.TimerList != nullptr && FCurrentTimer != nullptr && FCurrentTimer->TimerRunning())
      ShowTime(FCurrentTimer->GetAccumulatedTimeNowAsString());
  } catch (const std::exception& error) {
    LogLine(std::string("Timer tick Error = ") + error.what());
    throw;
  }
}

bool TUITaskPaneEmailBase::MayShow() {
  // No facade or accessor handed over yet (a reduced start-up level): no pane.
  const bool show = FShared.AppServer != nullptr && FShared.PropAccess != nullptr &&
                    FShared.AppServer->ShouldEmailTaskPaneShow();
  if (!show) hide();
  return show;
}

void TUITaskPaneEmailBase::ApplyFirmLook() {
  ApplyInfoBoxColor(*edtClientName, TAppServer::Colors_StaticLabel());
  ApplyInfoBoxColor(*edtCaseName, TAppServer::Colors_StaticLabel());
  // ApplyFirmLook needs the facade set; a case label of "Matter" gives the text "Client-Matter".
  lblClientCase->setText(QString::fromStdString("Client-" + FShared.AppServer->CaseLabel()));
}

std::int32_t TUITaskPaneEmailBase::ReadOID(bool pCase) {
  const auto mail = PaneMail();
  if (!mail || FShared.PropAccess == nullptr) return 0;
  TOfficePropertyAccess& access = *FShared.PropAccess;
  // An item the accessor reports as untouched answers 0 without reading its properties.
  if (!access.ItemTouched(mail)) return 0;
  try {
    return pCase ? access.GetCaseOID(mail) : access.GetContactOID(mail);
  } catch (const EConvertError&) {
    // A property another program left with text that is no OID: the item has no classification.
    return 0;
  }
}

std::int32_t TUITaskPaneEmailBase::GetCaseOID() { return ReadOID(true); }

std::int32_t TUITaskPaneEmailBase::GetContactOID() { return ReadOID(false); }

void TUITaskPaneEmailBase::SetCaseInfo(const std::string& pCliCode, const std::string& pMatCode,
                                       const std::string& pCliName, const std::string& pMatName) {
  // "C1" and "M2" show as "C1-M2"; with both empty the box is cleared rather than showing a lone
  // "-".
  edtClientCaseNum->setText(pCliCode.empty() && pMatCode.empty()
                                ? QString()
                                : QString::fromStdString(pCliCode + "-" + pMatCode));
  edtClientName->setText(QString::fromStdString(pCliName));
  edtCaseName->setText(QString::fromStdString(pMatName));
  ClassificationShown(false);
}

void TUITaskPaneEmailBase::SetContactInfo(const std::string& pCliCode,
                                          const std::string& pCliName) {
  edtClientCaseNum->setText(QString::fromStdString(pCliCode));
  edtClientName->setText(QString::fromStdString(pCliName));
  ClassificationShown(true);
}

TTimerObj* TUITaskPaneEmailBase::TimerForItem() {
  // Without a key no one could find the timer again (nor tell the mails apart).
  if (FShared.TimerList == nullptr || FItemGuid.empty()) return FCurrentTimer = nullptr;
  // The timer is found by the item's key; a new one is created and added only when the list has
  // none.
  FCurrentTimer = FShared.TimerList->GetTimer(FItemGuid);
  if (FCurrentTimer == nullptr) {
    auto timer = std::make_unique<TTimerObj>();
    timer->SetItemGuid(FItemGuid);
    TTimerObj* added = timer.get();
    // A negative index from Add leaves the pane with no current timer.
    FCurrentTimer = FShared.TimerList->Add(timer) < 0 ? nullptr : added;
  }
  return FCurrentTimer;
}

void TUITaskPaneEmailBase::ShowTimerRunning(bool pRunning) {
  // Stop shares Start's place in the layout.
  btnStartTimer->setVisible(!pRunning);
  btnStopTimer->setVisible(pRunning);
}

void TUITaskPaneEmailBase::ShowTime(const std::string& pText) {
  lblTimerTime->setText(QString::fromStdString(pText));
}

void TUITaskPaneEmailBase::btnStartTimerClick() {
  if (!PaneMail()) return;
  // Without a timer list or an item key there is no timer, but the buttons still switch to the
  // running state.
  if (TTimerObj* timer = TimerForItem()) {
    timer->SetTimerRunning(true);
    timer->SetCaseOID(GetCaseOID());
  }
  ShowTimerRunning(true);
}

void TUITaskPaneEmailBase::btnStopTimerClick() {
  if (FShared.TimerList != nullptr) {
    // The timer is looked up again by key rather than taken from FCurrentTimer, which DropTimersOf
    // may have cleared.
    FCurrentTimer = FShared.TimerList->GetTimer(FItemGuid);
    if (FCurrentTimer != nullptr && FCurrentTimer->TimerRunning()) {
      // The total up to now is stored before stopping, so the time already run is kept; Reset
      // instead sets it to 0.
      FCurrentTimer->SetAccumulatedSeconds(FCurrentTimer->GetAccumulatedSecondsNow());
      FCurrentTimer->SetTimerRunning(false);
    }
  }
  ShowTimerRunning(false);
}

void TUITaskPaneEmailBase::btnResetTimerClick() {
  if (FShared.TimerList != nullptr) {
    FCurrentTimer = FShared.TimerList->GetTimer(FItemGuid);
    if (FCurrentTimer != nullptr) {
      FCurrentTimer->SetAccumulatedSeconds(0);
      FCurrentTimer->SetTimerRunning(false);
    }
  }
  // The label is reset even when no timer was found.
  ShowTime(kNoTime);
  ShowTimerRunning(false);
}

void TUITaskPaneEmailBase::btnClientCaseLookupClick() {
  const auto mail = PaneMail();
  if (!mail || FShared.PropAccess == nullptr || FShared.AppServer == nullptr) return;
  // Only a chosen OID above 0 is written to the mail; the case information is shown again either
  // way.
  const std::int32_t oid = TTCCaseLookup::ChooseCaseOID();
  if (oid > 0) {
    FShared.PropAccess->SetCaseOID(mail, oid);
    CasePicked(oid);
  }
  FShared.AppServer->CaseShowInfo(*this);
}

void TUITaskPaneEmailBase::sbtnClearClassificationClick() {
  const auto mail = PaneMail();
  if (!mail || FShared.PropAccess == nullptr) return;
  // An OID of 0 clears the mail's case, and the boxes are emptied to match.
  FShared.PropAccess->SetCaseOID(mail, 0);
  SetCaseInfo({}, {}, {}, {});
}

}  // namespace kavex
