// Whether a file or folder is the user's alone, by the system's own means: the mode on Linux, the
// access list on Windows. Empty when it is; otherwise what is wrong.
#pragma once

#include <filesystem>
#include <string>

namespace kavex::test_support {

std::string WhyNotPrivate(const std::filesystem::path& entry);

}  // namespace kavex::test_support
