// The prompt service on the system's own message boxes, for a library without a widget toolkit
// (the Windows build). Modal dialogs run their own loop; notifications go through SystemNotifier.
#pragma once

#include <memory>

#include "platform/ui/PromptService.h"

namespace kavex::platform::ui {

std::shared_ptr<PromptService> MakeSystemPromptService();

}  // namespace kavex::platform::ui
