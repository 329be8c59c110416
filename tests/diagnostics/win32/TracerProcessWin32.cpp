// The tracer process on CreateProcessW with its standard output redirected, stopped by closing its
// window (Wine cannot send a console's Ctrl+Break to another process).
#include <windows.h>

#include <string>

#include "platform/windows/win32/WideText.h"
#include "tests/diagnostics/TracerProcess.h"
#include "tests/support/PeerControl.h"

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
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  const HANDLE output =
      ::CreateFileW(platform::windows::WidePath(stdoutFile).c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                    &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (output == INVALID_HANDLE_VALUE) return;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = output;
  startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
  const std::wstring program = platform::windows::WideText(KAVEX_TRACER);
  std::wstring commandLine =
      Quoted(program) + L" --out " + Quoted(platform::windows::WidePath(outFile));
  PROCESS_INFORMATION started{};
  if (::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                       nullptr, &startup, &started)) {
    ::CloseHandle(started.hThread);
    handle_ = started.hProcess;
    processId_ = static_cast<int>(started.dwProcessId);
  }
  ::CloseHandle(output);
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
