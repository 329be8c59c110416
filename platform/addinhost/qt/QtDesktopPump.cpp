// TQtDesktopPump: a socket notifier on the desktop's pump descriptor.
#include "platform/addinhost/qt/QtDesktopPump.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QThread>

#include "platform/windows/desktop/Messages.h"

namespace kavex::platform::addinhost {

TQtDesktopPump::TQtDesktopPump(std::function<void()> PumpStep) : FPumpStep(std::move(PumpStep)) {
  const QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr || app->thread() != QThread::currentThread()) return;
  const int descriptor = windows::GetMessagePumpDescriptor();
  FNotifier = std::make_unique<QSocketNotifier>(descriptor, QSocketNotifier::Read);
  QObject::connect(FNotifier.get(), &QSocketNotifier::activated, FNotifier.get(), [this] {
    // The descriptor stays readable until the queue is drained, so one step per activation is
    // enough; a nested loop opened by a handler keeps the messages flowing through this again.
    if (FPumpStep) FPumpStep();
  });
}

TQtDesktopPump::~TQtDesktopPump() = default;

}  // namespace kavex::platform::addinhost
