// The desktop message pump driven by a socket notifier in the Qt event loop.
#include "tools/kavex-outlook/DesktopPump.h"

#include <QCoreApplication>

#include "platform/addinhost/qt/QtDesktopPump.h"
#include "platform/ui/CrashReporter.h"
#include "platform/windows/desktop/Desktop.h"

namespace kavex::outlookhost {

namespace windows = platform::windows;

TDesktopPump::TDesktopPump(QObject* parent)
    : QObject(parent),
      FNotifier(std::make_unique<platform::addinhost::TQtDesktopPump>([this] { Pump(); })) {}

TDesktopPump::~TDesktopPump() = default;

void TDesktopPump::Pump() {
  for (;;) {
    try {
      windows::MSG message;
      if (!windows::PeekMessage(&message, 0, 0, 0, windows::PM_REMOVE)) return;
      if (message.message == windows::WM_QUIT) {
        QCoreApplication::exit(static_cast<int>(message.wParam));
        return;
      }
      windows::TranslateMessage(&message);
      windows::DispatchMessage(&message);
    } catch (...) {
      // What escapes a window procedure goes to the host's handler; the pump goes on.
      platform::ui::ReportUnhandledError(std::current_exception());
    }
  }
}

}  // namespace kavex::outlookhost
