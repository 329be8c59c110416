// A private entry on Linux: mode 0600 for a file, 0700 for a folder.
#include <sys/stat.h>

#include <cstdio>

#include "tests/support/PrivateEntry.h"

namespace kavex::test_support {

std::string WhyNotPrivate(const std::filesystem::path& entry) {
  struct stat info {};
  if (::stat(entry.c_str(), &info) != 0) return "cannot stat " + entry.string();
  const unsigned expected = S_ISDIR(info.st_mode) ? 0700 : 0600;
  if ((info.st_mode & 0777) == expected) return {};
  char text[64];
  std::snprintf(text, sizeof text, "mode %03o, not %03o", info.st_mode & 0777, expected);
  return text;
}

}  // namespace kavex::test_support
