// Window timers on the system's clock: what both builds do alike.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "DesktopTestSupport.h"
#include "platform/windows/desktop/Desktop.h"

namespace kavex::platform::windows {
namespace {

using testing::PumpUntil;
using testing::TestWindow;

TEST(SystemClockTimers, OnlyTheOwnerThreadSetsTimersOnAWindow) {
  TestWindow window("Foreign Timer");
  // The result starts at 1, so the expectation of 0 can pass only if SetTimer really ran and
  // failed.
  UINT_PTR made = 1;
  DWORD error = 0;
  std::thread([&] {
    made = SetTimer(window.hwnd(), 1, 100);
    // The last error is kept per thread, so it is read on the thread that made the call.
    error = GetLastError();
  }).join();
  EXPECT_EQ(made, 0u);
  EXPECT_EQ(error, ERROR_INVALID_WINDOW_HANDLE);
}

TEST(SystemClockTimers, ATimerArrivesThroughGetMessage) {
  TestWindow window("Real Ticks");
  ASSERT_EQ(SetTimer(window.hwnd(), 9, USER_TIMER_MINIMUM), 9u);
  MSG message;
  // Filtered to WM_TIMER for this window, GetMessage blocks until the real clock brings the tick.
  ASSERT_TRUE(GetMessage(&message, window.hwnd(), WM_TIMER, WM_TIMER));
  EXPECT_EQ(message.wParam, 9u);
  KillTimer(window.hwnd(), 9);
}

TEST(SystemClockTimers, TimersComeAfterPostedMessagesAndDispatchCallsTheirProcedure) {
  std::vector<std::string> seen;
  TestWindow window("Timer Order",
                    [&seen](UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
                      if (message == WM_TIMER)
                        seen.push_back("window timer " + std::to_string(wParam));
                      if (message == WM_USER) seen.push_back("posted");
                      return std::nullopt;
                    });
  UINT_PTR threadTimer = 0;
  ASSERT_EQ(SetTimer(window.hwnd(), 7, USER_TIMER_MINIMUM), 7u);
  // The procedure kills its own timer and records itself only when KillTimer succeeds, so a later
  // tick cannot add a second entry. threadTimer is assigned before any message is dispatched, so
  // the id check sees its final value.
  threadTimer =
      SetTimer(0, 0, USER_TIMER_MINIMUM, [&](HWND hwnd, UINT message, UINT_PTR id, DWORD) {
        EXPECT_EQ(hwnd, 0u);
        EXPECT_EQ(message, WM_TIMER);
        EXPECT_EQ(id, threadTimer);
        if (KillTimer(0, id)) seen.push_back("procedure");
      });
  ASSERT_NE(threadTimer, 0u);
  ASSERT_TRUE(PostMessage(window.hwnd(), WM_USER, 0, 0));
  // Timer 7 keeps ticking until it is killed, so that condition counts at least one tick, not
  // exactly one.
  ASSERT_TRUE(PumpUntil([&] {
    return std::count(seen.begin(), seen.end(), "procedure") == 1 &&
           std::count(seen.begin(), seen.end(), "window timer 7") >= 1;
  }));
  ASSERT_TRUE(KillTimer(window.hwnd(), 7));
  EXPECT_EQ(seen.front(), "posted");
  EXPECT_FALSE(KillTimer(window.hwnd(), 7));
}

}  // namespace
}  // namespace kavex::platform::windows
