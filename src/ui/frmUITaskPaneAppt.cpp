// The appointment pane: its form on the shared classification strip, and its class-wide objects.
#include "src/ui/frmUITaskPaneAppt.h"

#include "ui_frmUITaskPaneAppt.h"

namespace kavex {
namespace {

TItemPaneShared gShared;

}  // namespace

TUITaskPaneAppt::TUITaskPaneAppt(QWidget* parent)
    : TUITaskPaneItemBase(TItemPaneKind::Appointment, gShared),
      ui(std::make_unique<Ui::TUITaskPaneAppt>()) {
  setParent(parent);
  ui->setupUi(this);
  setObjectName("TUITaskPaneAppt");
  BindControls();
}

TUITaskPaneAppt::~TUITaskPaneAppt() = default;

void TUITaskPaneAppt::SetAppServer(TAppServer* pAppServer) { gShared.AppServer = pAppServer; }

void TUITaskPaneAppt::SetPropertyAccess(TOfficePropertyAccess* pPropertyAccess) {
  gShared.PropAccess = pPropertyAccess;
}

const TItemPaneShared& TUITaskPaneAppt::ClassShared() { return gShared; }

}  // namespace kavex
