// System notifications through the desktop's notification service (libnotify on the session bus).
#pragma once

#include <mutex>
#include <string>
#include <string_view>

namespace kavex::platform::ui {

// The body as handed to the notification service, which reads a body as markup: '&', '<' and '>'
// escaped, so a text (a server's error message, say) is shown as it is and never read as markup.
// The title goes as it is: the service reads it as plain text.
std::string NotificationBody(std::string_view text);

// Presents a notification when a notification service answers on the user's session bus. Without a
// session bus it answers false at once, so the caller's fallback runs and nothing waits.
class SystemNotifier {
 public:
  explicit SystemNotifier(std::string applicationName = "Kavex Plenwise");

  // True when the notification was handed to the notification service.
  bool show(const std::string& title, const std::string& text);

  // Whether a session bus is configured for this process at all (no connection is tried).
  static bool sessionBusConfigured();

 private:
  std::mutex mutex_;
  std::string applicationName_;
};

}  // namespace kavex::platform::ui
