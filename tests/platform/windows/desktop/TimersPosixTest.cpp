// Window timers on a clock stepped by the test: the stand-in's timers read the timer clock, which
// Windows' own timers cannot.
#include <gtest/gtest.h>
#include <poll.h>

#include <future>
#include <thread>
#include <vector>

#include "DesktopTestSupport.h"
#include "platform/windows/desktop/Desktop.h"
#include "platform/windows/desktop/FakeTimerClock.h"

namespace kavex::platform::windows {
namespace {

using std::chrono::milliseconds;
using testing::TestWindow;

class Timers : public ::testing::Test {
 protected:
  void SetUp() override { SetTimerClock(clock_); }
  void TearDown() override { SetTimerClock(nullptr); }

  // The WM_TIMER ids waiting now, each taken.
  static std::vector<WPARAM> TakeTimerMessages(HWND hwnd) {
    std::vector<WPARAM> ids;
    MSG message;
    while (PeekMessage(&message, hwnd, WM_TIMER, WM_TIMER, PM_REMOVE))
      ids.push_back(message.wParam);
    return ids;
  }

  std::shared_ptr<FakeTimerClock> clock_ = std::make_shared<FakeTimerClock>(milliseconds(5000));
};

// The timer is set at clock time 5000 with a 1000 ms interval, so its first tick falls due at
// 6000; every step below is measured from there.
TEST_F(Timers, FireOncePerIntervalAndCoalesceWhenLate) {
  TestWindow window("Ticking");
  ASSERT_EQ(SetTimer(window.hwnd(), 1, 1000), 1u);
  struct Step {
    milliseconds advance;
    std::vector<WPARAM> expected;
  };
  // Trace: 5000 then 5999 gives nothing, and 6000 gives one tick. Advancing 0 gives nothing,
  // because a taken tick is not delivered again. At 9500 the ticks due at 7000, 8000 and 9000 have
  // all passed, yet only one message is queued. The next tick then comes at 10500, one interval
  // after 9500, not at 10000.
  const std::vector<Step> steps = {
      {milliseconds(0), {}},   {milliseconds(999), {}},   {milliseconds(1), {1}},
      {milliseconds(0), {}},   {milliseconds(3500), {1}},  // four intervals late: one message
      {milliseconds(999), {}}, {milliseconds(1), {1}},     // the next is due an interval after
  };
  // Each step advances first and then drains the queue, so a tick counts only in the step whose
  // advance made it due.
  for (std::size_t i = 0; i < steps.size(); ++i) {
    clock_->Advance(steps[i].advance);
    EXPECT_EQ(TakeTimerMessages(window.hwnd()), steps[i].expected) << "step " << i;
  }
  // Once killed, even a 10000 ms jump queues nothing, and a second KillTimer on the same id fails.
  ASSERT_TRUE(KillTimer(window.hwnd(), 1));
  clock_->Advance(milliseconds(10000));
  EXPECT_TRUE(TakeTimerMessages(window.hwnd()).empty());
  EXPECT_FALSE(KillTimer(window.hwnd(), 1));
}

TEST_F(Timers, TimerMessagesWaitForPostedMessagesAndGoToTheWindowOrTheirProcedure) {
  std::vector<std::string> seen;
  TestWindow window("Timer Order",
                    [&seen](UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
                      if (message == WM_TIMER)
                        seen.push_back("window timer " + std::to_string(wParam));
                      if (message == WM_USER) seen.push_back("posted");
                      return std::nullopt;
                    });
  ASSERT_EQ(SetTimer(window.hwnd(), 7, 100), 7u);
  // Hwnd 0 with id 0 makes a thread timer, and SetTimer picks its id itself. The procedure checks
  // that this id is nonzero, and that the time it is handed equals GetTickCount at dispatch.
  const UINT_PTR threadTimer =
      SetTimer(0, 0, 100, [&seen](HWND hwnd, UINT message, UINT_PTR id, DWORD time) {
        EXPECT_EQ(hwnd, 0u);
        EXPECT_EQ(message, WM_TIMER);
        EXPECT_EQ(time, GetTickCount());
        seen.push_back("procedure " + std::string(id != 0 ? "with id" : "without id"));
      });
  ASSERT_NE(threadTimer, 0u);
  // Both timers are already due before WM_USER is posted, yet the expected order puts the posted
  // message first. Timer messages are only produced when no posted message is waiting.
  clock_->Advance(milliseconds(100));
  ASSERT_TRUE(PostMessage(window.hwnd(), WM_USER, 0, 0));
  MSG message;
  while (PeekMessage(&message, 0, 0, 0, PM_REMOVE)) DispatchMessage(&message);
  // Posted first; then the due timers, earliest set first.
  EXPECT_EQ(seen, (std::vector<std::string>{"posted", "window timer 7", "procedure with id"}));
  KillTimer(window.hwnd(), 7);
  KillTimer(0, threadTimer);
}

TEST_F(Timers, SteppingTheClockWakesAThreadWaitingForMessages) {
  std::promise<void> armed;
  auto ready = armed.get_future();
  std::promise<WPARAM> fired;
  // Timers belong to the thread that sets them, so this thread both sets the timer and waits in
  // GetMessage.
  std::thread waiter([&] {
    const UINT_PTR id = SetTimer(0, 0, 1000);
    // The signal comes only after SetTimer. If the clock were stepped before the timer existed,
    // its tick would fall due 1000 ms after the stepped time and GetMessage would never return.
    armed.set_value();
    MSG message;
    GetMessage(&message, 0, 0, 0);
    // A WM_TIMER's wParam is the timer's id, which is nonzero, so 0 here means some other message
    // woke the thread.
    fired.set_value(message.message == WM_TIMER ? message.wParam : 0);
    KillTimer(0, id);
  });
  ready.wait();
  clock_->Advance(milliseconds(1000));
  auto result = fired.get_future();
  // Blocks until the waiter has taken a message, so the wake must come from the clock step alone.
  EXPECT_NE(result.get(), 0u);
  waiter.join();
}

TEST_F(Timers, PumpDescriptorTurnsReadableWhenATimerFallsDue) {
  TestWindow window("Due Timer");
  const int fd = GetMessagePumpDescriptor();
  SetTimer(window.hwnd(), 3, 500);
  // A timeout of 0 only samples the descriptor's readiness, without waiting.
  pollfd check{fd, POLLIN, 0};
  EXPECT_EQ(::poll(&check, 1, 0), 0);
  clock_->Advance(milliseconds(500));
  // The descriptor turns readable from the clock step alone, with nothing posted.
  EXPECT_EQ(::poll(&check, 1, 0), 1);
  EXPECT_EQ(TakeTimerMessages(window.hwnd()), std::vector<WPARAM>{3});
  // Taking the due tick makes the descriptor unreadable again, since the next tick is 500 ms away.
  EXPECT_EQ(::poll(&check, 1, 0), 0);
  KillTimer(window.hwnd(), 3);
}

}  // namespace
}  // namespace kavex::platform::windows
