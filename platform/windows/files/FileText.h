// Whole-file reads and atomic whole-file replacement for the text stores (registry hives, INI
// files).
#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

namespace kavex::platform::windows {

// "cannot <what> <path>: <reason>"; the stores put their own name in front.
class EFileTextError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The whole file, or nothing when it does not exist.
std::optional<std::string> ReadFileText(const std::filesystem::path& path);

// Windows has no modes: a kept file keeps its access list, a new mode with no rights for the group
// and others makes the list the user's alone, any other takes the folder's.
struct ReplaceMode {
  unsigned newFileMode = 0666;   // before the umask
  bool keepExistingMode = true;  // false: the file always gets newFileMode (files holding secrets)
};

// Temporary file beside the target, sync, rename, sync of the folder: readers see the old text or
// the new, never half of one, even when the machine stops.
void ReplaceFileText(const std::filesystem::path& path, const std::string& text,
                     ReplaceMode mode = {});

}  // namespace kavex::platform::windows
