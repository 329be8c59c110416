// The tracer process on CreateProcessW with its standard output redirected, stopped by closing its
// window (Wine cannot send a console's Ctrl+Break to another process).
#include <string>

#include "platform/windows/win32/WideText.h"
#include "runtime/Utf8Path.h"
#include "tests/diagnostics/TracerProcess.h"
#include "tests/support/PeerControl.h"
#include "tests/support/ProcessWithOutput.h"

// After our headers: the system's macros must not rename our functions.
#include <windows.h>

namespace kavex::testing {
namespace {

std::wstring Quoted(const std::wstring& argument) { return L"\"" + argument + L"\""; }

BOOL CALLBACK CloseWindowsOf(HWND hwnd, LPARAM processId) {
  DWORD owner = 0;
  ::GetWindowThreadProcessId(hwnd, &owner);
  if (owner == static_cast<DWORD>(processId)) ::PostMessageW(hwnd, WM_CLOSE, 0, 0);
  return TRUE;
}

}  // namespace

TracerProcess::TracerProcess(const std::filesystem::path& stdoutFile,
                             const std::filesystem::path& outFile) {
  const test::StartedProcess started =
      test::StartWithOutput(PathFromUtf8(KAVEX_TRACER),
                            L"--out " + Quoted(platform::windows::WidePath(outFile)), stdoutFile);
  handle_ = started.Handle;
  processId_ = started.ProcessId;
}

TracerProcess::~TracerProcess() {
  if (handle_ == nullptr) return;
  if (::WaitForSingleObject(handle_, 0) != WAIT_OBJECT_0) {
    test::KillProcess(processId_);
    ::WaitForSingleObject(handle_, INFINITE);
  }
  ::CloseHandle(handle_);
}

void TracerProcess::Suspend() { test::SuspendProcess(processId_); }
void TracerProcess::Resume() { test::ResumeProcess(processId_); }

bool TracerProcess::Terminate() {
  ::EnumWindows(CloseWindowsOf, static_cast<LPARAM>(processId_));
  DWORD code = 1;
  const bool ended = ::WaitForSingleObject(handle_, 30000) == WAIT_OBJECT_0 &&
                     ::GetExitCodeProcess(handle_, &code);
  return ended && code == 0;
}

}  // namespace kavex::testing
