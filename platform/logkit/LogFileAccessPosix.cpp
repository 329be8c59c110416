// The log file's rights on Linux: mode 0600 (0700 for a new folder), opened without following a
// link.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

#include "platform/logkit/LogFileAccess.h"

namespace kavex::platform::logkit {

void PrepareLogFile(const std::filesystem::path& path) {
  const std::filesystem::path folder = path.parent_path();
  std::error_code error;
  if (!folder.empty() && std::filesystem::create_directories(folder, error))
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace, error);
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0)
    throw std::runtime_error("the log file " + path.string() +
                             " cannot be opened: " + std::strerror(errno));
  struct stat info {};
  const bool own = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid();
  // A file of an earlier run keeps its text but no longer its wider rights.
  const bool tightened = own && ::fchmod(fd, 0600) == 0;
  ::close(fd);
  if (!tightened)
    throw std::runtime_error("the log file " + path.string() + " is not the user's own file");
}

}  // namespace kavex::platform::logkit
