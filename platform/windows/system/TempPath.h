// The user's temporary folder (GetTempPath).
#pragma once

#include <string>

namespace kavex::platform::windows {

// An absolute path ending in a separator, as Windows gives it: on Linux $TMPDIR, else /tmp; on
// Windows GetTempPath (TMP, else TEMP, else the profile or Windows folder).
std::string GetTempPath();

}  // namespace kavex::platform::windows
