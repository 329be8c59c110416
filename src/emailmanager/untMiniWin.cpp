// TMiniWin, the window class "VimboZe.Mini" and the module's list of mini windows its procedure
// uses.
#include "src/emailmanager/untMiniWin.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "platform/windows/desktop/Desktop.h"
#include "runtime/Exceptions.h"
#include "runtime/Utf16.h"

namespace kavex {

namespace win = platform::windows;

namespace {

// Titles are built in a buffer of 129 UTF-16 units.
constexpr std::size_t kMaxTitleUnits = 128;

// The mutex guards both the window list and the registered flag, which the class functions and
// each TMiniWin constructor and destructor change.
struct MiniWinList {
  std::mutex mutex;
  std::vector<TMiniWin*> windows;
  bool classRegistered = false;
};

MiniWinList& List() {
  // One list for the module, made on first use and shared by every mini window and the window
  // procedure.
  static MiniWinList list;
  return list;
}

std::vector<TMiniWin*> WindowsWithHandle(HWND hwnd) {
  MiniWinList& list = List();
  const std::lock_guard lock(list.mutex);
  // Matches are copied and the lock is released before any WndMethod runs. A handler that creates
  // or destroys a mini window would otherwise block on the lock it already holds.
  std::vector<TMiniWin*> found;
  for (TMiniWin* window : list.windows) {
    if (window->WinHandle() == hwnd) found.push_back(window);
  }
  return found;
}

// Every message to any mini window: the default answer, replaced by the object's own answer.
LRESULT MiniWinProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // The default answer is computed for every message, even when an object answers it. Messages
  // sent while CreateWindowEx runs, before the object is listed, get only this answer.
  LRESULT result = win::DefWindowProc(hwnd, message, wParam, lParam);
  // Should several objects share a handle, the last one listed gives the answer.
  for (TMiniWin* window : WindowsWithHandle(hwnd))
    result = window->WndMethod(message, wParam, lParam);
  return result;
}

}  // namespace

void RegisterMiniWinClass() {
  MiniWinList& list = List();
  const std::lock_guard lock(list.mutex);
  if (list.classRegistered) return;
  win::WNDCLASS windowClass;
  windowClass.lpszClassName = std::string(kMiniWinClassName);
  windowClass.lpfnWndProc = MiniWinProc;
  // A class that already exists under this name counts as registered, so registration is not
  // repeated when the class is already there.
  if (win::RegisterClass(windowClass) == 0 &&
      win::GetLastError() != win::ERROR_CLASS_ALREADY_EXISTS) {
    throw win::DesktopError("Cannot register the window class " + windowClass.lpszClassName);
  }
  list.classRegistered = true;
}

void UnregisterMiniWinClass() {
  MiniWinList& list = List();
  const std::lock_guard lock(list.mutex);
  // Kept while any mini window is listed. The flag is cleared only when unregistering succeeds, so
  // a failure is tried again next time.
  if (!list.classRegistered || !list.windows.empty()) return;
  if (win::UnregisterClass(kMiniWinClassName)) list.classRegistered = false;
}

TMiniWin::TMiniWin() : TMiniWin(kMiniWinTitlePrefix) {}

TMiniWin::TMiniWin(std::string_view TitlePrefix) : FTitlePrefix(TitlePrefix) {
  // Done in every constructor; only the first call in the module registers the class.
  RegisterMiniWinClass();
  // The title uses ID 1 from the start, as for a fresh window before SetID.
  FWinHandle = win::CreateWindowEx(0, kMiniWinClassName, TitleForID(1), 0);
  MiniWinList& list = List();
  const std::lock_guard lock(list.mutex);
  list.windows.push_back(this);
}

TMiniWin::~TMiniWin() {
  // The window is destroyed before the object leaves the list, so messages sent during destruction
  // still reach it. In the destructor the virtual call resolves to TMiniWin::WndMethod.
  win::DestroyWindow(FWinHandle);
  MiniWinList& list = List();
  const std::lock_guard lock(list.mutex);
  std::erase(list.windows, this);
}

std::string TMiniWin::TitleForID(WORD Value) const {
  // Clipped to 128 UTF-16 units. Example: prefix kCopyDataTitlePrefix and 7771 give "Vimbo Ze
  // Software CopyData: #7771".
  return Utf16Left(FTitlePrefix + std::to_string(Value), kMaxTitleUnits);
}

void TMiniWin::SetID(WORD Value) {
  FID = Value;
  // The title is the address partners search for, so changing the ID also renames the window.
  win::SetWindowText(FWinHandle, TitleForID(Value));
}

LRESULT TMiniWin::WndMethod(UINT Msg, WPARAM WParam, LPARAM LParam) {
  // Answered before OnMessage, so the handler never sees WM_QUERYENDSESSION, and the window never
  // stops the session from ending.
  if (Msg == win::WM_QUERYENDSESSION) return 1;
  // A copy, so a handler that replaces itself does not pull the ground from under its own call.
  const TMiniEvent handler = FOnMessage;
  return handler ? handler(*this, Msg, WParam, LParam) : 0;
}

WORD TMiniWin::FindUniqueID() {
  // An unsigned counter lets 0xFFFF be tried without a WORD wrapping to 0. The own window's
  // current title counts as taken: a fresh window already carries the title for 1, so on its own
  // it gets 2.
  for (unsigned i = 1; i <= 0xFFFF; ++i) {
    const WORD candidate = static_cast<WORD>(i);
    if (win::FindWindow(nullptr, TitleForID(candidate).c_str()) == 0) {
      SetID(candidate);
      return candidate;
    }
  }
  throw Exception("No free ID: every ID from 1 to 65535 is taken");
}

}  // namespace kavex
