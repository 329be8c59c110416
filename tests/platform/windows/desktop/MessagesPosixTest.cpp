// The stand-in's own side of messages: frames from a peer on the wire, and the descriptor that
// tells an event loop when to pump.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>

#include <thread>

#include "DesktopTestSupport.h"
#include "platform/windows/desktop/Desktop.h"
#include "platform/windows/desktop/Session.h"
#include "platform/windows/desktop/WindowRecord.h"
#include "platform/windows/desktop/Wire.h"

namespace kavex::platform::windows {
namespace {

using testing::PumpUntil;
using testing::TestWindow;

bool Readable(int fd) {
  pollfd check{fd, POLLIN, 0};
  return ::poll(&check, 1, 0) == 1;
}

// Another process of the user writes frames to the window's endpoint as the wire code does: a
// WM_COPYDATA without its record carries only the peer's number, which must never become a pointer.
TEST(Messages, CopyDataWithoutItsRecordFromAPeerIsRefused) {
  struct Case {
    const char* name;
    desktop::FrameKind kind;
  };
  const Case cases[] = {{"sentWithoutRecord", desktop::FrameKind::Send},
                        {"posted", desktop::FrameKind::Post}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool seen = false;
    TestWindow window("Copy Data Target",
                      [&seen](UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
                        if (message != WM_COPYDATA) return std::nullopt;
                        seen = true;  // the pointer is not followed: seeing it is the fault
                        return 1;
                      });
    desktop::Session& session = desktop::Session::Get();
    const auto record = desktop::ReadRecord(session.Folder(), window.hwnd());
    ASSERT_TRUE(record);
    int error = 0;
    const desktop::UniqueFd peer =
        desktop::ConnectEndpoint(session.Folder(), record->endpoint, error);
    ASSERT_TRUE(peer.Valid()) << error;
    desktop::FrameHeader header;
    header.kind = c.kind;
    header.hwnd = window.hwnd();
    header.message = WM_COPYDATA;
    header.lParam = 0x4141414141;
    const desktop::FrameBytes frame = desktop::EncodeHeader(header);
    ASSERT_EQ(::send(peer.Get(), frame.data(), frame.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(frame.size()));
    bool closed = false;
    ASSERT_TRUE(PumpUntil([&] {
      std::byte answer[desktop::kFrameHeaderSize];
      closed = closed || ::recv(peer.Get(), answer, sizeof answer, MSG_DONTWAIT) == 0;
      return closed || seen;
    }));
    EXPECT_FALSE(seen);
    EXPECT_TRUE(closed);
  }
}

TEST(Messages, PumpDescriptorIsReadableExactlyWhileThereIsSomethingToPump) {
  TestWindow window("Pumped By A Loop", [](UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (message == WM_USER) return 8;
    return std::nullopt;
  });
  const int fd = GetMessagePumpDescriptor();
  MSG message;
  while (PeekMessage(&message, 0, 0, 0, PM_REMOVE)) {
  }
  EXPECT_FALSE(Readable(fd));

  // A message posted from another thread.
  std::thread([&] { PostMessage(window.hwnd(), WM_USER + 1, 0, 0); }).join();
  EXPECT_TRUE(Readable(fd));
  ASSERT_TRUE(PeekMessage(&message, 0, 0, 0, PM_REMOVE));
  EXPECT_FALSE(Readable(fd));

  // A message sent from another thread, answered when the loop pumps.
  LRESULT answer = 0;
  std::thread sender([&] { answer = SendMessage(window.hwnd(), WM_USER, 0, 0); });
  pollfd wait{fd, POLLIN, 0};
  ASSERT_EQ(::poll(&wait, 1, 30000), 1);
  EXPECT_FALSE(PeekMessage(&message, 0, 0, 0, PM_REMOVE));  // answered inside, nothing posted
  sender.join();
  EXPECT_EQ(answer, 8);
  EXPECT_FALSE(Readable(fd));

  PostQuitMessage(0);
  EXPECT_TRUE(Readable(fd));
  EXPECT_TRUE(PeekMessage(&message, 0, 0, 0, PM_REMOVE));
  EXPECT_FALSE(Readable(fd));
}

TEST(Messages, PostingToNoThreadSaysWhy) {
  EXPECT_FALSE(PostThreadMessage(0xFFFFFFF0u, WM_USER, 0, 0));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_THREAD_ID);
}

}  // namespace
}  // namespace kavex::platform::windows
