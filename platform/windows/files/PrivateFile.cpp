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
  // O_EXCL with O_NOFOLLOW fails on anything at path, a dangling link included, so only a file
  // made by this call is ever used.
  UniqueFd file(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                       S_IRUSR | S_IWUSR));
  if (!file.Valid()) {
    throw EFileTextError("cannot create " + path.string() + ": " + std::strerror(errno));
  }
  // The umask may only take rights away; the mode is exact all the same.
  if (::fchmod(file.Get(), S_IRUSR | S_IWUSR) != 0) {
    // Saved before unlink, which may overwrite errno.
    const int error = errno;
    ::unlink(path.c_str());
    throw EFileTextError("cannot set the mode of " + path.string() + ": " + std::strerror(error));
  }
}

void CreatePrivateFolder(const std::filesystem::path& folder) {
  std::filesystem::path partial;
  // Walks the path a part at a time, e.g. /a/b as /, /a, /a/b. Folders already there keep their
  // mode; only new ones get 0700 less the umask.
  for (const std::filesystem::path& part : folder) {
    partial /= part;
    if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) {
      throw EFileTextError("cannot create folder " + partial.string() + ": " +
                           std::strerror(errno));
    }
  }
  // O_NOFOLLOW makes a link in the last place fail. The checks below use this descriptor, so they
  // see the folder that was opened.
  UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd.Valid()) {
    throw EFileTextError("cannot open folder " + folder.string() + ": " + std::strerror(errno));
  }
  struct stat st {};
  if (::fstat(fd.Get(), &st) != 0) {
    throw EFileTextError("cannot inspect folder " + folder.string() + ": " + std::strerror(errno));
  }
  // Compared with the effective user id.
  if (st.st_uid != ::geteuid()) {
    throw EFileTextError("folder " + folder.string() + " belongs to another user");
  }
  // Narrows only when group or other bits are set, e.g. 0755 becomes 0700.
  if ((st.st_mode & 077) != 0 && ::fchmod(fd.Get(), 0700) != 0) {
    throw EFileTextError("cannot close folder " + folder.string() +
                         " to other users: " + std::strerror(errno));
  }
}

}  // namespace kavex::platform::windows
