// The task pane: its form on the shared classification strip, and its class-wide objects.
#include "src/ui/frmUITaskPaneTask.h"

#include "ui_frmUITaskPaneTask.h"

namespace kavex {
namespace {

TItemPaneShared gShared;

}  // namespace

TUITaskPaneTask::TUITaskPaneTask(QWidget* parent)
    : TUITaskPaneItemBase(TItemPaneKind::Task, gShared),
      ui(std::make_unique<Ui::TUITaskPaneTask>()) {
  setParent(parent);
  ui->setupUi(this);
  setObjectName("TUITaskPaneTask");
  BindControls();
}

TUITaskPaneTask::~TUITaskPaneTask() = default;

void TUITaskPaneTask::SetAppServer(TAppServer* pAppServer) { gShared.AppServer = pAppServer; }

void TUITaskPaneTask::SetPropertyAccess(TOfficePropertyAccess* pPropertyAccess) {
  gShared.PropAccess = pPropertyAccess;
}

const TItemPaneShared& TUITaskPaneTask::ClassShared() { return gShared; }

}  // namespace kavex
