// The user's temporary folder (GetTempPath).
#pragma once

#include <string>

namespace kavex::platform::windows {

// $TMPDIR, else /tmp, as an absolute path ending in a separator, as Windows gives it.
std::string GetTempPath();

}  // namespace kavex::platform::windows
