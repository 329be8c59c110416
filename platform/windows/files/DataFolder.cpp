// The user's data folder.
#include "platform/windows/files/DataFolder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace kavex::platform::windows {

// Only an absolute XDG_DATA_HOME counts; an empty or relative value falls through to the home
// folder.
std::filesystem::path UserDataFolder() {
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data != nullptr && data[0] == '/') return data;
  const char* home = std::getenv("HOME");
  // With HOME unset or relative, the user database entry for the real user id gives the home, and
  // /tmp is the last resort.
  if (home == nullptr || home[0] != '/') {
    const passwd* user = ::getpwuid(::getuid());
    home = user != nullptr && user->pw_dir != nullptr ? user->pw_dir : "/tmp";
  }
  // For example HOME=/home/u gives /home/u/.local/share.
  return std::filesystem::path(home) / ".local" / "share";
}

}  // namespace kavex::platform::windows
