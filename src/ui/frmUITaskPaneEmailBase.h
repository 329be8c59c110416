// What the compose and read email panes share: the classification boxes, the item's timer with
// its buttons, the lookup and clear, and the bus tick that refreshes the running time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/addinhost/qt/OlForm.h"
#include "src/server/contract/intCaseInfo.h"
#include "src/server/contract/intContactInfo.h"

class QLabel;
class QLineEdit;
class QAbstractButton;

namespace kavex {

class TAppServer;
class TOfficePropertyAccess;
class TTimerObj;
class TTimerObjList;
class ILogInterface;
class TorMsgTransceiver;
class TorVariant;

// The objects one pane class is handed at start-up; not owned, null until handed.
struct TEmailPaneShared {
  TAppServer* AppServer = nullptr;
  TOfficePropertyAccess* PropAccess = nullptr;
  TTimerObjList* TimerList = nullptr;
  ILogInterface* Log = nullptr;
};

class TUITaskPaneEmailBase : public platform::addinhost::TadxOlForm,
                             public ICaseInfoShowable,
                             public IContactInfoShowable {
  Q_OBJECT

 public:
  ~TUITaskPaneEmailBase() override;

  // The item's classification, read only from a marked item; 0 when none (or not a number).
  std::int32_t GetCaseOID() override;
  std::int32_t GetContactOID() override;
  void SetCaseInfo(const std::string& pCliCode, const std::string& pMatCode,
                   const std::string& pCliName, const std::string& pMatName) override;
  void SetContactInfo(const std::string& pCliCode, const std::string& pCliName) override;

  // What the pane's controls do when the user presses them.
  virtual void btnStartTimerClick();
  virtual void btnStopTimerClick();
  void btnResetTimerClick();
  void btnClientCaseLookupClick();
  void sbtnClearClassificationClick();

  // The key of the item's timer, and the timer last looked up or made for it (not owned).
  const std::string& ItemGuid() const { return FItemGuid; }
  TTimerObj* CurrentTimer() const { return FCurrentTimer; }

 protected:
  // pShared is the class's own set, read whenever the pane needs it.
  explicit TUITaskPaneEmailBase(const TEmailPaneShared& pShared);

  // Finds the controls the form's setupUi made, gives them their look and wires their clicks.
  void BindControls();

  // The pane's item as a mail; null without one or for another kind of item.
  std::shared_ptr<platform::outlook::MailItem> PaneMail() const;
  const TEmailPaneShared& Shared() const { return FShared; }
  void LogLine(std::string_view pMsg) const;

  // The entry and exit records of one step, when the class has a logger.
  class TLogScope {
   public:
    TLogScope(const TUITaskPaneEmailBase& pPane, std::string_view pName);
    ~TLogScope();
    TLogScope(const TLogScope&) = delete;
    TLogScope& operator=(const TLogScope&) = delete;

   private:
    ILogInterface* FLog;
    std::string_view FName;
  };

  // Hides the pane when the facade is missing or says no; true when it may show.
  bool MayShow();
  // Colours of the name boxes and the firm's label ("Client-" + the case label).
  void ApplyFirmLook();
  // The timer with this pane's key, made and listed when there is none yet.
  TTimerObj* TimerForItem();
  // Exactly one of Start and Stop is visible, in the same place.
  void ShowTimerRunning(bool pRunning);
  void ShowTime(const std::string& pText);

  // The compose pane keeps the item's timer in step with what is shown.
  virtual void ClassificationShown(bool pContact) {}
  // A case picked in the lookup and written to the item.
  virtual void CasePicked(std::int32_t pCaseOID) {}

  void DoCreate() override;
  void DoHide() override;
  void DoDestroy() override;
  bool eventFilter(QObject* pWatched, QEvent* pEvent) override;
  // Mouse released over a label: lblClientCase and lblTime (nothing by default).
  virtual void ClientCaseLabelMouseUp(Qt::KeyboardModifiers pModifiers) {}
  virtual void TimeLabelClick() {}

  std::string FItemGuid;
  TTimerObj* FCurrentTimer = nullptr;
  std::unique_ptr<TorMsgTransceiver> FMsgTransceiver;

  QLabel* lblClientCase = nullptr;
  QLineEdit* edtClientCaseNum = nullptr;
  QAbstractButton* btnClientCaseLookup = nullptr;
  QAbstractButton* sbtnClearClassification = nullptr;
  QLineEdit* edtClientName = nullptr;
  QLineEdit* edtCaseName = nullptr;
  QLabel* lblTime = nullptr;
  QLabel* lblTimerTime = nullptr;
  QAbstractButton* btnStartTimer = nullptr;
  QAbstractButton* btnStopTimer = nullptr;
  QAbstractButton* btnResetTimer = nullptr;

  // Every pane alive, so a class whose timer list goes can drop the timers its panes hold.
  static void DropTimersOf(const TEmailPaneShared& pShared);

 private:
  void BusMessage(const TorVariant& pData);
  std::int32_t ReadOID(bool pCase);

  const TEmailPaneShared& FShared;
};

}  // namespace kavex
