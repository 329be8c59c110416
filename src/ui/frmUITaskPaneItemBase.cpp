// The appointment and task panes' shared half: before-show, lookup, clear and the case display.
#include "src/ui/frmUITaskPaneItemBase.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <memory>
#include <stdexcept>

#include "platform/outlook/OutlookItem.h"
#include "runtime/Exceptions.h"
#include "src/itemdata/untSysOfficePropertyAccess.h"
#include "src/server/untAppServer.h"
#include "src/ui/frmTCCaseLookup.h"
#include "src/ui/untFormStyle.h"

namespace kavex {
namespace {

namespace outlook = platform::outlook;

// Windows' clBtnFace, the panes' background.
constexpr std::uint32_t kBtnFace = 0xF0F0F0;

template <class T>
T* Control(QWidget& pForm, const char* pName) {
  T* control = pForm.findChild<T*>(QString::fromLatin1(pName));
  if (control == nullptr) throw std::logic_error(std::string("the pane's form has no ") + pName);
  return control;
}

}  // namespace

TUITaskPaneItemBase::TUITaskPaneItemBase(TItemPaneKind pKind, const TItemPaneShared& pShared)
    : FKind(pKind), FShared(pShared) {
  SetCaption("Kavex");
  ApplyDialogFont(*this);
  ApplyBackground(*this, kBtnFace);
}

TUITaskPaneItemBase::~TUITaskPaneItemBase() = default;

void TUITaskPaneItemBase::BindControls() {
  lblClientCase = Control<QLabel>(*this, "lblClientCase");
  edtClientCaseNum = Control<QLineEdit>(*this, "edtClientCaseNum");
  btnClientCaseLookup = Control<QAbstractButton>(*this, "btnClientCaseLookup");
  sbtnClearClassification = Control<QAbstractButton>(*this, "sbtnClearClassification");
  edtClientName = Control<QLineEdit>(*this, "edtClientName");
  edtCaseName = Control<QLineEdit>(*this, "edtCaseName");

  sbtnClearClassification->setIcon(PaneGlyphIcon(TPaneGlyph::Clear));
  sbtnClearClassification->setIconSize(QSize(12, 12));
  connect(btnClientCaseLookup, &QAbstractButton::clicked, this,
          [this] { RunHandler([this] { btnClientCaseLookupClick(); }); });
  connect(sbtnClearClassification, &QAbstractButton::clicked, this,
          [this] { RunHandler([this] { sbtnClearClassificationClick(); }); });
}

template <class TAction>
auto TUITaskPaneItemBase::WithItem(TAction&& pAction) const {
  // The accessor's overload for the pane's kind; a null item for any other kind of item.
  if (FKind == TItemPaneKind::Appointment)
    return pAction(std::dynamic_pointer_cast<outlook::AppointmentItem>(InspectorItem()));
  return pAction(std::dynamic_pointer_cast<outlook::TaskItem>(InspectorItem()));
}

bool TUITaskPaneItemBase::HasItem() const {
  return WithItem([](const auto& pItem) { return pItem != nullptr; });
}

bool TUITaskPaneItemBase::ItemAtHand() const {
  // Without the accessor (a reduced start-up level) nothing on the item can be read or written.
  return FShared.PropAccess != nullptr && HasItem();
}

bool TUITaskPaneItemBase::MayShow() {
  // No facade or accessor handed over yet (a reduced start-up level): no pane.
  if (FShared.AppServer == nullptr || FShared.PropAccess == nullptr) return false;
  return FKind == TItemPaneKind::Appointment ? FShared.AppServer->ShouldApptTaskPaneShow()
                                             : FShared.AppServer->ShouldTaskTaskPaneShow();
}

void TUITaskPaneItemBase::WriteCase(std::int32_t pCaseOID) {
  WithItem(
      [this, pCaseOID](const auto& pItem) { FShared.PropAccess->SetCaseOID(pItem, pCaseOID); });
}

void TUITaskPaneItemBase::WriteFirmGuid(const std::string& pGuid) {
  WithItem([this, &pGuid](const auto& pItem) { FShared.PropAccess->SetFirmGuid(pItem, pGuid); });
}

void TUITaskPaneItemBase::DoADXBeforeFormShow() {
  if (!HasItem()) return;
  if (!MayShow()) {
    hide();
    return;
  }
  ApplyInfoBoxColor(*edtClientName, TAppServer::Colors_StaticLabel());
  ApplyInfoBoxColor(*edtCaseName, TAppServer::Colors_StaticLabel());
  lblClientCase->setText(QString::fromStdString("Client-" + FShared.AppServer->CaseLabel()));
  show();
  if (GetCaseOID() > 0) FShared.AppServer->CaseShowInfo(*this);
}

std::int32_t TUITaskPaneItemBase::GetCaseOID() {
  if (!ItemAtHand()) return 0;
  try {
    return WithItem([this](const auto& pItem) { return FShared.PropAccess->GetCaseOID(pItem); });
  } catch (const EConvertError&) {
    // A property another program left with text that is no OID: the item has no case.
    return 0;
  }
}

void TUITaskPaneItemBase::SetCaseInfo(const std::string& pCliCode, const std::string& pMatCode,
                                      const std::string& pCliName, const std::string& pMatName) {
  edtClientCaseNum->setText(pCliCode.empty() && pMatCode.empty()
                                ? QString()
                                : QString::fromStdString(pCliCode + "-" + pMatCode));
  edtClientName->setText(QString::fromStdString(pCliName));
  edtCaseName->setText(QString::fromStdString(pMatName));
}

void TUITaskPaneItemBase::btnClientCaseLookupClick() {
  if (!ItemAtHand() || FShared.AppServer == nullptr) return;
  const std::int32_t oid = TTCCaseLookup::ChooseCaseOID();
  if (oid > 0) {
    WriteCase(oid);
    WriteFirmGuid(FShared.AppServer->FirmGuid());
  }
  // Also after Cancel: the display follows the item's case.
  FShared.AppServer->CaseShowInfo(*this);
}

void TUITaskPaneItemBase::sbtnClearClassificationClick() {
  if (!ItemAtHand()) return;
  // Only the case goes; the firm GUID stays on the item.
  WriteCase(0);
  SetCaseInfo({}, {}, {}, {});
}

}  // namespace kavex
