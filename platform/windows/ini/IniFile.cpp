// INI files on disk: read on every call, replaced atomically on every change.
#include "platform/windows/ini/IniFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>

namespace kavex::platform::windows {
namespace {

std::mutex gWriteMutex;  // one writer at a time in this process

[[noreturn]] void FailOn(const std::string& what, const std::filesystem::path& path) {
  throw EIniFileError("INI file: cannot " + what + " " + path.string() + ": " +
                      std::strerror(errno));
}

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

// A name beside the target that no other writer uses at the same time.
std::filesystem::path TemporaryName(const std::filesystem::path& path) {
  static std::atomic<unsigned> counter{0};
  return path.string() + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
}

}  // namespace

TIniFile::TIniFile(std::filesystem::path fileName) : fileName_(std::move(fileName)) {}

IniDocument TIniFile::Load() const {
  Descriptor file(::open(fileName_.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.Get() < 0) {
    if (errno == ENOENT) return IniDocument();
    FailOn("open", fileName_);
  }
  std::string text;
  char buffer[16384];
  while (true) {
    const ssize_t got = ::read(file.Get(), buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      FailOn("read", fileName_);
    }
    if (got == 0) break;
    text.append(buffer, static_cast<size_t>(got));
  }
  return IniDocument::Parse(text);
}

void TIniFile::Save(const IniDocument& document) const {
  const std::string text = document.Text();
  struct stat existing {};
  const bool exists = ::stat(fileName_.c_str(), &existing) == 0;
  const std::filesystem::path temp = TemporaryName(fileName_);
  Descriptor file(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
  if (file.Get() < 0) FailOn("create", temp);
  try {
    if (exists && ::fchmod(file.Get(), existing.st_mode & 07777) != 0) FailOn("set mode of", temp);
    size_t done = 0;
    while (done < text.size()) {
      const ssize_t wrote = ::write(file.Get(), text.data() + done, text.size() - done);
      if (wrote < 0) {
        if (errno == EINTR) continue;
        FailOn("write", temp);
      }
      done += static_cast<size_t>(wrote);
    }
    if (::fsync(file.Get()) != 0) FailOn("sync", temp);
    if (::close(file.Release()) != 0) FailOn("close", temp);
    if (::rename(temp.c_str(), fileName_.c_str()) != 0) FailOn("replace", fileName_);
  } catch (...) {
    ::unlink(temp.c_str());
    throw;
  }
}

std::string TIniFile::ReadString(std::string_view section, std::string_view key,
                                 std::string_view defaultValue) const {
  return Load().Read(section, key).value_or(std::string(defaultValue));
}

void TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  std::lock_guard lock(gWriteMutex);
  IniDocument document = Load();
  document.Write(section, key, value);
  Save(document);
}

std::vector<std::string> TIniFile::ReadSections() const { return Load().SectionNames(); }

std::vector<std::string> TIniFile::ReadSection(std::string_view section) const {
  return Load().KeyNames(section);
}

bool TIniFile::SectionExists(std::string_view section) const {
  return Load().SectionExists(section);
}

bool TIniFile::ValueExists(std::string_view section, std::string_view key) const {
  return Load().Read(section, key).has_value();
}

void TIniFile::DeleteKey(std::string_view section, std::string_view key) {
  std::lock_guard lock(gWriteMutex);
  IniDocument document = Load();
  if (document.DeleteKey(section, key)) Save(document);
}

void TIniFile::EraseSection(std::string_view section) {
  std::lock_guard lock(gWriteMutex);
  IniDocument document = Load();
  if (document.EraseSection(section)) Save(document);
}

}  // namespace kavex::platform::windows
