// TUITaskPaneAppt: the client-case of the appointment in an appointment window.
#pragma once

#include <memory>

#include "src/ui/frmUITaskPaneItemBase.h"

namespace Ui {
class TUITaskPaneAppt;
}

namespace kavex {

class TUITaskPaneAppt final : public TUITaskPaneItemBase {
  Q_OBJECT

 public:
  explicit TUITaskPaneAppt(QWidget* parent = nullptr);
  ~TUITaskPaneAppt() override;

  // The class-wide objects every appointment pane uses; not owned.
  static void SetAppServer(TAppServer* pAppServer);
  static void SetPropertyAccess(TOfficePropertyAccess* pPropertyAccess);
  static const TItemPaneShared& ClassShared();

 private:
  std::unique_ptr<Ui::TUITaskPaneAppt> ui;
};

}  // namespace kavex
