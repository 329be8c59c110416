/*
 * Returns the built path unchanged, since on Linux the loader accepts the library where the build
 * put it.
 */
#include "tests/support/TrustedLibrary.h"

namespace kavex::test {

std::filesystem::path TrustedLibrary(const std::filesystem::path& built) { return built; }

}  // namespace kavex::test
