// Window messages through Windows' own queues: registered numbers, sending with WM_COPYDATA
// marshalled by the system, posting, and the calling thread's pump.
#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <string>

#include "platform/windows/desktop/DesktopError.h"
#include "platform/windows/desktop/LastError.h"
#include "platform/windows/desktop/Messages.h"
#include "platform/windows/desktop/TextRules.h"
#include "platform/windows/desktop/win32/NativeDesktop.h"
#include "platform/windows/win32/WideText.h"

// After our headers: the system's macros must not rename our functions.
#include <windows.h>

#undef DispatchMessage
#undef GetMessage
#undef PeekMessage
#undef PostMessage
#undef PostThreadMessage
#undef RegisterWindowMessage
#undef SendMessage
#undef SendMessageTimeout

namespace kavex::platform::windows {

using desktop::HandleOf;
using desktop::NativeHandle;
using desktop::RethrowProcedureError;

namespace {

// Names longer than this many UTF-16 units are refused before reaching RegisterWindowMessageW.
constexpr std::size_t kMaxNameUnits = 255;  // Windows' longest atom name

::HWND Native(HWND hwnd) { return static_cast<::HWND>(NativeHandle(hwnd)); }

// A null record throws invalid_argument here instead of being passed on to the system.
MSG& Checked(MSG* message) {
  if (message == nullptr) throw std::invalid_argument("a message record is required");
  return *message;
}

// The system's handle is narrowed to the 32-bit form through HandleOf, and time is narrowed to the
// facility's DWORD.
MSG FromSystem(const ::MSG& system) {
  MSG message;
  message.hwnd = HandleOf(system.hwnd);
  message.message = system.message;
  message.wParam = system.wParam;
  message.lParam = system.lParam;
  message.time = static_cast<DWORD>(system.time);
  message.pt.x = system.pt.x;
  message.pt.y = system.pt.y;
  return message;
}

::MSG ToSystem(const MSG& message) {
  ::MSG system{};
  // NativeHandle sign-extends the 32-bit handle back to the system's pointer form, so a handle
  // from FromSystem maps back to the same window.
  system.hwnd = Native(message.hwnd);
  system.message = message.message;
  system.wParam = message.wParam;
  system.lParam = message.lParam;
  system.time = message.time;
  system.pt.x = message.pt.x;
  system.pt.y = message.pt.y;
  return system;
}

}  // namespace

// An empty name throws; otherwise RequireText limits it to 255 units, and a 0 from the system
// becomes a DesktopError carrying the Windows code.
UINT RegisterWindowMessage(std::string_view lpString) {
  if (lpString.empty()) throw std::invalid_argument("a registered message name cannot be empty");
  desktop::RequireText(lpString, "the registered message name", kMaxNameUnits);
  const UINT number = ::RegisterWindowMessageW(WideText(lpString).c_str());
  if (number == 0) {
    throw DesktopError("the message \"" + std::string(lpString) +
                       "\" cannot be registered (Windows error " + std::to_string(GetLastError()) +
                       ")");
  }
  return number;
}

LRESULT SendMessage(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  // Waits without limit; a failure is not reported and returns 0, because SendMessageTimeout
  // clears the result first.
  SendMessageTimeout(hWnd, Msg, wParam, lParam, SMTO_NORMAL, INFINITE, &result);
  return result;
}

bool SendMessageTimeout(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam, UINT fuFlags,
                        UINT uTimeout, LRESULT* lpdwResult) {
  // Cleared first so every failing path leaves 0 in the caller's result.
  if (lpdwResult) *lpdwResult = 0;
  ::COPYDATASTRUCT copyData{};
  // For WM_COPYDATA with a null lParam, the call passes through unchanged.
  if (Msg == WM_COPYDATA && lParam != 0) {
    // The system copies the bytes to the receiver; the record is translated to its own.
    const auto* record = reinterpret_cast<const windows::COPYDATASTRUCT*>(lParam);
    // A nonzero byte count with no data pointer fails before anything is sent.
    if (record->cbData > 0 && record->lpData == nullptr) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return false;
    }
    copyData.dwData = record->dwData;
    copyData.cbData = record->cbData;
    copyData.lpData = record->lpData;
    // The system's record lives on this frame until SendMessageTimeoutW returns, which covers the
    // whole call.
    lParam = reinterpret_cast<LPARAM>(&copyData);
  }
  DWORD_PTR answer = 0;
  // Cleared so that a code read after the call can only have been set by it.
  SetLastError(ERROR_SUCCESS);
  const bool answered =
      ::SendMessageTimeoutW(Native(hWnd), Msg, wParam, lParam, fuFlags, uTimeout, &answer) != 0;
  // Captured before anything else runs, since the rethrow below may leave this function.
  const DWORD error = GetLastError();
  // An exception a procedure on this thread threw during the send leaves from here, before the
  // result is reported.
  RethrowProcedureError();
  if (!answered) {
    // A limit that ran out may leave the code unset.
    SetLastError(error != ERROR_SUCCESS ? error : ERROR_TIMEOUT);
    return false;
  }
  if (lpdwResult) *lpdwResult = static_cast<LRESULT>(answer);
  SetLastError(ERROR_SUCCESS);
  return true;
}

bool PostMessage(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  return ::PostMessageW(Native(hWnd), Msg, wParam, lParam) != 0;
}

bool PostThreadMessage(DWORD idThread, UINT Msg, WPARAM wParam, LPARAM lParam) {
  return ::PostThreadMessageW(idThread, Msg, wParam, lParam) != 0;
}

void PostQuitMessage(int nExitCode) { ::PostQuitMessage(nExitCode); }

bool PeekMessage(MSG* lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg) {
  MSG& message = Checked(lpMsg);
  ::MSG system{};
  const bool got =
      ::PeekMessageW(&system, Native(hWnd), wMsgFilterMin, wMsgFilterMax, wRemoveMsg) != 0;
  // The caller's record is written only when a message was found; otherwise it keeps its old
  // contents.
  if (got) message = FromSystem(system);
  // Peeking can run procedures for messages sent to this thread, so their errors surface here.
  RethrowProcedureError();
  return got;
}

bool GetMessage(MSG* lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax) {
  MSG& message = Checked(lpMsg);
  ::MSG system{};
  const BOOL got = ::GetMessageW(&system, Native(hWnd), wMsgFilterMin, wMsgFilterMax);
  // The system returns -1 for failure, 0 for WM_QUIT and nonzero otherwise; only -1 throws, and
  // WM_QUIT makes this return false.
  if (got == -1) {
    // A loop would spin on a filter naming no window of this thread.
    throw DesktopError("GetMessage failed (Windows error " + std::to_string(GetLastError()) + ")");
  }
  message = FromSystem(system);
  RethrowProcedureError();
  return got != 0;
}

bool TranslateMessage(const MSG* lpMsg) {
  // The cast only lets Checked be reused; the caller's message is never written.
  const ::MSG system = ToSystem(Checked(const_cast<MSG*>(lpMsg)));
  return ::TranslateMessage(&system) != 0;
}

LRESULT DispatchMessage(const MSG* lpMsg) {
  const ::MSG system = ToSystem(Checked(const_cast<MSG*>(lpMsg)));
  const LRESULT result = ::DispatchMessageW(&system);
  RethrowProcedureError();
  return result;
}

void WaitMessage() { MsgWaitForInput(INFINITE); }

bool MsgWaitForInput(DWORD timeoutMs) {
  // The wait is recomputed from a fixed deadline on every pass, so spurious wakeups do not extend
  // the total time.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    DWORD wait = INFINITE;
    if (timeoutMs != INFINITE) {
      const auto left =
          std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      // The remaining time is rounded up and clamped: 0.4 ms left waits 1 ms, and an overdue
      // deadline waits 0.
      wait = static_cast<DWORD>(std::max<std::int64_t>(left.count(), 0));
    }
    const DWORD woken =
        ::MsgWaitForMultipleObjectsEx(0, nullptr, wait, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    // Looking answers the messages sent to us; only a message to take ends the wait.
    ::MSG system{};
    const bool waiting = ::PeekMessageW(&system, nullptr, 0, 0, PM_NOREMOVE) != 0;
    RethrowProcedureError();
    if (waiting) return true;
    // Any result other than wake or timeout, such as WAIT_FAILED, throws with the Windows code.
    if (woken != WAIT_OBJECT_0 && woken != WAIT_TIMEOUT) {
      throw DesktopError("waiting for messages failed (Windows error " +
                         std::to_string(GetLastError()) + ")");
    }
    // A wakeup that found only sent messages, answered by the peek, goes around the loop again.
    if (woken == WAIT_TIMEOUT) return false;
  }
}

}  // namespace kavex::platform::windows
