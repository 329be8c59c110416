// The user's data folder, where programs keep what they hold for the user between runs.
#pragma once

#include <filesystem>

namespace kavex::platform::windows {

// On Linux $XDG_DATA_HOME when it is an absolute path, else ~/.local/share (home from $HOME, else
// the user database); on Windows the local application data (FOLDERID_LocalAppData), which stays
// on this machine.
std::filesystem::path UserDataFolder();

}  // namespace kavex::platform::windows
