// Win32 names for the handles, message records and constants of desktop windows and messages.
#pragma once

#include <cstdint>

namespace kavex::platform::windows {

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = std::uint32_t;
using ATOM = std::uint16_t;
using UINT_PTR = std::uintptr_t;
using ULONG_PTR = std::uintptr_t;
using LONG_PTR = std::intptr_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

// A window handle: 32 significant bits, unique on the desktop, 0 = no window.
using HWND = std::uint32_t;

struct POINT {
  std::int32_t x = 0;
  std::int32_t y = 0;
};

struct MSG {
  HWND hwnd = 0;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  DWORD time = 0;
  POINT pt;
};

// WM_COPYDATA's record; lParam points to one. The receiver gets its own copy of the bytes.
struct COPYDATASTRUCT {
  ULONG_PTR dwData = 0;
  DWORD cbData = 0;
  void* lpData = nullptr;
};

// WM_CREATE's lParam points to one.
struct CREATESTRUCT {
  void* lpCreateParams = nullptr;
  const char* lpszName = nullptr;
  const char* lpszClass = nullptr;
  DWORD style = 0;
  DWORD dwExStyle = 0;
};

inline constexpr UINT WM_NULL = 0x0000;
inline constexpr UINT WM_CREATE = 0x0001;
inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_CLOSE = 0x0010;
inline constexpr UINT WM_QUERYENDSESSION = 0x0011;
inline constexpr UINT WM_QUIT = 0x0012;
inline constexpr UINT WM_ENDSESSION = 0x0016;
inline constexpr UINT WM_COPYDATA = 0x004A;
inline constexpr UINT WM_TIMER = 0x0113;
inline constexpr UINT WM_USER = 0x0400;
inline constexpr UINT WM_APP = 0x8000;

// Registered window messages (RegisterWindowMessage) take numbers in this range.
inline constexpr UINT kFirstRegisteredMessage = 0xC000;
inline constexpr UINT kLastRegisteredMessage = 0xFFFF;

// PeekMessage flags.
inline constexpr UINT PM_NOREMOVE = 0x0000;
inline constexpr UINT PM_REMOVE = 0x0001;
inline constexpr UINT PM_NOYIELD = 0x0002;

// SendMessageTimeout flags.
inline constexpr UINT SMTO_NORMAL = 0x0000;
inline constexpr UINT SMTO_BLOCK = 0x0001;  // do not answer messages sent to us while waiting
// Accepted; a hung window is waited for up to the limit all the same.
inline constexpr UINT SMTO_ABORTIFHUNG = 0x0002;

inline constexpr DWORD INFINITE = 0xFFFFFFFF;

// PeekMessage / GetMessage filter for messages posted to the thread itself (hwnd 0).
inline constexpr HWND HWND_THREAD_ONLY = 0xFFFFFFFF;

// Get/SetWindowLongPtr index of the application's own value.
inline constexpr int GWLP_USERDATA = -21;

// SetTimer's bounds for the interval, in milliseconds.
inline constexpr UINT USER_TIMER_MINIMUM = 0x0000000A;
inline constexpr UINT USER_TIMER_MAXIMUM = 0x7FFFFFFF;

// GetLastError codes used by this facility.
inline constexpr DWORD ERROR_SUCCESS = 0;
inline constexpr DWORD ERROR_ACCESS_DENIED = 5;
inline constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
inline constexpr DWORD ERROR_INVALID_PARAMETER = 87;
inline constexpr DWORD ERROR_MESSAGE_SYNC_ONLY = 1159;
inline constexpr DWORD ERROR_INVALID_WINDOW_HANDLE = 1400;
inline constexpr DWORD ERROR_INVALID_THREAD_ID = 1444;
inline constexpr DWORD ERROR_TIMEOUT = 1460;
inline constexpr DWORD ERROR_CLASS_HAS_WINDOWS = 1412;
inline constexpr DWORD ERROR_CLASS_ALREADY_EXISTS = 1410;
inline constexpr DWORD ERROR_CLASS_DOES_NOT_EXIST = 1411;
inline constexpr DWORD ERROR_NOT_ENOUGH_QUOTA = 1816;

}  // namespace kavex::platform::windows
