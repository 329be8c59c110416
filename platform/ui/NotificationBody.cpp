// The body of a notification as the notification service reads it.
#include <string>
#include <string_view>

#include "platform/ui/SystemNotifier.h"

namespace kavex::platform::ui {

std::string NotificationBody(std::string_view text) {
  std::string body;
  body.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&':
        body += "&amp;";
        break;
      case '<':
        body += "&lt;";
        break;
      case '>':
        body += "&gt;";
        break;
      default:
        body += c;
    }
  }
  return body;
}

}  // namespace kavex::platform::ui
