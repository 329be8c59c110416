// The task panes' wiring.
#include "src/addin/untPaneWiring.h"

#include "platform/addinhost/qt/OlForm.h"
#include "src/addin/untAddinHooks.h"
#include "src/ui/frmUITaskPaneAppt.h"
#include "src/ui/frmUITaskPaneEmailNew.h"
#include "src/ui/frmUITaskPaneEmailRead.h"
#include "src/ui/frmUITaskPaneTask.h"

namespace kavex {

// Only callbacks and factories are registered here. The setters inside them run when those
// callbacks are invoked, not during this call.
void InitializePaneWiring() {
  // The appointment and task panes take the app server and the property access from the shared
  // objects through static setters.
  RegisterClassWiring(2, [](const TAddinSharedObjects& Shared) {
    TUITaskPaneAppt::SetAppServer(Shared.AppServer);
    TUITaskPaneAppt::SetPropertyAccess(Shared.PropAccess);
    TUITaskPaneTask::SetAppServer(Shared.AppServer);
    TUITaskPaneTask::SetPropertyAccess(Shared.PropAccess);
  });
  // Besides the server and property access, both email panes take the log and the timer list.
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
  // Every setter called in the two stages above is reset to nullptr here. Any setter added to a
  // stage needs a matching reset, or panes would keep references to shared objects after
  // finalisation.
  RegisterClassUnwiring([] {
    TUITaskPaneAppt::SetAppServer(nullptr);
    TUITaskPaneAppt::SetPropertyAccess(nullptr);
    TUITaskPaneTask::SetAppServer(nullptr);
    TUITaskPaneTask::SetPropertyAccess(nullptr);
    TUITaskPaneEmailNew::SetLog(nullptr);
    TUITaskPaneEmailNew::SetAppServer(nullptr);
    TUITaskPaneEmailNew::SetPropertyAccess(nullptr);
    TUITaskPaneEmailNew::SetTimerList(nullptr);
    TUITaskPaneEmailRead::SetLog(nullptr);
    TUITaskPaneEmailRead::SetAppServer(nullptr);
    TUITaskPaneEmailRead::SetPropertyAccess(nullptr);
    TUITaskPaneEmailRead::SetTimerList(nullptr);
  });
  // Each kind maps to a factory that returns a new pane on every call, owned through a unique_ptr
  // by whoever called the factory.
  RegisterTaskPaneClass(TTaskPaneKind::Appointment,
                        [] { return std::make_unique<TUITaskPaneAppt>(); });
  RegisterTaskPaneClass(TTaskPaneKind::Task, [] { return std::make_unique<TUITaskPaneTask>(); });
  RegisterTaskPaneClass(TTaskPaneKind::EmailCompose,
                        [] { return std::make_unique<TUITaskPaneEmailNew>(); });
  RegisterTaskPaneClass(TTaskPaneKind::EmailRead,
                        [] { return std::make_unique<TUITaskPaneEmailRead>(); });
}

}  // namespace kavex
