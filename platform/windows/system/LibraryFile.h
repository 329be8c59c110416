// What differs between the builds' library loaders: file names, the path separator, the opening.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/windows/system/Library.h"

namespace kavex::platform::windows {

// Separates the folders of $KAVEX_LIBRARY_PATH: ':' on Linux, ';' on Windows (drive letters).
extern const char kLibraryPathSeparator;

// The file names a library's base name (".dll" dropped) may have, in the order they are tried.
std::vector<std::string> LibraryFileCandidates(const std::string& base);

// Opens an absolute, already trusted file; throws LibraryLoadError with the loader's reason.
std::unique_ptr<ILibrary> OpenLibraryFile(const std::filesystem::path& file);

}  // namespace kavex::platform::windows
