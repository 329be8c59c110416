// Where Windows' roaming application data lives on this machine.
#include "platform/automation/KnownFolders.h"

#include <cstdlib>
#include <stdexcept>

namespace kavex::platform::automation {

std::filesystem::path RoamingAppDataFolder() {
  // APPDATA takes precedence over XDG_DATA_HOME, and a variable set to an empty string counts as
  // unset.
  for (const char* name : {"APPDATA", "XDG_DATA_HOME"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return value;
  }
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == '\0')
    throw std::runtime_error(
        "No application-data folder: neither APPDATA, XDG_DATA_HOME nor HOME is set");
  // For example, HOME=/home/me yields /home/me/.local/share.
  return std::filesystem::path(home) / ".local" / "share";
}

}  // namespace kavex::platform::automation
