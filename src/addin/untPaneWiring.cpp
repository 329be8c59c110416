// The email task panes' wiring.
#include "src/addin/untPaneWiring.h"

#include "platform/addinhost/qt/OlForm.h"
#include "src/addin/untAddinHooks.h"
#include "src/ui/frmUITaskPaneEmailNew.h"
#include "src/ui/frmUITaskPaneEmailRead.h"

namespace kavex {

void InitializePaneWiring() {
  RegisterClassWiring(3, [](const TAddinSharedObjects& Shared) {
    TUITaskPaneEmailNew::SetLog(Shared.Log);
    TUITaskPaneEmailNew::SetAppServer(Shared.AppServer);
    TUITaskPaneEmailNew::SetPropertyAccess(Shared.PropAccess);
    TUITaskPaneEmailNew::SetTimerList(Shared.TimerList);
    TUITaskPaneEmailRead::SetLog(Shared.Log);
    TUITaskPaneEmailRead::SetAppServer(Shared.AppServer);
    TUITaskPaneEmailRead::SetPropertyAccess(Shared.PropAccess);
    TUITaskPaneEmailRead::SetTimerList(Shared.TimerList);
  });
  RegisterClassUnwiring([] {
    TUITaskPaneEmailNew::SetLog(nullptr);
    TUITaskPaneEmailNew::SetAppServer(nullptr);
    TUITaskPaneEmailNew::SetPropertyAccess(nullptr);
    TUITaskPaneEmailNew::SetTimerList(nullptr);
    TUITaskPaneEmailRead::SetLog(nullptr);
    TUITaskPaneEmailRead::SetAppServer(nullptr);
    TUITaskPaneEmailRead::SetPropertyAccess(nullptr);
    TUITaskPaneEmailRead::SetTimerList(nullptr);
  });
  RegisterTaskPaneClass(TTaskPaneKind::EmailCompose,
                        [] { return std::make_unique<TUITaskPaneEmailNew>(); });
  RegisterTaskPaneClass(TTaskPaneKind::EmailRead,
                        [] { return std::make_unique<TUITaskPaneEmailRead>(); });
}

}  // namespace kavex
