// The taskbar of the desktop: a window of class "Shell_TrayWnd" that answers the app-bar position
// query with its edge and rectangle. The desktop (the host, or a test) makes at most one.
#pragma once

#include "platform/windows/desktop/WinTypes.h"
#include "platform/windows/shell/AppBarWire.h"

namespace kavex::platform::windows {

class TaskbarWindow {
 public:
  // Creates the window on the calling thread, which answers the queries of other threads and
  // processes when it pumps its messages. Throws std::invalid_argument for a place that is not
  // Answerable, DesktopError when the window cannot be made.
  explicit TaskbarWindow(const shell::TaskbarPlace& place);
  // Removes the window: from then on there is no taskbar.
  ~TaskbarWindow();
  TaskbarWindow(const TaskbarWindow&) = delete;
  TaskbarWindow& operator=(const TaskbarWindow&) = delete;

  HWND Handle() const { return FHandle; }
  const shell::TaskbarPlace& Place() const { return FPlace; }
  // Moves the taskbar; std::invalid_argument as for the constructor.
  void SetPlace(const shell::TaskbarPlace& place);

 private:
  static LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

  shell::TaskbarPlace FPlace;
  HWND FHandle = 0;
};

}  // namespace kavex::platform::windows
