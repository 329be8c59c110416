// No notification service on Windows yet: every notification answers "not shown", so the caller's
// fallback (a message box, the log) runs at once.
#include <string>
#include <utility>

#include "platform/ui/SystemNotifier.h"

namespace kavex::platform::ui {

SystemNotifier::SystemNotifier(std::string applicationName)
    : applicationName_(std::move(applicationName)) {}

bool SystemNotifier::sessionBusConfigured() { return false; }

bool SystemNotifier::show(const std::string&, const std::string&) { return false; }

}  // namespace kavex::platform::ui
