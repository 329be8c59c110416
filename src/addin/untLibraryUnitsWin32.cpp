// The library's windows on Windows without the widget toolkit: the system's message boxes. Its
// dialogs and panes are not built there, so the module's dialog hooks stay empty.
#include "platform/ui/PromptService.h"
#include "platform/ui/SystemPromptService.h"
#include "src/addin/untLibraryUnits.h"

namespace kavex {

void InitializeWindowUnits() {
  platform::ui::SetCurrentPromptService(platform::ui::MakeSystemPromptService());
}

void FinalizeWindowUnits() noexcept { platform::ui::SetCurrentPromptService(nullptr); }

}  // namespace kavex
