// The taskbar window and its answer to the position query.
#include "platform/windows/shell/TaskbarWindow.h"

#include <mutex>
#include <stdexcept>

#include "platform/windows/desktop/Window.h"

namespace kavex::platform::windows {

namespace {

void CheckAnswerable(const shell::TaskbarPlace& place) {
  if (!shell::Answerable(place))
    throw std::invalid_argument("a taskbar needs an edge and coordinates within +/-16383");
}

void RegisterTaskbarClass(WNDPROC procedure) {
  static std::once_flag once;
  // The class stays registered while the process runs; a taskbar made later uses it again.
  std::call_once(once, [&] { RegisterClass(WNDCLASS{kTaskbarClassName, std::move(procedure)}); });
}

}  // namespace

TaskbarWindow::TaskbarWindow(const shell::TaskbarPlace& place) : FPlace(place) {
  CheckAnswerable(place);
  RegisterTaskbarClass(&TaskbarWindow::WindowProc);
  // The message number is fixed before the window is on the desktop, so a query never waits on it.
  shell::TaskbarPositionMessage();
  FHandle = CreateWindowEx(0, kTaskbarClassName, "", 0);
  SetWindowLongPtr(FHandle, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

TaskbarWindow::~TaskbarWindow() {
  SetWindowLongPtr(FHandle, GWLP_USERDATA, 0);
  DestroyWindow(FHandle);
}

void TaskbarWindow::SetPlace(const shell::TaskbarPlace& place) {
  CheckAnswerable(place);
  FPlace = place;
}

LRESULT TaskbarWindow::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == shell::TaskbarPositionMessage()) {
    if (const auto* self =
            reinterpret_cast<const TaskbarWindow*>(GetWindowLongPtr(hwnd, GWLP_USERDATA))) {
      return shell::PackPlace(self->FPlace);
    }
    return 0;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

}  // namespace kavex::platform::windows
