// The library's windows on the widget toolkit: its prompt service and its dialogs' and panes'
// wiring.
#include <memory>

#include "platform/ui/PromptService.h"
#include "platform/ui/QtPromptService.h"
#include "src/addin/untDialogWiring.h"
#include "src/addin/untLibraryUnits.h"

namespace kavex {

void InitializeWindowUnits() {
  // The library holds its own copy of the prompt service: its boxes are real Qt dialogs.
  // Not make_shared: its type tag would be a unique symbol exported beside the entry points.
  platform::ui::SetCurrentPromptService(
      std::shared_ptr<platform::ui::PromptService>(new platform::ui::QtPromptService()));
  InitializeDialogWiring();
}

void FinalizeWindowUnits() noexcept { platform::ui::SetCurrentPromptService(nullptr); }

}  // namespace kavex
