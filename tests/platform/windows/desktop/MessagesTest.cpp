// Messages within one process: registered numbers, the queue's order, WM_QUIT, sending to windows
// of this and other threads, waiting for input.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <latch>
#include <stdexcept>
#include <thread>
#include <vector>

#include "DesktopTestSupport.h"
#include "platform/windows/desktop/Desktop.h"

namespace kavex::platform::windows {
namespace {

using testing::TestWindow;

// A thread that owns one window and pumps until the window is closed.
class WindowThread {
 public:
  // The thread makes the window and then pumps. The constructor blocks on the future until the
  // handle is set, so hwnd() is usable as soon as construction returns.
  explicit WindowThread(testing::MessageHandler handler) {
    std::promise<HWND> made;
    auto ready = made.get_future();
    thread_ = std::thread([&made, handler = std::move(handler)]() mutable {
      TestWindow window(
          "Window Thread",
          [handler](UINT message, WPARAM wParam, LPARAM lParam) -> std::optional<LRESULT> {
            // WM_DESTROY posts WM_QUIT so that GetMessage returns false and the thread ends. The
            // caller's handler still sees the message.
            if (message == WM_DESTROY) PostQuitMessage(0);
            return handler(message, wParam, lParam);
          });
      made.set_value(window.hwnd());
      MSG message;
      while (GetMessage(&message, 0, 0, 0)) DispatchMessage(&message);
    });
    hwnd_ = ready.get();
  }
  ~WindowThread() {
    // The window is closed from its own queue, and join then waits until the pumping thread has
    // left its loop.
    PostMessage(hwnd_, WM_CLOSE, 0, 0);
    thread_.join();
  }
  HWND hwnd() const { return hwnd_; }

 private:
  std::thread thread_;
  HWND hwnd_ = 0;
};

// Numbers fall within kFirstRegisteredMessage to kLastRegisteredMessage and differ between names.
// They repeat for the same name in any case and from any thread. An empty name or one of 256
// characters throws.
TEST(Messages, RegisteredNumbersAreStableAndIgnoreCase) {
  const UINT ping = RegisterWindowMessage("Vimbo.Ze.Software.CopyData");
  const UINT request = RegisterWindowMessage("Vimbo.Ze.Software.CopyData.Request");
  const UINT here = RegisterWindowMessage("Vimbo.Ze.Software.CopyData.Here");
  for (const UINT number : {ping, request, here}) {
    EXPECT_GE(number, kFirstRegisteredMessage);
    EXPECT_LE(number, kLastRegisteredMessage);
  }
  EXPECT_NE(ping, request);
  EXPECT_NE(request, here);
  EXPECT_EQ(RegisterWindowMessage("Vimbo.Ze.Software.CopyData"), ping);
  EXPECT_EQ(RegisterWindowMessage("VIMBO.ZE.SOFTWARE.COPYDATA"), ping);
  EXPECT_EQ(RegisterWindowMessage("vimbo.ze.software.copydata.request"), request);
  // Another thread of the process gets the same numbers.
  UINT fromThread = 0;
  std::thread([&] {
    fromThread = RegisterWindowMessage("Vimbo.Ze.Software.CopyData.Here");
  }).join();
  EXPECT_EQ(fromThread, here);
  EXPECT_THROW(RegisterWindowMessage(""), std::invalid_argument);
  EXPECT_THROW(RegisterWindowMessage(std::string(256, 'n')), std::invalid_argument);
}

// Three posts go to the window (wParam 1, 3, 4) and one to the thread (wParam 2). The checks trace
// the filters: a peek without removal sees 1, a WM_APP range takes 4 out of order,
// HWND_THREAD_ONLY takes 2 with hwnd 0, and the window filter leaves 1 then 3.
TEST(Messages, PostedMessagesComeInOrderThroughTheFilters) {
  TestWindow window("Queue Order");
  ASSERT_TRUE(PostMessage(window.hwnd(), WM_USER + 1, 1, 0));
  ASSERT_TRUE(PostMessage(0, WM_USER + 2, 2, 0));  // to the thread itself
  ASSERT_TRUE(PostMessage(window.hwnd(), WM_USER + 3, 3, 0));
  ASSERT_TRUE(PostMessage(window.hwnd(), WM_APP, 4, 0));

  MSG message;
  ASSERT_TRUE(PeekMessage(&message, 0, 0, 0, PM_NOREMOVE));  // looking leaves it in place
  EXPECT_EQ(message.wParam, 1u);
  ASSERT_TRUE(PeekMessage(&message, 0, WM_APP, WM_APP, PM_REMOVE));
  EXPECT_EQ(message.wParam, 4u);
  ASSERT_TRUE(PeekMessage(&message, HWND_THREAD_ONLY, 0, 0, PM_REMOVE));
  EXPECT_EQ(message.message, WM_USER + 2);
  EXPECT_EQ(message.hwnd, 0u);
  std::vector<WPARAM> rest;
  while (PeekMessage(&message, window.hwnd(), 0, 0, PM_REMOVE)) rest.push_back(message.wParam);
  EXPECT_EQ(rest, (std::vector<WPARAM>{1, 3}));
  EXPECT_FALSE(PeekMessage(&message, 0, 0, 0, PM_REMOVE));
}

// WM_QUIT posted between two messages still comes after both. GetMessage returns false for it with
// the exit code 7, and it is delivered only once.
TEST(Messages, QuitComesAfterThePostedMessagesAndEndsGetMessage) {
  ASSERT_TRUE(PostMessage(0, WM_USER, 1, 0));
  PostQuitMessage(7);
  ASSERT_TRUE(PostMessage(0, WM_USER, 2, 0));
  MSG message;
  ASSERT_TRUE(GetMessage(&message, 0, 0, 0));
  EXPECT_EQ(message.wParam, 1u);
  ASSERT_TRUE(GetMessage(&message, 0, 0, 0));
  EXPECT_EQ(message.wParam, 2u);
  // A filter that matches nothing still lets WM_QUIT through.
  EXPECT_FALSE(GetMessage(&message, 0, WM_APP, WM_APP));
  EXPECT_EQ(message.message, WM_QUIT);
  EXPECT_EQ(message.wParam, 7u);
  EXPECT_FALSE(PeekMessage(&message, 0, 0, 0, PM_REMOVE));
}

// A send to the own thread's window runs the procedure at once. WM_USER gives 20 * 2 + 2 = 42, and
// WM_COPYDATA gives dwData + cbData = 100 + 4 = 104. The post waits in the queue until dispatched
// and gives 1 * 2 + 1 = 3.
TEST(Messages, DispatchCallsTheWindowProcedureAndSendToOwnWindowCallsItDirectly) {
  std::vector<UINT> seen;
  TestWindow window("Own Window",
                    [&seen](UINT message, WPARAM wParam, LPARAM lParam) -> std::optional<LRESULT> {
                      seen.push_back(message);
                      if (message == WM_COPYDATA) {
                        const auto* record = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
                        return static_cast<LRESULT>(record->dwData + record->cbData);
                      }
                      if (message == WM_USER) return static_cast<LRESULT>(wParam) * 2 + lParam;
                      return std::nullopt;
                    });
  // Creating the window may already have called the handler, so seen is cleared to hold only what
  // the test causes.
  seen.clear();
  EXPECT_EQ(SendMessage(window.hwnd(), WM_USER, 20, 2), 42);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  char bytes[5] = "abcd";
  COPYDATASTRUCT record{100, 4, bytes};
  EXPECT_EQ(SendMessage(window.hwnd(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&record)), 104);
  ASSERT_TRUE(PostMessage(window.hwnd(), WM_USER, 1, 1));
  MSG message;
  ASSERT_TRUE(PeekMessage(&message, 0, 0, 0, PM_REMOVE));
  // WM_USER is not a key message, so TranslateMessage has nothing to translate and returns false.
  EXPECT_FALSE(TranslateMessage(&message));
  EXPECT_EQ(DispatchMessage(&message), 3);
  EXPECT_EQ(seen, (std::vector<UINT>{WM_USER, WM_COPYDATA, WM_USER}));
}

// On the own thread, the procedure's exception comes out of SendMessage and DispatchMessage. For a
// send from another thread, it comes out of whichever of MsgWaitForInput or PeekMessage handled
// that send, and the sender gets 0.
TEST(Messages, AnErrorOfAWindowProcedureGoesOnFromTheReceiversMessageFunction) {
  TestWindow window("Throwing", [](UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (message == WM_USER) throw std::runtime_error("the procedure failed");
    return std::nullopt;
  });
  EXPECT_THROW(SendMessage(window.hwnd(), WM_USER, 0, 0), std::runtime_error);
  ASSERT_TRUE(PostMessage(window.hwnd(), WM_USER, 0, 0));
  MSG message;
  ASSERT_TRUE(PeekMessage(&message, 0, 0, 0, PM_REMOVE));
  EXPECT_THROW(DispatchMessage(&message), std::runtime_error);

  // Sent from another thread: the sender is answered 0, our pump goes on with the error.
  LRESULT answer = 99;
  std::thread sender([&] { answer = SendMessage(window.hwnd(), WM_USER, 0, 0); });
  bool thrown = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // The loop ends either when the error surfaces or when 30 seconds have passed, so a lost error
  // fails the test instead of hanging it.
  while (!thrown && std::chrono::steady_clock::now() < deadline) {
    try {
      MsgWaitForInput(50);
      PeekMessage(&message, 0, 0, 0, PM_REMOVE);
    } catch (const std::runtime_error&) {
      thrown = true;
    }
  }
  sender.join();
  EXPECT_TRUE(thrown);
  EXPECT_EQ(answer, 0);
}

// The window is destroyed when the block ends, leaving a stale handle. Send gives 0 with
// ERROR_INVALID_WINDOW_HANDLE, SendMessageTimeout fails and resets result from 99 to 0, and the
// post fails. Handle 0 and an unused thread id fail too.
TEST(Messages, WindowsThatAreGoneAnswerZeroAndSayWhy) {
  HWND gone = 0;
  {
    TestWindow window("Gone Soon");
    gone = window.hwnd();
  }
  EXPECT_EQ(SendMessage(gone, WM_USER, 1, 1), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
  LRESULT result = 99;
  EXPECT_FALSE(SendMessageTimeout(gone, WM_USER, 1, 1, SMTO_NORMAL, 100, &result));
  EXPECT_EQ(result, 0);
  EXPECT_FALSE(PostMessage(gone, WM_USER, 1, 1));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
  EXPECT_EQ(SendMessage(0, WM_USER, 1, 1), 0);
  EXPECT_FALSE(PostThreadMessage(0xFFFFFFF0u, WM_USER, 0, 0));
}

// WM_COPYDATA must be sent, so posting fails with ERROR_MESSAGE_SYNC_ONLY. A record claiming 10
// bytes at a null pointer is answered 0 with ERROR_INVALID_PARAMETER, and the handler is not run.
TEST(Messages, CopyDataCanOnlyBeSent) {
  TestWindow window("Sync Only");
  EXPECT_FALSE(PostMessage(window.hwnd(), WM_COPYDATA, 0, 0));
  EXPECT_EQ(GetLastError(), ERROR_MESSAGE_SYNC_ONLY);
  COPYDATASTRUCT broken{1, 10, nullptr};
  EXPECT_EQ(SendMessage(window.hwnd(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&broken)), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

// Across threads, the receiver sees the block at an address other than the sender's buffer. The
// hash of all 4096 bytes, XORed with dwData 0x77, must still match, so content and dwData both
// arrive whole.
TEST(Messages, AnotherThreadsWindowAnswersWithItsOwnCopyOfTheBytes) {
  const void* receivedAt = nullptr;
  WindowThread other(
      [&receivedAt](UINT message, WPARAM wParam, LPARAM lParam) -> std::optional<LRESULT> {
        if (message == WM_USER) return static_cast<LRESULT>(wParam + 1);
        if (message == WM_COPYDATA) {
          const auto* record = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
          receivedAt = record->lpData;
          return static_cast<LRESULT>(testing::Fnv1a64(record->lpData, record->cbData) ^
                                      record->dwData);
        }
        return std::nullopt;
      });
  EXPECT_EQ(SendMessage(other.hwnd(), WM_USER, 41, 0), 42);
  std::vector<unsigned char> bytes(4096);
  // i * 7 truncated to a byte gives a pattern without long runs. For example, byte 37 is 259 mod
  // 256 = 3.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(i * 7);
  COPYDATASTRUCT record{0x77, static_cast<DWORD>(bytes.size()), bytes.data()};
  EXPECT_EQ(SendMessage(other.hwnd(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&record)),
            static_cast<LRESULT>(testing::Fnv1a64(bytes.data(), bytes.size()) ^ 0x77));
  EXPECT_NE(receivedAt, nullptr);
  EXPECT_NE(receivedAt, bytes.data());
}

TEST(Messages, ThreadsSendingToEachOtherAnswerWhileTheyWait) {
  const UINT ask = RegisterWindowMessage("Kavex.Test.AskBack");
  int answeredWhileWaiting = 0;
  TestWindow mine("Asked Back", [&](UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
    if (message != WM_USER) return std::nullopt;
    ++answeredWhileWaiting;
    return static_cast<LRESULT>(wParam) * 10;
  });
  // The other thread's window, asked by us, asks our window before it answers: both threads wait
  // for each other at the same moment.
  WindowThread other([ask](UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
    // wParam carries the asking window's handle. Asking it back with 4 gives 40, and adding 2
    // gives 42. If the send back times out, the value becomes -1000 + 2, which fails the check
    // below.
    if (message != ask) return std::nullopt;
    return testing::SendWithin(static_cast<HWND>(wParam), WM_USER, 4, 0).value_or(-1000) + 2;
  });
  EXPECT_EQ(testing::SendWithin(other.hwnd(), ask, mine.hwnd(), 0), 42);
  // The handler of mine ran exactly once, while this thread was itself waiting inside SendWithin.
  EXPECT_EQ(answeredWhileWaiting, 1);
}

// The busy thread makes its window, signals made, then blocks on release without pumping. A 50 ms
// send therefore fails with ERROR_TIMEOUT and result 0.
TEST(Messages, SendMessageTimeoutGivesUpOnAThreadThatDoesNotPump) {
  std::latch made(1);
  std::latch release(1);
  HWND hwnd = 0;
  std::thread busy([&] {
    TestWindow window("Not Pumping", [](UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
      if (message == WM_USER) return 5;
      return std::nullopt;
    });
    hwnd = window.hwnd();
    made.count_down();
    release.wait();
    // The send that gave up is still answered (to no one) when the thread pumps at last.
    MSG message;
    // This peek lets the pending send run after its sender has already given up, before the window
    // is destroyed.
    PeekMessage(&message, 0, 0, 0, PM_REMOVE);
  });
  made.wait();
  LRESULT result = 99;
  EXPECT_FALSE(SendMessageTimeout(hwnd, WM_USER, 0, 0, SMTO_NORMAL, 50, &result));
  EXPECT_EQ(GetLastError(), ERROR_TIMEOUT);
  EXPECT_EQ(result, 0);
  release.count_down();
  busy.join();
}

// MsgWaitForInput(0) returns false at once on an empty queue. WaitMessage must answer the sent
// WM_USER with 3 while it waits. The later post stays queued for the PeekMessage below.
TEST(Messages, WaitingForInputAnswersSentMessagesAndEndsOnAPost) {
  TestWindow window("Waiting", [](UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (message == WM_USER) return 3;
    return std::nullopt;
  });
  EXPECT_FALSE(MsgWaitForInput(0));
  LRESULT answer = 0;
  std::thread sender([&] {
    answer = SendMessage(window.hwnd(), WM_USER, 0, 0);
    PostMessage(window.hwnd(), WM_USER + 1, 0, 0);
  });
  WaitMessage();
  sender.join();
  EXPECT_EQ(answer, 3);
  MSG message;
  ASSERT_TRUE(PeekMessage(&message, 0, 0, 0, PM_REMOVE));
  EXPECT_EQ(message.message, WM_USER + 1);
}

}  // namespace
}  // namespace kavex::platform::windows
