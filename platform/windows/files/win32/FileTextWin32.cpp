// Whole-file reads and atomic whole-file replacement with the Win32 file functions.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <optional>
#include <random>
#include <system_error>

#include "platform/windows/files/FileText.h"
#include "platform/windows/files/win32/PrivateSecurity.h"
#include "platform/windows/win32/WideText.h"
#include "runtime/Utf8Path.h"

namespace kavex::platform::windows {
namespace {

// The default argument is evaluated at the call, before the message is built. Callers that make
// other calls first pass the error explicitly.
[[noreturn]] void FailOn(const std::string& what, const std::filesystem::path& path,
                         DWORD error = ::GetLastError()) {
  throw EFileTextError("cannot " + what + " " + Utf8FromPath(path) + ": " +
                       std::system_category().message(static_cast<int>(error)));
}

// Owns one Win32 file handle; INVALID_HANDLE_VALUE, which CreateFileW returns on failure, means
// none.
class UniqueHandle {
 public:
  explicit UniqueHandle(HANDLE handle) : FHandle(handle) {}
  ~UniqueHandle() { Close(); }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  HANDLE Get() const { return FHandle; }
  bool Valid() const { return FHandle != INVALID_HANDLE_VALUE; }
  // Can be called more than once: with no handle it reports success. Resetting the handle keeps
  // the destructor from closing it again. Only an explicit call sees the result.
  bool Close() {
    const bool closed = !Valid() || ::CloseHandle(FHandle);
    FHandle = INVALID_HANDLE_VALUE;
    return closed;
  }

 private:
  HANDLE FHandle;
};

// A name beside the target that no other writer uses at the same time.
std::filesystem::path TemporaryName(const std::filesystem::path& path) {
  static std::atomic<unsigned> counter{0};
  static const unsigned salt = std::random_device{}();
  // The ASCII suffix is appended to the UTF-8 text and converted back, e.g. C:\d\reg.hive becomes
  // C:\d\reg.hive.tmp1234-S-1.
  return PathFromUtf8(Utf8FromPath(path) + ".tmp" + std::to_string(::GetCurrentProcessId()) + "-" +
                      std::to_string(salt) + "-" + std::to_string(++counter));
}

void WriteAll(HANDLE file, const std::string& text, const std::filesystem::path& path) {
  std::size_t done = 0;
  while (done < text.size()) {
    // WriteFile counts in DWORD, so each call takes at most 1 GiB (1 << 30 bytes); 3 GiB of text
    // takes three calls. A short write resumes at done.
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(text.size() - done, 1u << 30));
    DWORD wrote = 0;
    if (!::WriteFile(file, text.data() + done, chunk, &wrote, nullptr)) FailOn("write", path);
    done += wrote;
  }
}

}  // namespace

std::optional<std::string> ReadFileText(const std::filesystem::path& path) {
  // The share flags let others read, write, rename or delete the file while it is read, so a
  // reader never blocks ReplaceFileText.
  UniqueHandle file(::CreateFileW(WidePath(path).c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.Valid()) {
    const DWORD error = ::GetLastError();
    // A missing file and a missing folder both mean nothing is there.
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return std::nullopt;
    FailOn("open", path, error);
  }
  std::string text;
  char buffer[16384];
  while (true) {
    DWORD got = 0;
    if (!::ReadFile(file.Get(), buffer, sizeof buffer, &got, nullptr)) FailOn("read", path);
    // A successful read of zero bytes marks the end of the file.
    if (got == 0) break;
    text.append(buffer, got);
  }
  return text;
}

// Windows has no file modes: a file that keeps its existing one keeps the old file's access list
// (ReplaceFileW); a new mode without rights for the group and others is the private access list;
// any other new mode is the folder's inherited list.
void ReplaceFileText(const std::filesystem::path& path, const std::string& text, ReplaceMode mode) {
  const std::wstring target = WidePath(path);
  // Any failure to read the attributes counts as no target.
  const bool exists = ::GetFileAttributesW(target.c_str()) != INVALID_FILE_ATTRIBUTES;
  // Private when newFileMode grants nothing to the group and others and no old list is kept. For
  // example, 0600 on a new file gets the private list, while 0644 gets the folder's inherited list
  // (null attributes).
  const bool privateMode = (mode.newFileMode & 077) == 0 && (!exists || !mode.keepExistingMode);
  std::optional<PrivateSecurity> security;
  // The attributes point into security, which lives until the end of the function, after
  // CreateFileW.
  if (privateMode) security.emplace();

  const std::filesystem::path temp = TemporaryName(path);
  const std::wstring tempName = WidePath(temp);
  UniqueHandle file(
      ::CreateFileW(tempName.c_str(), GENERIC_WRITE, 0,
                    security ? static_cast<SECURITY_ATTRIBUTES*>(security->Attributes()) : nullptr,
                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.Valid()) FailOn("create", temp);
  try {
    WriteAll(file.Get(), text, temp);
    // The Win32 counterpart of fsync: the text reaches the disk before the name changes.
    if (!::FlushFileBuffers(file.Get())) FailOn("sync", temp);
    // The handle is closed before the name is replaced. A failing close is reported.
    if (!file.Close()) FailOn("close", temp);
    // ReplaceFileW keeps the old file's access list and attributes. MoveFileExW overwrites any
    // target, and with write-through it returns only after the move is flushed.
    const bool replaced = exists && mode.keepExistingMode
                              ? ::ReplaceFileW(target.c_str(), tempName.c_str(), nullptr,
                                               REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)
                              : ::MoveFileExW(tempName.c_str(), target.c_str(),
                                              MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (!replaced) FailOn("replace", path);
  } catch (...) {
    // Closes first; the handle was opened with no sharing.
    file.Close();
    ::DeleteFileW(tempName.c_str());
    throw;
  }
}

}  // namespace kavex::platform::windows
