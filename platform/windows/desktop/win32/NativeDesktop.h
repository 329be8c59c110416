// What the Win32 files of the desktop facility share: our 32-bit window handles as Windows' own,
// errors thrown by window procedures carried across the system's frames, and the timer procedures
// of a window. Windows build only; keeps <windows.h> out.
#pragma once

#include "platform/windows/desktop/WinTypes.h"

namespace kavex::platform::windows::desktop {

// Windows keeps window handles to 32 significant bits, sign-extended, so a handle crosses
// processes as a 32-bit number.
inline void* NativeHandle(HWND hwnd) {
  return reinterpret_cast<void*>(static_cast<std::intptr_t>(static_cast<std::int32_t>(hwnd)));
}
inline HWND HandleOf(const void* native) {
  return static_cast<HWND>(reinterpret_cast<std::uintptr_t>(native));
}

// An error thrown by a window or timer procedure cannot unwind through the system's frames: the
// procedure answers 0 and the error goes on from the message function that called the system.
void KeepProcedureError();
void RethrowProcedureError();

// The window's timer procedures go with the window.
void ForgetWindowTimers(HWND hwnd);

}  // namespace kavex::platform::windows::desktop
