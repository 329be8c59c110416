// Top-level windows: classes, creation, destruction, titles and finding windows on the desktop.
#include "platform/windows/desktop/Window.h"

#include <unistd.h>

#include <algorithm>
#include <functional>
#include <mutex>
#include <stdexcept>

#include "platform/windows/desktop/DesktopError.h"
#include "platform/windows/desktop/ForeignWindows.h"
#include "platform/windows/desktop/LastError.h"
#include "platform/windows/desktop/Session.h"
#include "platform/windows/desktop/TextRules.h"
#include "platform/windows/desktop/ThreadQueue.h"
#include "platform/windows/desktop/WindowRecord.h"

namespace kavex::platform::windows {

using desktop::LiveForeignRecord;
using desktop::Session;
using desktop::ThreadQueue;
using desktop::WindowObject;
using desktop::WindowRecord;

namespace {

// Upper bound on the title length, passed to RequireText by both CreateWindowEx and SetWindowText.
constexpr std::size_t kMaxTitleUnits = 32767;
// Serials above this are not handed out, so no window ever gets 0xFFFFFFFF, the value of
// HWND_THREAD_ONLY.
constexpr std::uint64_t kLastHandle = 0xFFFFFFFE;

// The title is a parameter rather than read from the window, so SetWindowText can write the text
// it has just set. The pid, process start and endpoint tell other processes whose window this is
// and how to reach it.
WindowRecord RecordOf(const WindowObject& window, const std::string& title) {
  WindowRecord record;
  record.hwnd = window.hwnd;
  record.pid = ::getpid();
  record.processStart = Session::Get().ProcessStart();
  record.threadId = window.threadId;
  record.endpoint = Session::Get().Endpoint();
  record.className = window.className;
  record.title = title;
  return record;
}

// Takes the window off the desktop: no more messages, timers or record.
void Forget(const WindowObject& window, ThreadQueue& owner) {
  // The window leaves the session first, so lookups stop finding it before its timers and record
  // go.
  Session& session = Session::Get();
  session.RemoveWindow(window.hwnd);
  owner.KillWindowTimers(window.hwnd);
  try {
    desktop::RemoveRecord(session.Folder(), window.hwnd);
  } catch (const DesktopError&) {
    // Whoever meets the record later finds no window behind it.
  }
}

// The window if it belongs to the calling process; otherwise GetLastError tells whether it is a
// window of another process or none.
std::shared_ptr<WindowObject> OwnProcessWindow(HWND hwnd) {
  // Windows of this process are found in memory; any other handle is looked up as a live record of
  // another process only to choose the error code.
  if (auto window = Session::Get().FindWindowObject(hwnd)) return window;
  SetLastError(LiveForeignRecord(hwnd) ? ERROR_ACCESS_DENIED : ERROR_INVALID_WINDOW_HANDLE);
  return nullptr;
}

bool ClassMatches(const char* wanted, const std::string& actual) {
  // A null or empty class matches any class. A title only matches when wanted is null, so an empty
  // wanted title matches only an empty title.
  return wanted == nullptr || *wanted == '\0' || desktop::EqualsIgnoringCase(wanted, actual);
}

// Windows compares titles without case too.
bool TitleMatches(const char* wanted, const std::string& actual) {
  return wanted == nullptr || desktop::EqualsIgnoringCase(wanted, actual);
}

}  // namespace

ATOM RegisterClass(const WNDCLASS& windowClass) {
  desktop::RequireWindowClass(windowClass.lpszClassName, bool(windowClass.lpfnWndProc));
  // A return of 0 means the name is already taken.
  const ATOM atom = Session::Get().AddClass(windowClass.lpszClassName, windowClass.lpfnWndProc);
  if (atom == 0) SetLastError(ERROR_CLASS_ALREADY_EXISTS);
  return atom;
}

bool UnregisterClass(std::string_view className) {
  const DWORD status = Session::Get().RemoveClass(className);
  if (status != ERROR_SUCCESS) SetLastError(status);
  return status == ERROR_SUCCESS;
}

HWND CreateWindowEx(DWORD dwExStyle, std::string_view lpClassName, std::string_view lpWindowName,
                    DWORD dwStyle, void* lpParam) {
  // The title is checked before anything is registered, so a bad title leaves nothing to undo.
  desktop::RequireText(lpWindowName, "the window title", kMaxTitleUnits);
  Session& session = Session::Get();
  const auto windowClass = session.FindClass(lpClassName);
  if (!windowClass) {
    throw DesktopError("window class \"" + std::string(lpClassName) + "\" is not registered");
  }
  const auto owner = ThreadQueue::Current();
  const desktop::DesktopFolder& folder = session.Folder();
  // Called only for its effect of making the endpoint exist before the record that advertises it
  // is written.
  session.Endpoint();  // other processes must be able to reach the window once it is announced
  // Handles are serials drawn from the desktop folder, which keeps them unique across processes
  // and makes newer windows have larger handles.
  const std::uint64_t serial = folder.NextSerial();
  if (serial > kLastHandle) throw DesktopError("the desktop has no window handles left");

  const std::string title(lpWindowName);
  auto window = std::make_shared<WindowObject>();
  window->hwnd = static_cast<HWND>(serial);
  window->threadId = owner->ThreadId();
  window->owner = owner;
  // The raw pointer serves only as an identity for owner checks in SetTimer and DestroyWindow.
  window->ownerKey = owner.get();
  window->className = windowClass->name;
  window->proc = windowClass->proc;
  window->title = title;
  // The window is added before WM_CREATE, so the procedure can already use its handle with calls
  // that look the window up, such as SetWindowText.
  session.AddWindow(window);
  try {
    desktop::WriteRecord(folder, RecordOf(*window, title));
    CREATESTRUCT create;
    create.lpCreateParams = lpParam;
    // These pointers stay valid only during the WM_CREATE call, because title and windowClass live
    // in this function.
    create.lpszName = title.c_str();
    create.lpszClass = windowClass->name.c_str();
    create.style = dwStyle;
    create.dwExStyle = dwExStyle;
    if (window->proc(window->hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
      throw DesktopError("the window procedure of class \"" + windowClass->name +
                         "\" refused to create the window");
    }
  } catch (...) {
    // Any failure, whether from writing the record, from the procedure's -1 answer or from an
    // exception the procedure throws, removes the window again before rethrowing.
    Forget(*window, *owner);
    throw;
  }
  return window->hwnd;
}

bool DestroyWindow(HWND hWnd) {
  const auto window = OwnProcessWindow(hWnd);
  if (!window) return false;
  const auto owner = ThreadQueue::Current();
  if (window->ownerKey != owner.get()) {
    SetLastError(ERROR_ACCESS_DENIED);  // only the thread that made a window destroys it
    return false;
  }
  // A second DestroyWindow, for instance from inside the WM_DESTROY handler, returns true without
  // sending WM_DESTROY again.
  if (!Session::Get().BeginDestroy(*window)) return true;  // already on its way (WM_DESTROY)
  // Forget runs in a destructor so that the window is removed even when the procedure throws out
  // of WM_DESTROY.
  struct Finish {
    const WindowObject& window;
    ThreadQueue& owner;
    ~Finish() { Forget(window, owner); }
  } finish{*window, *owner};
  window->proc(hWnd, WM_DESTROY, 0, 0);
  return true;
}

bool IsWindow(HWND hWnd) {
  if (hWnd == 0) return false;
  if (Session::Get().FindWindowObject(hWnd)) return true;
  // A window of another process exists only while its record is live.
  return LiveForeignRecord(hWnd).has_value();
}

HWND FindWindow(const char* lpClassName, const char* lpWindowName) {
  Session& session = Session::Get();
  const desktop::DesktopFolder& folder = session.Folder();
  std::vector<HWND> handles = desktop::RecordedHandles(folder);
  // The newest window comes first, as the top of Windows' z-order.
  std::sort(handles.begin(), handles.end(), std::greater<>());
  for (const HWND hwnd : handles) {
    // A window of this process is judged by its in-memory class and title, never by its record,
    // and is skipped when they do not match.
    if (const auto own = session.FindWindowObject(hwnd)) {
      if (ClassMatches(lpClassName, own->className) &&
          TitleMatches(lpWindowName, session.Title(*own))) {
        return hwnd;
      }
      continue;
    }
    const auto record = desktop::ReadRecord(folder, hwnd);
    if (!record || !ClassMatches(lpClassName, record->className) ||
        !TitleMatches(lpWindowName, record->title)) {
      continue;
    }
    // Liveness is checked only after the name matches, so records of windows that do not match are
    // never probed.
    if (LiveForeignRecord(hwnd)) return hwnd;
  }
  return 0;
}

bool SetWindowText(HWND hWnd, std::string_view text) {
  desktop::RequireText(text, "the window title", kMaxTitleUnits);
  const auto window = OwnProcessWindow(hWnd);
  if (!window) return false;
  Session& session = Session::Get();
  // One title change at a time, so the record ends with the title the window ends with.
  static std::mutex titleMutex;
  const std::lock_guard lock(titleMutex);
  session.SetTitle(*window, std::string(text));
  desktop::WriteRecord(session.Folder(), RecordOf(*window, std::string(text)));
  // Destroyed meanwhile by its thread: the record just written must not outlive it.
  if (!session.FindWindowObject(hWnd)) desktop::RemoveRecord(session.Folder(), hWnd);
  return true;
}

std::string GetWindowText(HWND hWnd) {
  Session& session = Session::Get();
  if (const auto window = session.FindWindowObject(hWnd)) return session.Title(*window);
  if (const auto record = LiveForeignRecord(hWnd)) return record->title;
  SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return {};
}

int GetWindowTextLength(HWND hWnd) {
  // The UTF-8 title is measured in UTF-16 units, so a character outside the Basic Multilingual
  // Plane counts as 2.
  return static_cast<int>(desktop::Utf16Length(GetWindowText(hWnd)));
}

std::string GetClassName(HWND hWnd) {
  if (const auto window = Session::Get().FindWindowObject(hWnd)) return window->className;
  if (const auto record = LiveForeignRecord(hWnd)) return record->className;
  SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return {};
}

DWORD GetWindowThreadProcessId(HWND hWnd, DWORD* processId) {
  DWORD thread = 0;
  DWORD process = 0;
  // For an unknown handle, both the thread id and the process id stay 0.
  if (const auto window = Session::Get().FindWindowObject(hWnd)) {
    thread = window->threadId;
    process = static_cast<DWORD>(::getpid());
  } else if (const auto record = LiveForeignRecord(hWnd)) {
    thread = record->threadId;
    process = static_cast<DWORD>(record->pid);
  } else {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  }
  if (processId) *processId = process;
  return thread;
}

// The kernel thread id, cut to 32 bits.
DWORD GetCurrentThreadId() { return static_cast<DWORD>(::gettid()); }

DWORD GetCurrentProcessId() { return static_cast<DWORD>(::getpid()); }

LONG_PTR GetWindowLongPtr(HWND hWnd, int index) {
  const auto window = OwnProcessWindow(hWnd);
  if (!window) return 0;
  // GWLP_USERDATA is the only index that is kept; any other index fails.
  if (index != GWLP_USERDATA) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return Session::Get().UserData(*window);
}

LONG_PTR SetWindowLongPtr(HWND hWnd, int index, LONG_PTR value) {
  const auto window = OwnProcessWindow(hWnd);
  if (!window) return 0;
  if (index != GWLP_USERDATA) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return Session::Get().SetUserData(*window, value);
}

LRESULT DefWindowProc(HWND hWnd, UINT message, WPARAM, LPARAM) {
  switch (message) {
    case WM_QUERYENDSESSION:
      return 1;
    case WM_CLOSE:
      // DestroyWindow refuses windows of another thread, and WM_CLOSE still answers 0 whether or
      // not the window was destroyed.
      DestroyWindow(hWnd);
      return 0;
    default:
      return 0;
  }
}

}  // namespace kavex::platform::windows
