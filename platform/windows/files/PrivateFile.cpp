// Exclusive creation with mode 0600, links not followed.
#include "platform/windows/files/PrivateFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/windows/files/FileText.h"
#include "platform/windows/files/UniqueFd.h"

namespace kavex::platform::windows {

void CreatePrivateFile(const std::filesystem::path& path) {
  UniqueFd file(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                       S_IRUSR | S_IWUSR));
  if (!file.Valid()) {
    throw EFileTextError("cannot create " + path.string() + ": " + std::strerror(errno));
  }
  // The umask may only take rights away; the mode is exact all the same.
  if (::fchmod(file.Get(), S_IRUSR | S_IWUSR) != 0) {
    const int error = errno;
    ::unlink(path.c_str());
    throw EFileTextError("cannot set the mode of " + path.string() + ": " + std::strerror(error));
  }
}

}  // namespace kavex::platform::windows
