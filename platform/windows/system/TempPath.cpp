// The temporary folder from the environment.
#include "platform/windows/system/TempPath.h"

#include <cstdlib>
#include <filesystem>

namespace kavex::platform::windows {

std::string GetTempPath() {
  const char* tmpdir = std::getenv("TMPDIR");
  std::string path = (tmpdir != nullptr && tmpdir[0] != '\0') ? tmpdir : "/tmp";
  // A relative $TMPDIR becomes absolute and loses dot segments, so a/./b under /work gives
  // /work/a/b.
  path = std::filesystem::absolute(path).lexically_normal().string();
  if (!path.ends_with('/')) path += '/';
  return path;
}

}  // namespace kavex::platform::windows
