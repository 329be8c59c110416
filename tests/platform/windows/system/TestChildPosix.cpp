// The child's Linux modes: ending by a signal, and whether a descriptor of the caller is open.
#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>

#include "TestChildModes.h"

namespace kavex::platform::windows::testing {

int RunSystemChildMode(const std::string& mode, const std::string& file, int argc, char** argv) {
  if (mode == "signal") {
    std::raise(SIGTERM);
    return 1;
  }
  if (mode == "fd" && argc > 3) {
    // Checked before the report file is opened, which could reuse the number.
    const bool open = fcntl(std::atoi(argv[3]), F_GETFD) != -1;
    std::ofstream(file) << (open ? "open" : "closed");
    return 0;
  }
  return 64;
}

}  // namespace kavex::platform::windows::testing
