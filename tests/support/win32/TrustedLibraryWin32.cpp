// One copy per library in the user's temp folder, renewed when the build's file is newer.
#include <stdexcept>
#include <string>
#include <system_error>

#include "runtime/Utf8Path.h"
#include "tests/support/TrustedLibrary.h"

namespace kavex::test {

std::filesystem::path TrustedLibrary(const std::filesystem::path& built) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "kavex-libraries";
  const std::filesystem::path copy = folder / built.filename();
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  std::filesystem::copy_file(built, copy, std::filesystem::copy_options::update_existing, error);
  if (error) {
    throw std::runtime_error("cannot copy " + Utf8FromPath(built) + " to " + Utf8FromPath(copy) +
                             ": " + error.message());
  }
  return copy;
}

}  // namespace kavex::test
