// The shell's app-bar messages: where the taskbar is (SHAppBarMessage with ABM_GETTASKBARPOS),
// asked of the desktop's "Shell_TrayWnd" window.
#pragma once

#include <cstdint>

#include "platform/windows/desktop/WinTypes.h"

namespace kavex::platform::windows {

// A rectangle in screen pixels; right and bottom lie just outside it, as on Windows.
struct RECT {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;
  bool operator==(const RECT&) const = default;
};

// The screen edge an app bar is docked to.
inline constexpr UINT ABE_LEFT = 0;
inline constexpr UINT ABE_TOP = 1;
inline constexpr UINT ABE_RIGHT = 2;
inline constexpr UINT ABE_BOTTOM = 3;

inline constexpr DWORD ABM_GETTASKBARPOS = 0x00000005;

// The taskbar's window class.
inline constexpr char kTaskbarClassName[] = "Shell_TrayWnd";

struct APPBARDATA {
  DWORD cbSize = sizeof(APPBARDATA);
  HWND hWnd = 0;
  UINT uCallbackMessage = 0;
  UINT uEdge = 0;
  RECT rc;
  LPARAM lParam = 0;
};

// ABM_GETTASKBARPOS: asks the taskbar window for its edge and rectangle and answers 1 with them in
// pData, or 0 (pData unchanged) when there is no taskbar, it does not answer within a second, or
// pData is null or smaller than an APPBARDATA. Other messages answer 0.
UINT_PTR SHAppBarMessage(DWORD dwMessage, APPBARDATA* pData);

}  // namespace kavex::platform::windows
