// Keeps the desktop messages of this copy of the desktop code flowing inside a Qt event loop; the
// host and every add-in library each hold one for their own copy.
#pragma once

#include <functional>
#include <memory>

class QSocketNotifier;

namespace kavex::platform::addinhost {

// Watches the calling thread's pump descriptor and runs PumpStep whenever it turns readable: a
// message was sent or posted to one of this copy's windows, or one of its timers fell due.
// Without a Qt application on the thread nothing is watched and the owner pumps by hand.
class TQtDesktopPump {
 public:
  explicit TQtDesktopPump(std::function<void()> PumpStep);
  ~TQtDesktopPump();
  TQtDesktopPump(const TQtDesktopPump&) = delete;
  TQtDesktopPump& operator=(const TQtDesktopPump&) = delete;

  bool Watching() const { return FNotifier != nullptr; }

 private:
  std::function<void()> FPumpStep;
  std::unique_ptr<QSocketNotifier> FNotifier;
};

}  // namespace kavex::platform::addinhost
