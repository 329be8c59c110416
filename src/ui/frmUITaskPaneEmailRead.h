// TUITaskPaneEmailRead: the pane of a mail being read, which can also file it as a fee or journal.
#pragma once

#include <cstdint>
#include <memory>

#include "src/ui/frmUITaskPaneEmailBase.h"

namespace Ui {
class TUITaskPaneEmailRead;
}

namespace kavex {

class TUITaskPaneEmailRead final : public TUITaskPaneEmailBase {
  Q_OBJECT

 public:
  explicit TUITaskPaneEmailRead(QWidget* parent = nullptr);
  ~TUITaskPaneEmailRead() override;

  // The class-wide objects every read pane uses; not owned.
  static void SetAppServer(TAppServer* pAppServer);
  static void SetPropertyAccess(TOfficePropertyAccess* pPropertyAccess);
  // Panes drop the timer they hold when the list changes (it may be freed after this).
  static void SetTimerList(TTimerObjList* pTimerList);
  static void SetLog(ILogInterface* pLog);
  static const TEmailPaneShared& ClassShared();

  // Starting the timer marks the mail (its GUID is the timer's key).
  void btnStartTimerClick() override;
  void btnStopTimerClick() override;
  // File the mail through the running add-in module, with the mail's timer.
  void sbtnCreateFeeClick();
  void sbtnCreateJournalClick();

  // The classification read by the last before-show.
  std::int32_t CaseOIDShown() const { return FCaseOID; }
  std::int32_t ContactOIDShown() const { return FContactOID; }

 protected:
  void DoADXBeforeFormShow() override;
  void DoADXAfterFormShow() override;
  void TimeLabelClick() override;

 private:
  void BeforeFormShow();
  void AdjustFilingDestinations();
  void RemoveFeeOption();
  void RemoveJournalOption();
  TTimerObj* GetTimerForThisInspector();
  void CreateWith(bool pFee);

  std::unique_ptr<Ui::TUITaskPaneEmailRead> ui;
  std::int32_t FCaseOID = 0;
  std::int32_t FContactOID = 0;
};

}  // namespace kavex
