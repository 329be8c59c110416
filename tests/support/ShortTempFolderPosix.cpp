// Under /tmp, not TMPDIR: a test's sandbox puts TMPDIR deep in the build folder.
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "tests/support/ShortTempFolder.h"

namespace kavex::test {

std::filesystem::path MakeShortTempFolder() {
  std::string name = "/tmp/kavex-XXXXXX";
  if (::mkdtemp(name.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  return name;
}

}  // namespace kavex::test
