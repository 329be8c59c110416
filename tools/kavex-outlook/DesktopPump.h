// Feeds the desktop message pump of the host's thread from the Qt event loop.
#pragma once

#include <QObject>

class QSocketNotifier;

namespace kavex::outlookhost {

// Watches the thread's pump descriptor and dispatches the waiting window messages and timers
// whenever it turns readable, so desktop windows of this thread answer while Qt runs. WM_QUIT
// ends the Qt event loop.
class TDesktopPump : public QObject {
  Q_OBJECT

 public:
  // Raises what the desktop raises when its folder cannot be used.
  explicit TDesktopPump(QObject* parent = nullptr);

  // Dispatches everything waiting now.
  void Pump();

 private:
  QSocketNotifier* FNotifier;
};

}  // namespace kavex::outlookhost
