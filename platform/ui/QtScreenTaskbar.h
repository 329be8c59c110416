// The desktop's taskbar kept where the screen's panel is: the panel is the part of the screen's
// full area that its available area leaves out. No panel, no taskbar window.
#pragma once

#include <memory>

class QObject;
class QScreen;

namespace kavex::platform::windows {
class TaskbarWindow;
}

namespace kavex::platform::ui {

class QtScreenTaskbar {
 public:
  // Follows the screen (the primary one when null) from now on; made on the thread that pumps the
  // desktop's messages, which answers the position queries.
  explicit QtScreenTaskbar(QScreen* screen = nullptr);
  ~QtScreenTaskbar();
  QtScreenTaskbar(const QtScreenTaskbar&) = delete;
  QtScreenTaskbar& operator=(const QtScreenTaskbar&) = delete;

  // The taskbar window; null while the screen shows no panel.
  const windows::TaskbarWindow* Window() const { return FWindow.get(); }

 private:
  void Follow();

  QScreen* FScreen;
  std::unique_ptr<QObject> FWatcher;
  std::unique_ptr<windows::TaskbarWindow> FWindow;
};

}  // namespace kavex::platform::ui
