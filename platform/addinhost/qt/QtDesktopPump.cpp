// TDesktopPump: a socket notifier on the desktop's pump descriptor.
#include "src/addin/untDesktopPump.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QThread>

#include "platform/windows/desktop/Messages.h"

namespace kavex {

TDesktopPump::TDesktopPump(std::function<void()> PumpStep) : FPumpStep(std::move(PumpStep)) {
  const QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr || app->thread() != QThread::currentThread()) return;
  const int descriptor = platform::windows::GetMessagePumpDescriptor();
  FNotifier = std::make_unique<QSocketNotifier>(descriptor, QSocketNotifier::Read);
  QObject::connect(FNotifier.get(), &QSocketNotifier::activated, FNotifier.get(), [this] {
    // The descriptor stays readable until the queue is drained, so one step per activation is
    // enough; a nested loop opened by a handler keeps the messages flowing through this again.
    if (FPumpStep) FPumpStep();
  });
}

TDesktopPump::~TDesktopPump() = default;

}  // namespace kavex
