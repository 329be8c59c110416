// Feeds the desktop message pump of the host's thread from the Qt event loop.
#pragma once

#include <QObject>
#include <memory>

namespace kavex::platform::addinhost {
class TQtDesktopPump;
}

namespace kavex::outlookhost {

// Watches the thread's pump descriptor and dispatches the waiting window messages and timers
// whenever it turns readable, so desktop windows of this thread answer while Qt runs. WM_QUIT
// ends the Qt event loop.
class TDesktopPump : public QObject {
  Q_OBJECT

 public:
  // Raises what the desktop raises when its folder cannot be used.
  explicit TDesktopPump(QObject* parent = nullptr);
  ~TDesktopPump() override;

  // Dispatches everything waiting now.
  void Pump();

 private:
  std::unique_ptr<platform::addinhost::TQtDesktopPump> FNotifier;
};

}  // namespace kavex::outlookhost
