// The program from GetModuleFileNameW, the stack from RtlCaptureStackBackTrace as module offsets
// (the build's debug information is no PDB the system could read), the lock on a file beside the
// report (a folder cannot be locked).
#include <cstdio>
#include <system_error>
#include <vector>

#include "platform/ui/CrashSystem.h"
#include "platform/windows/win32/WideText.h"

// After our headers: the system's macros must not rename our functions.
#include <windows.h>

namespace kavex::platform::ui::crash {
namespace {

std::filesystem::path ModulePath(HMODULE module) {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD length =
        ::GetModuleFileNameW(module, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return {};
    if (length < buffer.size()) return std::filesystem::path(std::wstring(buffer.data(), length));
    buffer.resize(buffer.size() * 2);
  }
}

std::string FileNameOf(const std::filesystem::path& path) {
  return path.empty() ? "?" : windows::Utf8Text(path.filename().wstring());
}

}  // namespace

std::string ProgramName() { return FileNameOf(ModulePath(nullptr)); }

long ProcessId() { return static_cast<long>(::GetCurrentProcessId()); }

std::string StackTrace(int maxFrames, std::size_t maxFrameBytes) {
  void* frames[62];  // the most RtlCaptureStackBackTrace takes on older systems
  const USHORT count = ::RtlCaptureStackBackTrace(
      0, static_cast<DWORD>(maxFrames < 62 ? maxFrames : 62), frames, nullptr);
  std::string out;
  for (USHORT i = 0; i < count; ++i) {
    std::string line = "  #" + std::to_string(i) + " ";
    HMODULE module = nullptr;
    const auto address = reinterpret_cast<std::uintptr_t>(frames[i]);
    char offset[32];
    if (::GetModuleHandleExW(
            GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
            static_cast<LPCWSTR>(frames[i]), &module)) {
      std::snprintf(offset, sizeof offset, "%#zx",
                    static_cast<std::size_t>(address - reinterpret_cast<std::uintptr_t>(module)));
      // The module offset lets addr2line find the place.
      line += "?? (" + FileNameOf(ModulePath(module)) + " + " + offset + ")";
    } else {
      std::snprintf(offset, sizeof offset, "%#zx", static_cast<std::size_t>(address));
      line += std::string("?? (") + offset + ")";
    }
    out += Cut(std::move(line), maxFrameBytes) + "\n";
  }
  return out;
}

ReportLock::ReportLock(const std::filesystem::path& reportFile) {
  std::filesystem::path lockFile = reportFile;
  lockFile += ".lock";
  const HANDLE file =
      ::CreateFileW(windows::WidePath(lockFile).c_str(), GENERIC_READ | GENERIC_WRITE,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                    FILE_ATTRIBUTE_NORMAL, nullptr);
  OVERLAPPED whole{};
  if (file == INVALID_HANDLE_VALUE ||
      !::LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole)) {
    const DWORD error = ::GetLastError();
    if (file != INVALID_HANDLE_VALUE) ::CloseHandle(file);
    throw std::system_error(static_cast<int>(error), std::system_category(),
                            "locking " + windows::Utf8Text(lockFile.wstring()));
  }
  handle_ = reinterpret_cast<std::intptr_t>(file);
}

ReportLock::~ReportLock() {
  // Closing the handle lets the lock go.
  ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

}  // namespace kavex::platform::ui::crash
