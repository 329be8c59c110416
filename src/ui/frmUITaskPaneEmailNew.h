// TUITaskPaneEmailNew: the pane of a mail being composed; its timer is what the send step files.
#pragma once

#include <memory>

#include "src/ui/frmUITaskPaneEmailBase.h"

class QMenu;
class QAction;

namespace Ui {
class TUITaskPaneEmailNew;
}

namespace kavex {

class TUITaskPaneEmailNew final : public TUITaskPaneEmailBase {
  Q_OBJECT

 public:
  explicit TUITaskPaneEmailNew(QWidget* parent = nullptr);
  ~TUITaskPaneEmailNew() override;

  // The class-wide objects every compose pane uses; not owned.
  static void SetAppServer(TAppServer* pAppServer);
  static void SetPropertyAccess(TOfficePropertyAccess* pPropertyAccess);
  // Panes drop the timer they hold when the list changes (it may be freed after this).
  static void SetTimerList(TTimerObjList* pTimerList);
  static void SetLog(ILogInterface* pLog);
  static const TEmailPaneShared& ClassShared();

  // "Send this email": sends the mail without filing it.
  void pmiSendEmailClick();

 protected:
  void DoADXBeforeFormShow() override;
  void ClassificationShown(bool pContact) override;
  void CasePicked(std::int32_t pCaseOID) override;
  void ClientCaseLabelMouseUp(Qt::KeyboardModifiers pModifiers) override;

 private:
  void BeforeFormShow();
  void ShowFromJournalInfo(const std::shared_ptr<platform::outlook::MailItem>& pMail);

  std::unique_ptr<Ui::TUITaskPaneEmailNew> ui;
  QMenu* PopupMenuEasterEgg;
  QAction* pmiSendEmail;
};

}  // namespace kavex
