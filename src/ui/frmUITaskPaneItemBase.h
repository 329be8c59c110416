// What the appointment and task panes share: the classification strip of the email panes (the
// client-case, the lookup and the clear) on an item kind of their own, without timer or filing.
#pragma once

#include <cstdint>
#include <string>

#include "platform/addinhost/qt/OlForm.h"
#include "src/server/contract/intCaseInfo.h"

class QLabel;
class QLineEdit;
class QAbstractButton;

namespace kavex {

class TAppServer;
class TOfficePropertyAccess;

// The objects one pane class is handed at start-up; not owned, null until handed.
struct TItemPaneShared {
  TAppServer* AppServer = nullptr;
  TOfficePropertyAccess* PropAccess = nullptr;
};

// The kind of item a pane class classifies, and so the facade's visibility answer it follows.
enum class TItemPaneKind { Appointment, Task };

class TUITaskPaneItemBase : public platform::addinhost::TadxOlForm, public ICaseInfoShowable {
  Q_OBJECT

 public:
  ~TUITaskPaneItemBase() override;

  // The item's case OID; 0 without an item (or with text that is no OID on it).
  std::int32_t GetCaseOID() override;
  void SetCaseInfo(const std::string& pCliCode, const std::string& pMatCode,
                   const std::string& pCliName, const std::string& pMatName) override;

  // What the pane's buttons do when the user presses them.
  void btnClientCaseLookupClick();
  void sbtnClearClassificationClick();

 protected:
  // pShared is the class's own set, read whenever the pane needs it.
  TUITaskPaneItemBase(TItemPaneKind pKind, const TItemPaneShared& pShared);

  // Finds the controls the form's setupUi made, gives them their look and wires their clicks.
  void BindControls();

  void DoADXBeforeFormShow() override;

 private:
  // Whether the active inspector shows an item of the pane's kind; and that, with the accessor to
  // read and write it.
  bool HasItem() const;
  bool ItemAtHand() const;
  // The facade's visibility answer for the pane's kind; false while objects are missing.
  bool MayShow();
  void WriteCase(std::int32_t pCaseOID);
  void WriteFirmGuid(const std::string& pGuid);
  template <class TAction>
  auto WithItem(TAction&& pAction) const;

  const TItemPaneKind FKind;
  const TItemPaneShared& FShared;

  QLabel* lblClientCase = nullptr;
  QLineEdit* edtClientCaseNum = nullptr;
  QAbstractButton* btnClientCaseLookup = nullptr;
  QAbstractButton* sbtnClearClassification = nullptr;
  QLineEdit* edtClientName = nullptr;
  QLineEdit* edtCaseName = nullptr;
};

}  // namespace kavex
