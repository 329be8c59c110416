// Keeps the add-in's own copy of the desktop messages flowing inside the host's Qt event loop.
#pragma once

#include <functional>
#include <memory>

class QSocketNotifier;

namespace kavex {

// Watches the calling thread's pump descriptor and runs PumpStep whenever it turns readable: a
// message was sent or posted to one of the add-in's windows, or one of its timers fell due.
// Without a Qt application on the thread nothing is watched and the owner pumps by hand.
class TDesktopPump {
 public:
  explicit TDesktopPump(std::function<void()> PumpStep);
  ~TDesktopPump();
  TDesktopPump(const TDesktopPump&) = delete;
  TDesktopPump& operator=(const TDesktopPump&) = delete;

  bool Watching() const { return FNotifier != nullptr; }

 private:
  std::function<void()> FPumpStep;
  std::unique_ptr<QSocketNotifier> FNotifier;
};

}  // namespace kavex
