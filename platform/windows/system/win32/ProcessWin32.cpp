// Processes started with CreateProcessW and waited for on their handle.
#include <windows.h>

#include <algorithm>
#include <mutex>
#include <system_error>

#include "platform/windows/system/Process.h"
#include "platform/windows/system/SteppedProcess.h"
#include "platform/windows/system/WindowsArguments.h"
#include "platform/windows/win32/WideText.h"
#include "runtime/Utf8Path.h"

namespace kavex::platform::windows {
namespace {

// Handles of processes whose object was destroyed while they still ran; they stay open here until
// ReapAbandonedProcesses sees them end, and the mutex guards them because any thread may destroy a
// process.
std::mutex gAbandonedMutex;
std::vector<HANDLE> gAbandoned;

bool HasEnded(HANDLE process) { return ::WaitForSingleObject(process, 0) == WAIT_OBJECT_0; }

class Win32Process final : public SteppedProcess {
 public:
  Win32Process(HANDLE process, DWORD id) : FProcess(process), FId(id) {}
  ~Win32Process() override {
    if (HasExited()) {
      ::CloseHandle(FProcess);
    } else {
      std::lock_guard lock(gAbandonedMutex);
      gAbandoned.push_back(FProcess);
    }
  }
  Win32Process(const Win32Process&) = delete;
  Win32Process& operator=(const Win32Process&) = delete;

  int ProcessId() const override { return static_cast<int>(FId); }

  bool HasExited() override {
    // Once an exit code is stored the query is skipped; FExited is set even when
    // GetExitCodeProcess fails, and ExitCode then stays empty.
    if (!FExitCode && HasEnded(FProcess)) {
      DWORD code = 0;
      if (::GetExitCodeProcess(FProcess, &code)) FExitCode = static_cast<int>(code);
      FExited = true;
    }
    return FExited;
  }

  std::optional<int> ExitCode() const override { return FExitCode; }

 private:
  void WaitUpTo(std::chrono::milliseconds interval) override {
    ::WaitForSingleObject(FProcess, static_cast<DWORD>(interval.count()));
  }

  HANDLE FProcess;
  DWORD FId;
  bool FExited = false;
  std::optional<int> FExitCode;
};

}  // namespace

// Closes the handles of abandoned processes that have ended and returns how many still run; three
// kept with one ended gives 2.
int ReapAbandonedProcesses() {
  std::lock_guard lock(gAbandonedMutex);
  std::erase_if(gAbandoned, [](HANDLE process) {
    if (!HasEnded(process)) return false;
    ::CloseHandle(process);
    return true;
  });
  return static_cast<int>(gAbandoned.size());
}

std::unique_ptr<IProcess> SpawnProcessStarter::Start(const ProcessStartInfo& info) {
  // Each start first closes what has ended, so the list does not grow with every abandoned child.
  ReapAbandonedProcesses();
  if (info.Program.empty()) throw ProcessStartError("Cannot start a program without a name");
  // The program is made absolute against the caller's current folder, not the working folder given
  // for the child.
  const std::filesystem::path program = std::filesystem::absolute(info.Program);

  // The program's own path is the first argument, as Windows programs expect to find in their
  // command line.
  std::vector<std::string> arguments{Utf8FromPath(program)};
  arguments.insert(arguments.end(), info.Arguments.begin(), info.Arguments.end());
  // Kept in a writable wstring because CreateProcessW may change the command line buffer.
  std::wstring commandLine = WideText(JoinWindowsArguments(arguments));
  const std::wstring programW = WidePath(program);
  const std::wstring folderW = WidePath(info.WorkingFolder);

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  // No handle of the caller is inherited; the child shares the caller's console.
  if (!::CreateProcessW(programW.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        info.WorkingFolder.empty() ? nullptr : folderW.c_str(), &startup,
                        &process)) {
    const DWORD error = ::GetLastError();
    std::string text = "Cannot start " + Utf8FromPath(program);
    if (!info.WorkingFolder.empty()) text += " in " + Utf8FromPath(info.WorkingFolder);
    throw ProcessStartError(text + ": " + std::system_category().message(static_cast<int>(error)));
  }
  ::CloseHandle(process.hThread);
  return std::make_unique<Win32Process>(process.hProcess, process.dwProcessId);
}

}  // namespace kavex::platform::windows
