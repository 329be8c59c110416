// Files of the user's alone: made new, never over an existing file or a link someone else made.
#pragma once

#include <filesystem>

namespace kavex::platform::windows {

// On Linux mode 0600 and 0700; on Windows an explicit access list, none inherited, granting the
// user alone all rights.

// Creates an empty file at path, readable and writable by the user alone. Raises EFileTextError
// when anything (a file or link included) is already there, or the folder cannot be written.
void CreatePrivateFile(const std::filesystem::path& path);

// Makes folder and every missing folder above it with mode 0700. The folder itself must then be a
// real folder (not a link) of the user's that nobody else can write; a wider mode of the user's own
// folder is narrowed to 0700. Raises EFileTextError otherwise.
void CreatePrivateFolder(const std::filesystem::path& folder);

}  // namespace kavex::platform::windows
