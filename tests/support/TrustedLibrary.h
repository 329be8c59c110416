// A library built for a test, where the library loader trusts it. On Linux that is where the build
// put it. Under Wine a build below the sticky /tmp is a folder everyone may change, which the
// loader refuses, so on Windows the library is copied into the user's own temp folder first.
#pragma once

#include <filesystem>

namespace kavex::test {

// The path to load or register the library from; throws std::runtime_error when the copy fails.
std::filesystem::path TrustedLibrary(const std::filesystem::path& built);

}  // namespace kavex::test
