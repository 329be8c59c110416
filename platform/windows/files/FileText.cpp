// Whole-file reads and atomic whole-file replacement.
#include "platform/windows/files/FileText.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <random>

#include "platform/windows/files/UniqueFd.h"

namespace kavex::platform::windows {
namespace {

// Reads errno when it builds the message, so it must be called right after the failed call, before
// anything else can change errno.
[[noreturn]] void FailOn(const std::string& what, const std::filesystem::path& path) {
  throw EFileTextError("cannot " + what + " " + path.string() + ": " + std::strerror(errno));
}

// A name beside the target that no other writer uses at the same time; the random part keeps a
// leftover of a killed process with the same id from blocking the next writer.
std::filesystem::path TemporaryName(const std::filesystem::path& path) {
  // Counts calls across threads, so two writers in one process never get the same name. For
  // example, with pid 4242 and salt S, the first call for /d/reg.hive gives
  // /d/reg.hive.tmp4242-S-1.
  static std::atomic<unsigned> counter{0};
  static const unsigned salt = std::random_device{}();
  return path.string() + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(salt) + "-" +
         std::to_string(++counter);
}

void WriteAll(int fd, const std::string& text, const std::filesystem::path& path) {
  size_t done = 0;
  while (done < text.size()) {
    // write may take fewer bytes than asked; the loop resumes at done until every byte is written.
    const ssize_t wrote = ::write(fd, text.data() + done, text.size() - done);
    if (wrote < 0) {
      if (errno == EINTR) continue;
      FailOn("write", path);
    }
    done += static_cast<size_t>(wrote);
  }
}

}  // namespace

std::optional<std::string> ReadFileText(const std::filesystem::path& path) {
  UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file.Valid()) {
    // Only a missing file yields nothing; an existing empty file yields an empty string, and any
    // other failure, such as EACCES, throws.
    if (errno == ENOENT) return std::nullopt;
    FailOn("open", path);
  }
  std::string text;
  char buffer[16384];
  while (true) {
    const ssize_t got = ::read(file.Get(), buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      FailOn("read", path);
    }
    // read returns 0 only at end of file.
    if (got == 0) break;
    text.append(buffer, static_cast<size_t>(got));
  }
  return text;
}

void ReplaceFileText(const std::filesystem::path& path, const std::string& text, ReplaceMode mode) {
  struct stat existing {};
  // The old mode is kept only when the target exists and stat succeeds. Otherwise the temporary
  // file keeps newFileMode less the umask.
  const bool keepMode = mode.keepExistingMode && ::stat(path.c_str(), &existing) == 0;
  const std::filesystem::path temp = TemporaryName(path);
  // O_EXCL refuses a name that is already there, a link included, so the writer never writes
  // through someone else's file.
  UniqueFd file(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode.newFileMode));
  if (!file.Valid()) FailOn("create", temp);
  try {
    // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the type
    // bits, e.g. 0100640 becomes 0640; fchmod sets them exactly, past the umask.
    if (keepMode && ::fchmod(file.Get(), existing.st_mode & 07777) != 0)
      FailOn("set mode of", temp);
    // Sets newFileMode exactly: 0600 stays 0600 under any umask.
    if (!mode.keepExistingMode && ::fchmod(file.Get(), mode.newFileMode) != 0) {
      FailOn("set mode of", temp);
    }
    WriteAll(file.Get(), text, temp);
    // The data must be on disk before the name points to it; otherwise a crash after the rename
    // could leave the target empty.
    if (::fsync(file.Get()) != 0) FailOn("sync", temp);
    // Release hands the descriptor over, so UniqueFd does not close it a second time; a failing
    // close is still reported.
    if (::close(file.Release()) != 0) FailOn("close", temp);
    // rename swaps the name in one step because the temporary file is in the same folder.
    if (::rename(temp.c_str(), path.c_str()) != 0) FailOn("replace", path);
  } catch (...) {
    ::unlink(temp.c_str());
    // The temporary file is removed on any failure up to and including the rename, and the first
    // error is passed on unchanged.
    throw;
  }
  // A bare name such as reg.hive has no parent, so the current folder is synced.
  const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
  UniqueFd folderFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // Makes the rename itself durable. A failure here is not raised, since the new text is already
  // in place.
  if (folderFd.Valid()) ::fsync(folderFd.Get());
}

}  // namespace kavex::platform::windows
