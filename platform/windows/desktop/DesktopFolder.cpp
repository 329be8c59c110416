// The per-user desktop folder and the small files kept in it.
#include "platform/windows/desktop/DesktopFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>

#include "platform/windows/desktop/DesktopError.h"
#include "platform/windows/files/TrustedPath.h"

namespace kavex::platform::windows::desktop {

namespace {

using windows::TTrustedOwners;
using windows::UntrustedReason;

// File in the folder that Lock takes with flock.
constexpr const char* kLockName = "lock";
// Holds the next serial as hex text with a trailing newline.
constexpr const char* kCounterName = "counter";
// The value NextSerial hands out while no counter file exists.
constexpr std::uint64_t kFirstSerial = 0x10000;

std::string Describe(const std::filesystem::path& path) {
  return "desktop folder " + path.string();
}

// Takes the errno value as an argument, so the caller passes the errno of the call that failed.
[[noreturn]] void ThrowErrno(const std::string& what, int error) {
  throw DesktopError(what + ": " + std::strerror(error));
}

// An unset variable and an empty one are treated alike.
std::string EnvOrEmpty(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

// write may take fewer bytes than asked, so the loop continues with the rest; EINTR retries the
// same bytes.
void WriteAll(int fd, std::string_view content, const std::string& what) {
  while (!content.empty()) {
    const ssize_t n = ::write(fd, content.data(), content.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowErrno(what, errno);
    }
    content.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace

// Tried in order: KAVEX_DESKTOP_DIR, then XDG_RUNTIME_DIR/kavex-desktop, then TMPDIR (or
// /tmp)/kavex-desktop-<effective uid>, so users sharing a temp folder get separate folders.
std::filesystem::path DesktopFolder::DefaultPath() {
  if (const std::string own = EnvOrEmpty("KAVEX_DESKTOP_DIR"); !own.empty()) {
    return std::filesystem::absolute(own);
  }
  if (const std::string runtime = EnvOrEmpty("XDG_RUNTIME_DIR"); !runtime.empty()) {
    return std::filesystem::absolute(std::filesystem::path(runtime) / "kavex-desktop");
  }
  std::string temp = EnvOrEmpty("TMPDIR");
  if (temp.empty()) temp = "/tmp";
  return std::filesystem::absolute(std::filesystem::path(temp) /
                                   ("kavex-desktop-" + std::to_string(::geteuid())));
}

DesktopFolder::DesktopFolder(const std::filesystem::path& path) : path_(path) {
  // An existing entry is accepted here; the open and the checks below decide whether it can be
  // used.
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
    ThrowErrno("cannot create " + Describe(path), errno);
  }
  // O_NOFOLLOW refuses a symbolic link as the last component; every later call goes through this
  // descriptor, so it acts on this very directory even if the path is replaced afterwards.
  fd_.Reset(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd_.Valid()) {
    if (errno == ELOOP || errno == ENOTDIR) {
      throw DesktopError(Describe(path) + " is not a folder (or is a symbolic link)");
    }
    ThrowErrno("cannot open " + Describe(path), errno);
  }
  struct stat st {};
  if (::fstat(fd_.Get(), &st) != 0) ThrowErrno("cannot inspect " + Describe(path), errno);
  // Ownership and mode are judged on the opened descriptor, not the path, so no other entry can be
  // swapped in between.
  if (const auto reason = UntrustedReason(st.st_uid, st.st_mode, TTrustedOwners::User)) {
    throw DesktopError(Describe(path) + " " + *reason + "; refusing to use it");
  }
  // Group and other permission bits are removed only after the owner has passed the check.
  if ((st.st_mode & 077) != 0 && ::fchmod(fd_.Get(), 0700) != 0) {
    ThrowErrno("cannot close " + Describe(path) + " to other users", errno);
  }
}

std::string DesktopFolder::SocketPath(std::string_view name) const {
  std::string full = path_.string() + "/" + std::string(name);
  // Strictly less than, so the terminating NUL still fits in sun_path.
  if (full.size() < sizeof(sockaddr_un::sun_path)) return full;
  // Deep folders (test sandboxes) exceed the socket address size: reach the folder through our
  // open descriptor of it instead.
  return "/proc/self/fd/" + std::to_string(fd_.Get()) + "/" + std::string(name);
}

// A missing file answers nullopt; every other failure throws.
std::optional<std::string> DesktopFolder::Read(std::string_view name, std::size_t maxBytes) const {
  const std::string entry(name);
  UniqueFd file(::openat(fd_.Get(), entry.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!file.Valid()) {
    if (errno == ENOENT) return std::nullopt;
    ThrowErrno("cannot read " + (path_ / entry).string(), errno);
  }
  std::string text;
  char buffer[8192];
  for (;;) {
    const ssize_t n = ::read(file.Get(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowErrno("cannot read " + (path_ / entry).string(), errno);
    }
    if (n == 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
    // Checked after each chunk, so reading stops as soon as the limit is passed instead of reading
    // the whole file first.
    if (text.size() > maxBytes) {
      throw DesktopError((path_ / entry).string() + " is larger than " + std::to_string(maxBytes) +
                         " bytes");
    }
  }
  return text;
}

void DesktopFolder::WriteAtomically(std::string_view name, std::string_view content) const {
  // Shared by every folder and thread in the process; with the pid it gives distinct temp names
  // across processes.
  static std::atomic<std::uint64_t> sequence{0};
  const std::string entry(name);
  std::string temp;
  UniqueFd file;
  // O_EXCL never reuses an existing name; on EEXIST a new name is tried, and the write gives up
  // after about a hundred attempts.
  for (int attempt = 0; !file.Valid(); ++attempt) {
    temp = ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(sequence.fetch_add(1));
    file.Reset(::openat(fd_.Get(), temp.c_str(),
                        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!file.Valid() && (errno != EEXIST || attempt > 100)) {
      ThrowErrno("cannot write " + (path_ / entry).string(), errno);
    }
  }
  try {
    WriteAll(file.Get(), content, "cannot write " + (path_ / entry).string());
    // The descriptor is closed before the rename, so the file is complete when it takes the name.
    file.Reset();
    // Both names are in the same folder, so readers see either the old content or the new one,
    // never a partial file.
    if (::renameat(fd_.Get(), temp.c_str(), fd_.Get(), entry.c_str()) != 0) {
      ThrowErrno("cannot replace " + (path_ / entry).string(), errno);
    }
  } catch (...) {
    ::unlinkat(fd_.Get(), temp.c_str(), 0);
    throw;
  }
}

// Answers true when it removed the entry and false when none existed.
bool DesktopFolder::Remove(std::string_view name) const {
  const std::string entry(name);
  if (::unlinkat(fd_.Get(), entry.c_str(), 0) == 0) return true;
  if (errno == ENOENT) return false;
  ThrowErrno("cannot remove " + (path_ / entry).string(), errno);
}

std::vector<std::string> DesktopFolder::Names(std::string_view prefix) const {
  // closedir closes the descriptor given to fdopendir, so a fresh descriptor of "." is handed over
  // instead of fd_.
  UniqueFd copy(::openat(fd_.Get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!copy.Valid()) ThrowErrno("cannot list " + Describe(path_), errno);
  DIR* dir = ::fdopendir(copy.Get());
  if (dir == nullptr) ThrowErrno("cannot list " + Describe(path_), errno);
  copy.Release();  // the directory stream owns it now
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view entryName(entry->d_name);
    // Entries come in readdir order and include the lock, counter and temp files; an empty prefix
    // also matches "." and "..".
    if (entryName.substr(0, prefix.size()) == prefix) names.emplace_back(entryName);
  }
  ::closedir(dir);
  return names;
}

// O_CREAT makes the lock file on first use; the lock stays held until this object's descriptor is
// closed.
DesktopFolder::Lock::Lock(const DesktopFolder& folder)
    : fd_(::openat(folder.Fd(), kLockName, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600)) {
  if (!fd_.Valid()) ThrowErrno("cannot open the lock of " + Describe(folder.Path()), errno);
  // Blocks while another process holds the lock; an interrupted wait is retried.
  while (::flock(fd_.Get(), LOCK_EX) != 0) {
    if (errno != EINTR) ThrowErrno("cannot lock " + Describe(folder.Path()), errno);
  }
}

// With no counter file, it returns 0x10000 and writes "10001\n"; the next call reads it, returns
// 0x10001 and writes "10002\n", all under the lock.
std::uint64_t DesktopFolder::NextSerial() const {
  const Lock lock(*this);
  std::uint64_t next = kFirstSerial;
  if (const auto text = Read(kCounterName, 64)) {
    std::string_view digits(*text);
    // Only one trailing newline is dropped; any other character makes the parse below fail.
    if (!digits.empty() && digits.back() == '\n') digits.remove_suffix(1);
    const auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), next, 16);
    // The value must be valid hex filling the whole text and no smaller than kFirstSerial.
    if (error != std::errc() || end != digits.data() + digits.size() || next < kFirstSerial) {
      throw DesktopError((path_ / kCounterName).string() + " line 1: not a counter value");
    }
  }
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, next + 1, 16);
  WriteAtomically(kCounterName, std::string(buffer, result.ptr) + "\n");
  return next;
}

}  // namespace kavex::platform::windows::desktop
