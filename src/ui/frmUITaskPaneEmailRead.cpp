// The read pane: shows a received mail's classification without changing the mail, times it,
// and files it as a fee or a journal on request.
#include "src/ui/frmUITaskPaneEmailRead.h"

#include <QToolButton>

#include "platform/outlook/OutlookItem.h"
#include "platform/ui/PromptService.h"
#include "runtime/Exceptions.h"
#include "src/addin/intAddinModule.h"
#include "src/addin/untDOTimer.h"
#include "src/diagnostics/MsgTransceiver.h"
#include "src/itemdata/untSysOfficePropertyAccess.h"
#include "src/server/untAppServer.h"
#include "ui_frmUITaskPaneEmailRead.h"

namespace kavex {
namespace {

TEmailPaneShared gShared;

}  // namespace

TUITaskPaneEmailRead::TUITaskPaneEmailRead(QWidget* parent)
    : TUITaskPaneEmailBase(gShared), ui(std::make_unique<Ui::TUITaskPaneEmailRead>()) {
  setParent(parent);
  ui->setupUi(this);
  setObjectName("TUITaskPaneEmailRead");
  BindControls();
  connect(ui->sbtnCreateFee, &QToolButton::clicked, this,
          [this] { RunHandler([this] { sbtnCreateFeeClick(); }); });
  connect(ui->sbtnCreateJournal, &QToolButton::clicked, this,
          [this] { RunHandler([this] { sbtnCreateJournalClick(); }); });
}

TUITaskPaneEmailRead::~TUITaskPaneEmailRead() = default;

void TUITaskPaneEmailRead::SetAppServer(TAppServer* pAppServer) { gShared.AppServer = pAppServer; }

void TUITaskPaneEmailRead::SetPropertyAccess(TOfficePropertyAccess* pPropertyAccess) {
  gShared.PropAccess = pPropertyAccess;
}

void TUITaskPaneEmailRead::SetTimerList(TTimerObjList* pTimerList) {
  if (pTimerList != gShared.TimerList) DropTimersOf(gShared);
  gShared.TimerList = pTimerList;
}

void TUITaskPaneEmailRead::SetLog(ILogInterface* pLog) { gShared.Log = pLog; }

const TEmailPaneShared& TUITaskPaneEmailRead::ClassShared() { return gShared; }

void TUITaskPaneEmailRead::DoADXBeforeFormShow() {
  TLogScope scope(*this, "adxOlFormADXBeforeFormShow");
  try {
    BeforeFormShow();
  } catch (const std::exception& error) {
    LogLine(std::string("adxOlFormADXBeforeFormShow Error = ") + error.what());
    throw;
  }
}

void TUITaskPaneEmailRead::BeforeFormShow() {
  const auto mail = PaneMail();
  if (!mail) return;
  if (!MayShow()) {
    if (FMsgTransceiver) FMsgTransceiver->SetEnabled(false);
    return;
  }
  ApplyFirmLook();
  show();
  AdjustFilingDestinations();
  // The mail's own key, if it has one; reading never marks a received mail.
  FItemGuid = gShared.PropAccess->GetItemGuid(mail);
  FCaseOID = GetCaseOID();
  FContactOID = GetContactOID();
  if (FCaseOID > 0) {
    gShared.AppServer->CaseShowInfo(*this);
  } else if (FContactOID > 0) {
    gShared.AppServer->ContactShowInfo(*this);
  }
}

void TUITaskPaneEmailRead::DoADXAfterFormShow() {
  // A pane shown before for another item must not keep that item's classification.
  if (FCaseOID == 0 && FContactOID == 0) {
    edtClientCaseNum->clear();
    edtClientName->clear();
    edtCaseName->clear();
  }
  if (gShared.TimerList == nullptr) return;
  FCurrentTimer = gShared.TimerList->GetTimer(FItemGuid);
  if (FCurrentTimer != nullptr) ShowTime(FCurrentTimer->GetAccumulatedTimeNowAsString());
}

void TUITaskPaneEmailRead::AdjustFilingDestinations() {
  TLogScope scope(*this, "AdjustFilingDestinations");
  TAppServer& server = *gShared.AppServer;
  if (server.IsPersonTimekeeper()) {
    const TDocumentManagementType dm = server.WhatDMisFirmUsing();
    if (dm == dmtWorldox || dm == dmtNetDocs || dm == dmtOther) RemoveJournalOption();
  } else {
    RemoveFeeOption();
  }
  if (!server.IsPersonPM()) RemoveJournalOption();
}

void TUITaskPaneEmailRead::RemoveFeeOption() { ui->sbtnCreateFee->hide(); }

void TUITaskPaneEmailRead::RemoveJournalOption() { ui->sbtnCreateJournal->hide(); }

void TUITaskPaneEmailRead::btnStartTimerClick() {
  const auto mail = PaneMail();
  if (!mail) return;
  // The user times this mail: from now on it carries the key of its timer.
  if (FItemGuid.empty() && gShared.PropAccess != nullptr)
    FItemGuid = gShared.PropAccess->TouchItem(mail);
  TUITaskPaneEmailBase::btnStartTimerClick();
}

void TUITaskPaneEmailRead::btnStopTimerClick() {
  try {
    if (PaneMail()) {
      TUITaskPaneEmailBase::btnStopTimerClick();
    } else {
      ShowTimerRunning(false);
    }
  } catch (const std::exception& error) {
    LogLine(std::string("btnStopTimerClick Error = ") + error.what());
    throw;
  }
}

TTimerObj* TUITaskPaneEmailRead::GetTimerForThisInspector() {
  TLogScope scope(*this, "GetTimerForThisInspector");
  const auto mail = PaneMail();
  if (!mail || gShared.PropAccess == nullptr) return nullptr;
  // Filing the mail marks it, so the filed mail and its timer share one key.
  if (FItemGuid.empty()) FItemGuid = gShared.PropAccess->TouchItem(mail);
  TTimerObj* timer = TimerForItem();
  if (timer != nullptr) timer->SetCaseOID(GetCaseOID());
  return timer;
}

void TUITaskPaneEmailRead::CreateWith(bool pFee) {
  // Nothing can be filed while no add-in module runs; the mail is left as it is.
  IAddinModule* module = RunningAddinModule();
  if (module == nullptr) return;
  if (TTimerObj* timer = GetTimerForThisInspector()) {
    timer->StopRunning();
    if (pFee) {
      module->CreateFee(timer, PaneMail());
    } else {
      module->CreateJournalForIncomingEmail(timer, PaneMail());
    }
    // "00:00:00" after a successful filing, which resets the timer.
    ShowTime(timer->GetAccumulatedTimeNowAsString());
  }
  ShowTimerRunning(false);
}

void TUITaskPaneEmailRead::sbtnCreateFeeClick() { CreateWith(true); }

void TUITaskPaneEmailRead::sbtnCreateJournalClick() { CreateWith(false); }

void TUITaskPaneEmailRead::TimeLabelClick() {
  using platform::ui::Buttons;
  using platform::ui::ModalResult;
  using platform::ui::PromptKind;
  if (platform::ui::MessageDlg("Do you wish to test the Error Reporting?", PromptKind::Confirmation,
                               Buttons::YesNo) == ModalResult::Yes)
    throw EAccessViolation();
}

}  // namespace kavex
