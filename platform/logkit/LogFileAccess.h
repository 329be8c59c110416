// The log file's rights by the system's own means (internal to the kit): the trace holds subjects,
// names and server addresses, so the file and a folder made for it are the user's alone.
#pragma once

#include <filesystem>

namespace kavex::platform::logkit {

// Makes the file's folder when missing (the user's alone) and the file when missing; an existing
// file keeps its text but no longer any wider rights. A link, or anything but a file of the user's
// own, where the file goes is refused with std::runtime_error, never followed.
void PrepareLogFile(const std::filesystem::path& path);

}  // namespace kavex::platform::logkit
