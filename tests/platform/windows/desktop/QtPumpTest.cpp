// A Qt event loop drives the desktop's pump by watching the pump descriptor.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <thread>
#include <vector>

#include "DesktopTestSupport.h"
#include "platform/windows/desktop/Desktop.h"

namespace kavex::platform::windows {
namespace {

TEST(QtPump, AnEventLoopWatchingThePumpDescriptorAnswersDispatchesAndTicks) {
  int argc = 1;
  char name[] = "kavex_platform_desktop_qt_test";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);

  std::vector<UINT> dispatched;
  UINT_PTR timer = 0;
  testing::TestWindow window(
      "Pumped By Qt", [&](UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_USER) return 11;  // sent from another thread
        if (message != WM_USER + 1) return std::nullopt;
        dispatched.push_back(message);
        // A timer on the real clock, falling due while the loop sleeps.
        timer = SetTimer(0, 0, USER_TIMER_MINIMUM, [&](HWND, UINT, UINT_PTR, DWORD) {
          dispatched.push_back(WM_TIMER);
          app.quit();
        });
        return 0;
      });

  QSocketNotifier notifier(GetMessagePumpDescriptor(), QSocketNotifier::Read);
  QObject::connect(&notifier, &QSocketNotifier::activated, [] {
    MSG message;
    while (PeekMessage(&message, 0, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessage(&message);
    }
  });

  LRESULT answer = 0;
  std::thread other([&] {
    answer = SendMessage(window.hwnd(), WM_USER, 0, 0);
    PostMessage(window.hwnd(), WM_USER + 1, 0, 0);
  });
  QTimer::singleShot(30000, &app, [&app] { app.exit(1); });  // a limit, not a wait
  EXPECT_EQ(app.exec(), 0);
  other.join();
  KillTimer(0, timer);

  EXPECT_EQ(answer, 11);
  EXPECT_EQ(dispatched, (std::vector<UINT>{WM_USER + 1, WM_TIMER}));
}

}  // namespace
}  // namespace kavex::platform::windows
