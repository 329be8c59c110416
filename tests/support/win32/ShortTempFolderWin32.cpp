// In the user's temp folder, which is short on Windows; a name not taken yet, made by the system.
#include <windows.h>

#include <stdexcept>
#include <string>
#include <system_error>

#include "tests/support/ShortTempFolder.h"

namespace kavex::test {

std::filesystem::path MakeShortTempFolder() {
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    GUID guid;
    if (::CoCreateGuid(&guid) != S_OK) break;
    const std::filesystem::path folder = base / ("kavex-" + std::to_string(guid.Data1 & 0xFFFFFFu));
    std::error_code error;
    if (std::filesystem::create_directory(folder, error)) return folder;
  }
  throw std::runtime_error("no short temp folder could be made");
}

}  // namespace kavex::test
