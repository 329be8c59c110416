// The hive files: reading on every access, locked atomic replacement on every write.
#include "platform/windows/registry/FileRegistryStore.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "platform/windows/files/FileText.h"
#include "platform/windows/files/TrustedPath.h"
#include "platform/windows/files/UniqueFd.h"
#include "platform/windows/registry/RegistryText.h"

namespace kavex::platform::windows {
namespace {

// Reads errno, so it must be called right after the failing system call, before anything else can
// change errno.
[[noreturn]] void FailOn(const std::string& what, const std::filesystem::path& path) {
  throw ERegistryException("Registry: cannot " + what + " " + path.string() + ": " +
                           std::strerror(errno));
}

// Creates each prefix of the path in turn with mode 0700 and ignores EEXIST, so folders that
// already exist, "/" included, are passed over and keep their modes.
void CreateFolder(const std::filesystem::path& folder) {
  std::filesystem::path partial;
  for (const std::filesystem::path& part : folder) {
    partial /= part;
    if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) FailOn("create folder", partial);
  }
}

// The hive files hold secrets: always mode 0600, whatever the file had before.
void ReplaceHive(const std::filesystem::path& path, const std::string& text) {
  try {
    ReplaceFileText(path, text, ReplaceMode{0600, false});
  } catch (const EFileTextError& error) {
    throw ERegistryException(std::string("Registry: ") + error.what());
  }
}

std::string ReadHive(const std::filesystem::path& path) {
  try {
    return ReadFileText(path).value_or(std::string());
  } catch (const EFileTextError& error) {
    throw ERegistryException(std::string("Registry: ") + error.what());
  }
}

// HOME wins when set and non-empty; otherwise the password entry of the real user is used, and
// when that lookup fails too the call throws.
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

// The hives hold settings and secrets: a folder someone else can change is not used at all.
void CheckFolder(const std::filesystem::path& folder) {
  // The error_code overload keeps exists from throwing; a missing folder is not checked here, and
  // Modify creates it before checking again.
  std::error_code missing;
  if (!std::filesystem::exists(folder, missing)) return;  // read as empty, created as ours
  try {
    CheckTrustedPath(folder, TTrustedOwners::UserOrRoot);
  } catch (const EUntrustedPathError& error) {
    throw ERegistryException(std::string("Registry: the registry folder ") + error.what());
  }
}

}  // namespace

// Slot 0 is CurrentUser and slot 1 LocalMachine, matching Refresh; loaded stays false, so the
// first Refresh parses the file even when it is empty.
FileRegistryStore::FileRegistryStore(std::filesystem::path folder) : folder_(std::move(folder)) {
  cache_[0].hive = RegistryKeyNode(std::string(RootName(RegistryRoot::CurrentUser)));
  cache_[1].hive = RegistryKeyNode(std::string(RootName(RegistryRoot::LocalMachine)));
}

std::filesystem::path FileRegistryStore::FolderFromEnvironment() {
  // The override folder is used as given; XDG_CONFIG_HOME counts only when it starts with "/".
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
  // Any root other than CurrentUser uses slot 1.
  Cached& cached = cache_[root == RegistryRoot::CurrentUser ? 0 : 1];
  const std::filesystem::path path = HiveFile(root);
  CheckFolder(folder_);
  std::string text = ReadHive(path);
  // The file is read on every call but parsed again only when its text differs from the last text
  // seen, so an unchanged hive costs one read and one comparison.
  if (cached.loaded && text == cached.text) return cached;
  // If parsing throws, nothing below runs, so the cache keeps its last good hive and text.
  cached.hive = ParseRegistryText(text, root, path.string());
  cached.text = std::move(text);
  cached.loaded = true;
  return cached;
}

void FileRegistryStore::Read(RegistryRoot root,
                             const std::function<void(const RegistryKeyNode&)>& reader) {
  // The reader runs while mutex_ is held, so it must not call Read or Modify on this store; it
  // would block on the same non-recursive mutex.
  std::lock_guard lock(mutex_);
  reader(Refresh(root).hive);
}

void FileRegistryStore::Modify(RegistryRoot root,
                               const std::function<bool(RegistryKeyNode&)>& change) {
  std::lock_guard lock(mutex_);
  // The folder is created before the check so that a fresh folder is checked as well.
  CreateFolder(folder_);
  CheckFolder(folder_);
  const std::filesystem::path lockPath = HiveFile(root).string() + ".lock";
  UniqueFd lockFile(::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
  if (lockFile.Get() < 0) FailOn("open", lockPath);
  // flock is retried when a signal interrupts it; the exclusive lock orders writers in other
  // processes, and mutex_ orders threads in this one.
  while (::flock(lockFile.Get(), LOCK_EX) != 0) {
    if (errno != EINTR) FailOn("lock", lockPath);
  }
  // Reading again after the lock is taken picks up a change another process saved in the meantime.
  Cached& cached = Refresh(root);
  // The change works on a copy, so a false return, an exception or a failed write leaves the cache
  // matching the file on disk.
  RegistryKeyNode copy = cached.hive;
  if (!change(copy)) return;
  std::string text = FormatRegistryText(copy);
  ReplaceHive(HiveFile(root), text);
  // Keeping the written text lets the next Refresh skip parsing this store's own write.
  cached.text = std::move(text);
  cached.hive = std::move(copy);
}

IRegistryStore& DefaultRegistryStore() {
  // The override is checked on every call; the file store is built once, from the environment as
  // it was at that first call.
  if (IRegistryStore* store = DefaultRegistryStoreOverride()) return *store;
  static FileRegistryStore files(FileRegistryStore::FolderFromEnvironment());
  return files;
}

}  // namespace kavex::platform::windows
