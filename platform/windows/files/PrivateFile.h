// Files of the user's alone: made new, never over an existing file or a link someone else made.
#pragma once

#include <filesystem>

namespace kavex::platform::windows {

// Creates an empty file at path, readable and writable by the user alone. Raises EFileTextError
// when anything (a file or link included) is already there, or the folder cannot be written.
void CreatePrivateFile(const std::filesystem::path& path);

}  // namespace kavex::platform::windows
