// Killing the peer with TerminateProcess; stopping and continuing it thread by thread, as Windows
// has no signal to stop a process.
#include <windows.h>
// After <windows.h>.
#include <tlhelp32.h>

#include <stdexcept>

#include "tests/support/PeerControl.h"

namespace kavex::test {
namespace {

template <typename Action>
void ForEachThread(int processId, Action action) {
  const HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snapshot == INVALID_HANDLE_VALUE) throw std::runtime_error("no thread snapshot");
  THREADENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = ::Thread32First(snapshot, &entry); more;
       more = ::Thread32Next(snapshot, &entry)) {
    if (entry.th32OwnerProcessID != static_cast<DWORD>(processId)) continue;
    if (const HANDLE thread = ::OpenThread(THREAD_SUSPEND_RESUME, FALSE, entry.th32ThreadID)) {
      action(thread);
      ::CloseHandle(thread);
    }
  }
  ::CloseHandle(snapshot);
}

}  // namespace

void KillProcess(int processId) {
  if (const HANDLE process =
          ::OpenProcess(PROCESS_TERMINATE, FALSE, static_cast<DWORD>(processId))) {
    ::TerminateProcess(process, 1);
    ::CloseHandle(process);
  }
}

void SuspendProcess(int processId) {
  ForEachThread(processId, [](HANDLE thread) { ::SuspendThread(thread); });
}

void ResumeProcess(int processId) {
  ForEachThread(processId, [](HANDLE thread) { ::ResumeThread(thread); });
}

}  // namespace kavex::test
