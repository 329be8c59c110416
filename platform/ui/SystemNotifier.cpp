// libnotify behind SystemNotifier; every failure becomes "no notification could be created".
#include "platform/ui/SystemNotifier.h"

#include <libnotify/notify.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <utility>

namespace kavex::platform::ui {

SystemNotifier::SystemNotifier(std::string applicationName)
    : applicationName_(std::move(applicationName)) {}

bool SystemNotifier::sessionBusConfigured() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address != nullptr && *address != '\0') return true;
  // Without the variable GLib looks for the per-user bus socket; anything further (X11 autolaunch)
  // could start programs or wait, so it is not tried.
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime == nullptr || *runtime == '\0') return false;
  struct stat st {};
  const std::string socket = std::string(runtime) + "/bus";
  return ::stat(socket.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

bool SystemNotifier::show(const std::string& title, const std::string& text) {
  if (!sessionBusConfigured()) return false;
  std::lock_guard lock(mutex_);
  if (!notify_is_initted() && !notify_init(applicationName_.c_str())) return false;

  // Asking for the server's identity shows whether a notification service answers at all.
  char* name = nullptr;
  char* vendor = nullptr;
  char* version = nullptr;
  char* specVersion = nullptr;
  if (!notify_get_server_info(&name, &vendor, &version, &specVersion)) return false;
  g_free(name);
  g_free(vendor);
  g_free(version);
  g_free(specVersion);

  const std::string body = NotificationBody(text);
  NotifyNotification* notification = notify_notification_new(title.c_str(), body.c_str(), nullptr);
  if (notification == nullptr) return false;
  GError* error = nullptr;
  const bool shown = notify_notification_show(notification, &error) != FALSE;
  if (error != nullptr) g_error_free(error);
  g_object_unref(notification);
  return shown;
}

}  // namespace kavex::platform::ui
