// A second process for the registry tests: writes through the hive files of $KAVEX_REGISTRY_DIR.
//   registry_test_helper write <key> <name> <text>   writes, prints "written", waits for stdin to
//   close registry_test_helper write-many <key> <prefix> <count>   writes <prefix>0.. as DWORDs 0..
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "platform/windows/registry/Registry.h"

using kavex::platform::windows::TRegistry;

int main(int argc, char** argv) {
  try {
    const std::string mode = argc > 1 ? argv[1] : "";
    TRegistry reg;
    if (mode == "write" && argc == 5) {
      if (!reg.OpenKey(argv[2], true)) return 2;
      reg.WriteString(argv[3], argv[4]);
      std::puts("written");
      std::fflush(stdout);
      // Staying alive shows the value is there when the write returns, not when the process ends.
      while (std::getchar() != EOF) {
      }
      return 0;
    }
    if (mode == "write-many" && argc == 5) {
      const int count = std::atoi(argv[4]);
      for (int i = 0; i < count; ++i) {
        if (!reg.OpenKey(argv[2], true)) return 2;
        reg.WriteInteger(std::string(argv[3]) + std::to_string(i), i);
      }
      return 0;
    }
    std::fprintf(stderr, "usage: registry_test_helper write|write-many <key> <name> <value>\n");
    return 2;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "registry_test_helper: %s\n", error.what());
    return 1;
  }
}
