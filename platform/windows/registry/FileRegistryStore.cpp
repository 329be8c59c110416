// The hive files: reading on every access, locked atomic replacement on every write.
#include "platform/windows/registry/FileRegistryStore.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "platform/windows/registry/RegistryText.h"

namespace kavex::platform::windows {
namespace {

[[noreturn]] void FailOn(const std::string& what, const std::filesystem::path& path) {
  throw ERegistryException("Registry: cannot " + what + " " + path.string() + ": " +
                           std::strerror(errno));
}

// Closes a descriptor when it goes out of scope (and with it any flock it holds).
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int Get() const { return fd_; }
  int Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

// The whole file, or nothing when it does not exist.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path) {
  Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.Get() < 0) {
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
    if (got == 0) break;
    text.append(buffer, static_cast<size_t>(got));
  }
  return text;
}

void CreateFolder(const std::filesystem::path& folder) {
  std::filesystem::path partial;
  for (const std::filesystem::path& part : folder) {
    partial /= part;
    if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) FailOn("create folder", partial);
  }
}

void WriteAll(int fd, const std::string& text, const std::filesystem::path& path) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t wrote = ::write(fd, text.data() + done, text.size() - done);
    if (wrote < 0) {
      if (errno == EINTR) continue;
      FailOn("write", path);
    }
    done += static_cast<size_t>(wrote);
  }
}

// Temporary file, sync, rename, sync of the folder: the hive is the old text or the new, never
// half of one, even when the machine stops.
void ReplaceFile(const std::filesystem::path& path, const std::string& text) {
  std::string pattern = path.string() + ".XXXXXX";
  Descriptor temp(::mkostemp(pattern.data(), O_CLOEXEC));  // mkostemp creates it with mode 0600
  if (temp.Get() < 0) FailOn("create", pattern);
  const std::filesystem::path tempPath(pattern);
  try {
    WriteAll(temp.Get(), text, tempPath);
    if (::fsync(temp.Get()) != 0) FailOn("sync", tempPath);
    if (::close(temp.Release()) != 0) FailOn("close", tempPath);
    if (::rename(tempPath.c_str(), path.c_str()) != 0) FailOn("replace", path);
  } catch (...) {
    ::unlink(tempPath.c_str());
    throw;
  }
  Descriptor folder(::open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.Get() >= 0) ::fsync(folder.Get());
}

std::filesystem::path HomeFolder() {
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return home;
  struct passwd entry {};
  struct passwd* found = nullptr;
  char buffer[4096];
  if (::getpwuid_r(::getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr) {
    return found->pw_dir;
  }
  throw ERegistryException("Registry: no home folder for the registry files");
}

std::atomic<IRegistryStore*> gDefaultOverride{nullptr};

}  // namespace

FileRegistryStore::FileRegistryStore(std::filesystem::path folder) : folder_(std::move(folder)) {
  cache_[0].hive = RegistryKeyNode(std::string(RootName(RegistryRoot::CurrentUser)));
  cache_[1].hive = RegistryKeyNode(std::string(RootName(RegistryRoot::LocalMachine)));
}

std::filesystem::path FileRegistryStore::FolderFromEnvironment() {
  if (const char* dir = std::getenv("KAVEX_REGISTRY_DIR"); dir != nullptr && *dir != '\0') {
    return dir;
  }
  // A relative XDG_CONFIG_HOME is invalid and must be ignored.
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && *config == '/') {
    return std::filesystem::path(config) / "kavex" / "registry";
  }
  return HomeFolder() / ".config" / "kavex" / "registry";
}

std::filesystem::path FileRegistryStore::HiveFile(RegistryRoot root) const {
  return folder_ / (std::string(RootName(root)) + ".reg");
}

FileRegistryStore::Cached& FileRegistryStore::Refresh(RegistryRoot root) {
  Cached& cached = cache_[root == RegistryRoot::CurrentUser ? 0 : 1];
  const std::filesystem::path path = HiveFile(root);
  std::string text = ReadWholeFile(path).value_or(std::string());
  if (cached.loaded && text == cached.text) return cached;
  cached.hive = ParseRegistryText(text, root, path.string());
  cached.text = std::move(text);
  cached.loaded = true;
  return cached;
}

void FileRegistryStore::Read(RegistryRoot root,
                             const std::function<void(const RegistryKeyNode&)>& reader) {
  std::lock_guard lock(mutex_);
  reader(Refresh(root).hive);
}

void FileRegistryStore::Modify(RegistryRoot root,
                               const std::function<bool(RegistryKeyNode&)>& change) {
  std::lock_guard lock(mutex_);
  CreateFolder(folder_);
  const std::filesystem::path lockPath = HiveFile(root).string() + ".lock";
  Descriptor lockFile(::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
  if (lockFile.Get() < 0) FailOn("open", lockPath);
  while (::flock(lockFile.Get(), LOCK_EX) != 0) {
    if (errno != EINTR) FailOn("lock", lockPath);
  }
  Cached& cached = Refresh(root);
  RegistryKeyNode copy = cached.hive;
  if (!change(copy)) return;
  std::string text = FormatRegistryText(copy);
  ReplaceFile(HiveFile(root), text);
  cached.text = std::move(text);
  cached.hive = std::move(copy);
}

IRegistryStore& DefaultRegistryStore() {
  if (IRegistryStore* store = gDefaultOverride.load()) return *store;
  static FileRegistryStore files(FileRegistryStore::FolderFromEnvironment());
  return files;
}

void SetDefaultRegistryStore(IRegistryStore* store) { gDefaultOverride.store(store); }

}  // namespace kavex::platform::windows
