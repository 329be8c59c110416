// The user's roaming application-data folder (CSIDL_APPDATA).
#pragma once

#include <filesystem>

namespace kavex::platform::automation {

// $APPDATA when set, else $XDG_DATA_HOME, else ~/.local/share. Throws std::runtime_error when
// none of them names a folder.
std::filesystem::path RoamingAppDataFolder();

}  // namespace kavex::platform::automation
