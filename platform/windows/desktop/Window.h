// Top-level windows on the desktop: window classes, creation and destruction, titles, and finding a
// window of any process by its title.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/windows/desktop/WinTypes.h"

namespace kavex::platform::windows {

// A window procedure: the window's answer to a message.
using WNDPROC = std::function<LRESULT(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)>;

struct WNDCLASS {
  std::string lpszClassName;  // at most 256 characters; compared without case
  WNDPROC lpfnWndProc;
};

// Registers a window class of the calling process. Returns the class atom, or 0 with GetLastError
// ERROR_CLASS_ALREADY_EXISTS when the name is taken. Throws std::invalid_argument for an empty or
// unusable name or a missing procedure.
ATOM RegisterClass(const WNDCLASS& windowClass);
// False with GetLastError set when the class does not exist or still has windows.
bool UnregisterClass(std::string_view className);

// Creates a top-level window owned by the calling thread and announces it on the desktop, then
// sends it WM_CREATE (lParam: a CREATESTRUCT holding lpParam). Throws DesktopError when the class
// is not registered, the window procedure answers WM_CREATE with -1, or the desktop folder cannot
// be used; std::invalid_argument for a title that is not UTF-8 text or has more than 32767
// characters.
HWND CreateWindowEx(DWORD dwExStyle, std::string_view lpClassName, std::string_view lpWindowName,
                    DWORD dwStyle, void* lpParam = nullptr);
// Sends WM_DESTROY and removes the window. Only the owner thread may destroy a window; false with
// GetLastError set otherwise or when there is no such window.
bool DestroyWindow(HWND hWnd);

// True while the window exists: a window whose process ended is no window.
bool IsWindow(HWND hWnd);

// The first window (the most recently created) whose title is lpWindowName and whose class is
// lpClassName, both compared without case; a null or empty class means any class, a null title any
// title. 0 when there is none.
HWND FindWindow(const char* lpClassName, const char* lpWindowName);

// Changes the title of a window of the calling process. False with GetLastError set for a window
// of another process or none; std::invalid_argument as for CreateWindowEx.
bool SetWindowText(HWND hWnd, std::string_view text);
// The title; empty (with GetLastError set) when there is no such window.
std::string GetWindowText(HWND hWnd);
// The title's length in UTF-16 code units, as Windows counts it.
int GetWindowTextLength(HWND hWnd);
std::string GetClassName(HWND hWnd);

// The thread that owns the window (0 when there is none); processId receives its process.
DWORD GetWindowThreadProcessId(HWND hWnd, DWORD* processId = nullptr);
DWORD GetCurrentThreadId();
DWORD GetCurrentProcessId();

// The window's own value (GWLP_USERDATA) of a window of the calling process.
LONG_PTR GetWindowLongPtr(HWND hWnd, int index);
LONG_PTR SetWindowLongPtr(HWND hWnd, int index, LONG_PTR value);

// What a window procedure answers for messages it does not handle: WM_QUERYENDSESSION 1, WM_CLOSE
// destroys the window; anything else 0.
LRESULT DefWindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace kavex::platform::windows
