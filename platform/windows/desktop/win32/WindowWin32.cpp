// Top-level windows on Windows' own window manager: one system class per class of ours, whose
// procedure hands the messages this facility knows to the window's std::function.
#include <algorithm>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/windows/desktop/DesktopError.h"
#include "platform/windows/desktop/LastError.h"
#include "platform/windows/desktop/TextRules.h"
#include "platform/windows/desktop/Window.h"
#include "platform/windows/desktop/win32/NativeDesktop.h"
#include "platform/windows/win32/WideText.h"

// After our headers: the system's macros must not rename our functions.
#include <windows.h>

#undef CREATESTRUCT
#undef CreateWindowEx
#undef DefWindowProc
#undef FindWindow
#undef GetClassName
#undef GetWindowLongPtr
#undef GetWindowText
#undef GetWindowTextLength
#undef RegisterClass
#undef SetWindowLongPtr
#undef SetWindowText
#undef UnregisterClass
#undef WNDCLASS

namespace kavex::platform::windows {

using desktop::HandleOf;
using desktop::NativeHandle;

namespace {

// Longest title in UTF-16 units that CreateWindowEx and SetWindowText accept.
constexpr std::size_t kMaxTitleUnits = 32767;

// State shared by the creating call and the window's slot: the caller's procedure and the class
// name as it was registered.
struct WindowState {
  WNDPROC proc;
  std::string className;
};

// The window being made by the calling thread, until its first message takes the state along.
struct Creation {
  // Shared so the window's slot can take its own reference during the first message.
  std::shared_ptr<WindowState> state;
  void* param = nullptr;
  // Points to the creating call's own copy of the title, which outlives the call to
  // CreateWindowExW.
  const std::string* title = nullptr;
};

// Set only while CreateWindowEx runs on this thread; a nested creation saves the outer pointer and
// restores it afterwards.
thread_local Creation* tCreation = nullptr;
// The first exception a procedure threw on this thread, held until a message function rethrows it.
thread_local std::exception_ptr tProcedureError;

struct ClassEntry {
  std::string name;
  WNDPROC proc;
};

std::mutex gClassMutex;
// The classes registered through RegisterClass, with the procedures their windows call; guarded by
// gClassMutex.
std::vector<ClassEntry> gClasses;

// Matching ignores case, and the entry is returned by copy, so no reference outlives the lock.
std::optional<ClassEntry> FindClassEntry(std::string_view name) {
  const std::lock_guard lock(gClassMutex);
  for (const ClassEntry& entry : gClasses) {
    if (desktop::EqualsIgnoringCase(entry.name, name)) return entry;
  }
  return std::nullopt;
}

LRESULT CALLBACK WindowTrampoline(::HWND native, UINT message, WPARAM wParam, LPARAM lParam);

// The module holding this code, the add-in's DLL or the program: its classes are its own.
HINSTANCE Module() {
  // FROM_ADDRESS finds the module containing the trampoline; UNCHANGED_REFCOUNT means the handle
  // needs no release.
  HMODULE module = nullptr;
  ::GetModuleHandleExW(
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
      reinterpret_cast<LPCWSTR>(&WindowTrampoline), &module);
  return module;
}

// The messages this facility names reach the window procedure; the system's others its default.
bool ForProcedure(UINT message) {
  // Besides the listed system messages, every number from WM_USER upward, private or registered,
  // goes to the procedure.
  switch (message) {
    case WM_NULL:
    case WM_CREATE:
    case WM_DESTROY:
    case WM_CLOSE:
    case WM_QUERYENDSESSION:
    case WM_ENDSESSION:
    case WM_COPYDATA:
    case WM_TIMER:
      return true;
    default:
      return message >= WM_USER;
  }
}

using StateSlot = std::shared_ptr<WindowState>;

LRESULT CallProcedure(const WindowState& state, ::HWND native, UINT message, WPARAM wParam,
                      LPARAM lParam) {
  const HWND hwnd = HandleOf(native);
  if (message == WM_CREATE) {
    // The procedure gets the facility's CREATESTRUCT: the parameter and UTF-8 title come from the
    // pending creation, the class name from the state, and only the styles from the system's
    // record.
    const auto* system = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    windows::CREATESTRUCT create;
    create.lpCreateParams = tCreation ? tCreation->param : nullptr;
    create.lpszName = tCreation && tCreation->title ? tCreation->title->c_str() : "";
    create.lpszClass = state.className.c_str();
    create.style = static_cast<DWORD>(system->style);
    create.dwExStyle = static_cast<DWORD>(system->dwExStyle);
    return state.proc(hwnd, message, wParam, reinterpret_cast<LPARAM>(&create));
  }
  if (message == WM_COPYDATA && lParam != 0) {
    // The receiver's own copy, whether the sender is this thread or another process.
    const auto* system = reinterpret_cast<const ::COPYDATASTRUCT*>(lParam);
    // The bytes are copied into a vector that lives for the duration of the call; with no bytes,
    // lpData is null.
    std::vector<std::byte> bytes(system->cbData);
    if (system->cbData > 0) std::memcpy(bytes.data(), system->lpData, system->cbData);
    windows::COPYDATASTRUCT copy;
    copy.dwData = system->dwData;
    copy.cbData = static_cast<DWORD>(system->cbData);
    copy.lpData = bytes.empty() ? nullptr : bytes.data();
    return state.proc(hwnd, message, wParam, reinterpret_cast<LPARAM>(&copy));
  }
  return state.proc(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK WindowTrampoline(::HWND native, UINT message, WPARAM wParam, LPARAM lParam) {
  // Extra-bytes offset 0 holds a heap-allocated shared_ptr to the window's state; RegisterClass
  // reserves exactly that much room.
  auto* slot = reinterpret_cast<StateSlot*>(::GetWindowLongPtrW(native, 0));
  // A window's first message finds no slot yet, and takes the state from the creation pending on
  // this thread.
  if (slot == nullptr && tCreation != nullptr && tCreation->state) {
    slot = new StateSlot(tCreation->state);
    ::SetWindowLongPtrW(native, 0, reinterpret_cast<LONG_PTR>(slot));
  }
  // Messages that reach a window before it has a slot and with no creation pending go to the
  // system's default.
  if (slot == nullptr) return ::DefWindowProcW(native, message, wParam, lParam);
  // The slot is cleared before it is freed, and the window's timer procedures are dropped along
  // with it.
  if (message == WM_NCDESTROY) {
    desktop::ForgetWindowTimers(HandleOf(native));
    ::SetWindowLongPtrW(native, 0, 0);
    delete slot;
    return ::DefWindowProcW(native, message, wParam, lParam);
  }
  if (!ForProcedure(message)) return ::DefWindowProcW(native, message, wParam, lParam);
  // Held for the call: the procedure may destroy its own window.
  const StateSlot state = *slot;
  try {
    return CallProcedure(*state, native, message, wParam, lParam);
  } catch (...) {
    desktop::KeepProcedureError();
    // -1 from WM_CREATE makes the system fail the creation; other messages answer 0 while the
    // error waits to be rethrown.
    return message == WM_CREATE ? -1 : 0;
  }
}

// A window of the calling process; otherwise false with GetLastError telling whether it is another
// process's window or none.
bool OwnProcessWindow(HWND hwnd) {
  ::DWORD process = 0;
  // A zero handle or one the system does not know sets ERROR_INVALID_WINDOW_HANDLE; another
  // process's window sets ERROR_ACCESS_DENIED.
  if (hwnd == 0 ||
      ::GetWindowThreadProcessId(static_cast<::HWND>(NativeHandle(hwnd)), &process) == 0) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return false;
  }
  if (process != ::GetCurrentProcessId()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  return true;
}

::HWND Native(HWND hwnd) { return static_cast<::HWND>(NativeHandle(hwnd)); }

}  // namespace

namespace desktop {

void KeepProcedureError() {
  // Only the first error is kept; later ones thrown before a rethrow are dropped.
  if (!tProcedureError) tProcedureError = std::current_exception();
}

void RethrowProcedureError() {
  // exchange clears the slot before throwing, so each error is rethrown once.
  if (tProcedureError) std::rethrow_exception(std::exchange(tProcedureError, nullptr));
}

}  // namespace desktop

// Every class uses the trampoline as its system procedure; the caller's procedure is kept in
// gClasses, and the lock spans the system call so that the registry and the system agree.
ATOM RegisterClass(const WNDCLASS& windowClass) {
  desktop::RequireWindowClass(windowClass.lpszClassName, bool(windowClass.lpfnWndProc));
  const std::wstring name = WideText(windowClass.lpszClassName);
  WNDCLASSEXW system{};
  system.cbSize = sizeof system;
  system.lpfnWndProc = WindowTrampoline;
  system.cbWndExtra = sizeof(StateSlot*);
  system.hInstance = Module();
  system.lpszClassName = name.c_str();
  const std::lock_guard lock(gClassMutex);
  const ATOM atom = ::RegisterClassExW(&system);
  // Entries are added only when the system registered the class, so a failed registration leaves
  // no entry.
  if (atom != 0) gClasses.push_back({windowClass.lpszClassName, windowClass.lpfnWndProc});
  return atom;
}

bool UnregisterClass(std::string_view className) {
  const std::lock_guard lock(gClassMutex);
  // The entry is dropped only after the system has unregistered the class.
  if (!::UnregisterClassW(WideText(className).c_str(), Module())) return false;
  std::erase_if(gClasses, [className](const ClassEntry& entry) {
    return desktop::EqualsIgnoringCase(entry.name, className);
  });
  return true;
}

HWND CreateWindowEx(DWORD dwExStyle, std::string_view lpClassName, std::string_view lpWindowName,
                    DWORD dwStyle, void* lpParam) {
  desktop::RequireText(lpWindowName, "the window title", kMaxTitleUnits);
  // Only classes registered through RegisterClass can be created; any other name throws, even one
  // the system knows.
  const auto entry = FindClassEntry(lpClassName);
  if (!entry) {
    throw DesktopError("window class \"" + std::string(lpClassName) + "\" is not registered");
  }
  const std::string title(lpWindowName);
  Creation creation{std::make_shared<WindowState>(WindowState{entry->proc, entry->name}), lpParam,
                    &title};
  // The pending creation is published to this thread for the trampoline, and the outer one is kept
  // for nesting.
  Creation* const outer = std::exchange(tCreation, &creation);
  // Top-level and hidden: found by FindWindow as a message-only window would not be.
  const ::HWND native =
      ::CreateWindowExW(dwExStyle, WideText(entry->name).c_str(), WideText(title).c_str(), dwStyle,
                        0, 0, 0, 0, nullptr, nullptr, Module(), nullptr);
  // Read straight after the call, before restoring the pointer and rethrowing.
  const DWORD error = GetLastError();
  // Restored before the rethrow, so an exception leaves tCreation as it was before this call.
  tCreation = outer;
  // An error from WM_CREATE, which also made the system return null, takes precedence over the
  // generic failure below.
  desktop::RethrowProcedureError();
  if (native == nullptr) {
    throw DesktopError("the window of class \"" + entry->name +
                       "\" was not created (Windows error " + std::to_string(error) + ")");
  }
  return HandleOf(native);
}

bool DestroyWindow(HWND hWnd) {
  const bool destroyed = ::DestroyWindow(Native(hWnd));
  desktop::RethrowProcedureError();
  return destroyed;
}

bool IsWindow(HWND hWnd) { return hWnd != 0 && ::IsWindow(Native(hWnd)); }

HWND FindWindow(const char* lpClassName, const char* lpWindowName) {
  std::optional<std::wstring> className;
  std::optional<std::wstring> title;
  // A null or empty class name matches any class; a null title matches any title, while an empty
  // one is passed on as a title to match.
  if (lpClassName != nullptr && *lpClassName != '\0') className = WideText(lpClassName);
  if (lpWindowName != nullptr) title = WideText(lpWindowName);
  return HandleOf(
      ::FindWindowW(className ? className->c_str() : nullptr, title ? title->c_str() : nullptr));
}

bool SetWindowText(HWND hWnd, std::string_view text) {
  desktop::RequireText(text, "the window title", kMaxTitleUnits);
  // Only windows of the calling process can be retitled; for others, false is returned with the
  // code OwnProcessWindow set.
  if (!OwnProcessWindow(hWnd)) return false;
  const bool set = ::SetWindowTextW(Native(hWnd), WideText(text).c_str());
  desktop::RethrowProcedureError();
  return set;
}

std::string GetWindowText(HWND hWnd) {
  if (!IsWindow(hWnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return {};
  }
  // One extra unit for the terminator GetWindowTextW writes; the copy may come back shorter, and a
  // negative count is clamped to empty.
  std::wstring buffer(static_cast<std::size_t>(::GetWindowTextLengthW(Native(hWnd))) + 1, L'\0');
  const int copied = ::GetWindowTextW(Native(hWnd), buffer.data(), static_cast<int>(buffer.size()));
  desktop::RethrowProcedureError();
  buffer.resize(static_cast<std::size_t>(std::max(copied, 0)));
  return Utf8Text(buffer);
}

int GetWindowTextLength(HWND hWnd) { return ::GetWindowTextLengthW(Native(hWnd)); }

std::string GetClassName(HWND hWnd) {
  // Room for the longest class name plus the terminator; a failed call returns 0 and yields an
  // empty string.
  wchar_t buffer[desktop::kMaxClassNameUnits + 1];
  const int length = ::GetClassNameW(Native(hWnd), buffer, static_cast<int>(std::size(buffer)));
  return Utf8Text(std::wstring_view(buffer, static_cast<std::size_t>(std::max(length, 0))));
}

DWORD GetWindowThreadProcessId(HWND hWnd, DWORD* processId) {
  ::DWORD process = 0;
  const DWORD thread =
      hWnd == 0 ? 0 : static_cast<DWORD>(::GetWindowThreadProcessId(Native(hWnd), &process));
  // A zero handle or an unknown window gives 0 for both the thread and the process, and sets
  // ERROR_INVALID_WINDOW_HANDLE.
  if (thread == 0) {
    process = 0;
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  }
  if (processId) *processId = static_cast<DWORD>(process);
  return thread;
}

DWORD GetCurrentThreadId() { return static_cast<DWORD>(::GetCurrentThreadId()); }

DWORD GetCurrentProcessId() { return static_cast<DWORD>(::GetCurrentProcessId()); }

LONG_PTR GetWindowLongPtr(HWND hWnd, int index) {
  if (!OwnProcessWindow(hWnd)) return 0;
  // Offset 0 of the extra bytes holds the state slot, so GWLP_USERDATA is the only index this
  // function reads.
  if (index != GWLP_USERDATA) {  // the window's other values are the system's and ours
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return ::GetWindowLongPtrW(Native(hWnd), GWLP_USERDATA);
}

LONG_PTR SetWindowLongPtr(HWND hWnd, int index, LONG_PTR value) {
  if (!OwnProcessWindow(hWnd)) return 0;
  // Other indices are refused, so a caller cannot overwrite the window's state slot.
  if (index != GWLP_USERDATA) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return ::SetWindowLongPtrW(Native(hWnd), GWLP_USERDATA, value);
}

// WM_CREATE and WM_COPYDATA answer 0 without reaching the system; any other message goes to
// DefWindowProcW, and a procedure error it triggers is rethrown.
LRESULT DefWindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Their lParam points to our records, not the system's.
  if (message == WM_CREATE || message == WM_COPYDATA) return 0;
  const LRESULT result = ::DefWindowProcW(Native(hWnd), message, wParam, lParam);
  desktop::RethrowProcedureError();
  return result;
}

}  // namespace kavex::platform::windows
