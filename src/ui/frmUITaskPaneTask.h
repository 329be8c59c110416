// TUITaskPaneTask: the client-case of the task in a task window.
#pragma once

#include <memory>

#include "src/ui/frmUITaskPaneItemBase.h"

namespace Ui {
class TUITaskPaneTask;
}

namespace kavex {

class TUITaskPaneTask final : public TUITaskPaneItemBase {
  Q_OBJECT

 public:
  explicit TUITaskPaneTask(QWidget* parent = nullptr);
  ~TUITaskPaneTask() override;

  // The class-wide objects every task pane uses; not owned.
  static void SetAppServer(TAppServer* pAppServer);
  static void SetPropertyAccess(TOfficePropertyAccess* pPropertyAccess);
  static const TItemPaneShared& ClassShared();

 private:
  std::unique_ptr<Ui::TUITaskPaneTask> ui;
};

}  // namespace kavex
