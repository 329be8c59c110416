// The compose pane: marks the mail, shows its classification and keeps its timer for the send step.
#include "src/ui/frmUITaskPaneEmailNew.h"

#include <QAction>
#include <QCursor>
#include <QMenu>

#include "platform/outlook/OutlookItem.h"
#include "src/addin/untDOTimer.h"
#include "src/itemdata/untSYSJournalInfo.h"
#include "src/itemdata/untSysOfficePropertyAccess.h"
#include "src/server/untAppServer.h"
#include "ui_frmUITaskPaneEmailNew.h"

namespace kavex {
namespace {

// The class-wide set that each compose pane's base holds by reference; the static setters below
// write into it, so a pane made earlier sees objects handed over later.
TEmailPaneShared gShared;

constexpr char kSpecialSend[] = "SpecialSend";

}  // namespace

TUITaskPaneEmailNew::TUITaskPaneEmailNew(QWidget* parent)
    : TUITaskPaneEmailBase(gShared), ui(std::make_unique<Ui::TUITaskPaneEmailNew>()) {
  setParent(parent);
  ui->setupUi(this);
  setObjectName("TUITaskPaneEmailNew");
  BindControls();

  // The menu has no button of its own; ClientCaseLabelMouseUp pops it at the cursor.
  PopupMenuEasterEgg = new QMenu(this);
  PopupMenuEasterEgg->setObjectName("PopupMenuEasterEgg");
  pmiSendEmail = PopupMenuEasterEgg->addAction("Send this email");
  pmiSendEmail->setObjectName("pmiSendEmail");
  connect(pmiSendEmail, &QAction::triggered, this,
          [this] { RunHandler([this] { pmiSendEmailClick(); }); });
}

TUITaskPaneEmailNew::~TUITaskPaneEmailNew() = default;

void TUITaskPaneEmailNew::SetAppServer(TAppServer* pAppServer) { gShared.AppServer = pAppServer; }

void TUITaskPaneEmailNew::SetPropertyAccess(TOfficePropertyAccess* pPropertyAccess) {
  gShared.PropAccess = pPropertyAccess;
}

void TUITaskPaneEmailNew::SetTimerList(TTimerObjList* pTimerList) {
  // Panes first drop the timers they hold, since those point into the old list; passing the list
  // already held keeps them.
  if (pTimerList != gShared.TimerList) DropTimersOf(gShared);
  gShared.TimerList = pTimerList;
}

void TUITaskPaneEmailNew::SetLog(ILogInterface* pLog) { gShared.Log = pLog; }

const TEmailPaneShared& TUITaskPaneEmailNew::ClassShared() { return gShared; }

void TUITaskPaneEmailNew::DoADXBeforeFormShow() {
  TLogScope scope(*this, "adxOlFormADXBeforeFormShow");
  BeforeFormShow();
}

void TUITaskPaneEmailNew::BeforeFormShow() {
  const auto mail = PaneMail();
  if (!mail) return;
  if (!MayShow()) return;
  ApplyFirmLook();
  // TouchItem marks the mail and returns its GUID, which is then the key of the mail's timer. This
  // happens before any classification is read.
  FItemGuid = gShared.PropAccess->TouchItem(mail);
  show();

  // A case on the mail wins over a contact. The journal info is read only when the mail carries
  // neither.
  if (GetCaseOID() > 0) {
    gShared.AppServer->CaseShowInfo(*this);
    return;
  }
  if (const std::int32_t contactOID = GetContactOID(); contactOID > 0) {
    // The contact OID read from the mail is written back to it before the facade fills the boxes.
    gShared.PropAccess->SetContactOID(mail, contactOID);
    gShared.AppServer->ContactShowInfo(*this);
    return;
  }
  ShowFromJournalInfo(mail);
}

void TUITaskPaneEmailNew::ShowFromJournalInfo(
    const std::shared_ptr<platform::outlook::MailItem>& pMail) {
  const std::string info = gShared.PropAccess->GetJournalInfo(pMail);
  if (info.empty()) {
    LogLine("Journal Info [Is Blank]");
    return;
  }
  LogLine("Journal Info [Not Blank]");
  TSYSJournalInfoList list;
  list.SetState(info);
  LogLine("Journal Info List Count - " + std::to_string(list.Count()));
  std::int32_t oid = 0;
  // Starts as blEvent, so that an OID whose parent type is neither contact nor case writes nothing
  // to the mail.
  TBOLinksType parentType = blEvent;
  list.GetFirstContactOIDorCaseOID(oid, parentType);
  // A list with no contact or case leaves the boxes as they were.
  if (oid == 0) return;
  if (parentType == blContacts) {
    gShared.PropAccess->SetContactOID(pMail, oid);
    gShared.AppServer->ContactShowInfo(*this);
    LogLine("Contact Journal Info found!");
  } else if (parentType == blCase) {
    gShared.PropAccess->SetCaseOID(pMail, oid);
    gShared.AppServer->CaseShowInfo(*this);
    LogLine("Case Journal Info found!");
  }
}

void TUITaskPaneEmailNew::ClassificationShown(bool pContact) {
  // Every composed mail shown with a classification has a timer the send step finds by its GUID.
  if (FItemGuid.empty() || gShared.TimerList == nullptr) return;
  // An existing timer gets only the side just shown. A timer made below gets both the case and the
  // contact OID.
  FCurrentTimer = gShared.TimerList->GetTimer(FItemGuid);
  if (FCurrentTimer != nullptr) {
    if (pContact) {
      FCurrentTimer->SetContactOID(GetContactOID());
    } else {
      FCurrentTimer->SetCaseOID(GetCaseOID());
    }
    return;
  }
  if (TTimerObj* timer = TimerForItem()) {
    timer->SetCaseOID(GetCaseOID());
    timer->SetContactOID(GetContactOID());
  }
}

void TUITaskPaneEmailNew::CasePicked(std::int32_t pCaseOID) {
  // TimerForItem makes and lists a timer when the mail has none, so a picked case always reaches
  // one, unless TimerForItem returns null.
  if (TTimerObj* timer = TimerForItem()) timer->SetCaseOID(pCaseOID);
}

void TUITaskPaneEmailNew::ClientCaseLabelMouseUp(Qt::KeyboardModifiers pModifiers) {
  // Only a Ctrl-held release opens the menu; a plain click does nothing here.
  if (pModifiers.testFlag(Qt::ControlModifier)) PopupMenuEasterEgg->popup(QCursor::pos());
}

void TUITaskPaneEmailNew::pmiSendEmailClick() {
  const auto mail = PaneMail();
  // Without a mail or a facade, nothing is sent and the global state is left untouched.
  if (!mail || gShared.AppServer == nullptr) return;
  // The send handler files nothing while the state says so; it is emptied whatever Send does.
  struct TSpecialSend {
    TAppServer& Server;
    explicit TSpecialSend(TAppServer& pServer) : Server(pServer) {
      // Set before Send runs, so the send handler sees it while filing would otherwise happen.
      Server.SetGlobalState(kSpecialSend);
    }
    ~TSpecialSend() { Server.SetGlobalState(std::string()); }
  } special(*gShared.AppServer);
  mail->Send();
}

}  // namespace kavex
