// Windows of two real processes meeting on the desktop: finding by title, registered messages,
// WM_COPYDATA, posting, sending to each other at once, and a killed process's window.
#include <random>
#include <string>
#include <vector>

#include "TwoProcessFixture.h"

namespace kavex::platform::windows {
namespace {

using testing::PumpUntil;
using testing::TestWindow;
using testing::TwoProcesses;

TEST_F(TwoProcesses, FindsThePeerByTitleAndGetsTheAnswerToARegisteredMessage) {
  DWORD process = 0;
  // The window found by its title must belong to the spawned peer process.
  EXPECT_NE(GetWindowThreadProcessId(peerWindow_, &process), 0u);
  EXPECT_EQ(process, static_cast<DWORD>(peer_->Id()));
  EXPECT_EQ(GetClassName(peerWindow_), "KavexTestPeer");
  EXPECT_EQ(GetWindowText(peerWindow_), title_);
  // The class name, given in lower case, still matches the peer's class.
  EXPECT_EQ(FindWindow("kavextestpeer", title_.c_str()), peerWindow_);
  EXPECT_TRUE(IsWindow(peerWindow_));

  // The peer answers Kavex.Test.Add with the sum of its parameters: 40 + 2 = 42.
  EXPECT_EQ(SendMessage(peerWindow_, Message("Kavex.Test.Add"), 40, 2), 42);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  // The name is registered without case: the peer's number is the same.
  EXPECT_EQ(SendMessage(peerWindow_, Message("KAVEX.TEST.ADD"), 1, -3), -2);
}

TEST_F(TwoProcesses, CopyDataBlocksArriveWhole) {
  TestWindow mine("Copy Data Sender");
  // The fixed seed makes the same bytes on every run.
  std::mt19937_64 random(7);
  // The sizes are an empty block with a null data pointer, a single byte and one mebibyte.
  for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{1} << 20}) {
    std::vector<unsigned char> bytes(size);
    for (auto& byte : bytes) byte = static_cast<unsigned char>(random());
    // dwData differs for each size, so an answer meant for one record cannot match another.
    COPYDATASTRUCT record{0x5A5A0000u + size, static_cast<DWORD>(size),
                          bytes.empty() ? nullptr : bytes.data()};
    // The expected answer is the 64-bit FNV-1a hash of the bytes XORed with dwData. Any lost,
    // added or changed byte on the peer's side changes it.
    const LRESULT expected =
        static_cast<LRESULT>(testing::Fnv1a64(bytes.data(), bytes.size()) ^ record.dwData);
    EXPECT_EQ(SendMessage(peerWindow_, WM_COPYDATA, mine.hwnd(), reinterpret_cast<LPARAM>(&record)),
              expected)
        << size << " bytes";
  }
}

TEST_F(TwoProcesses, PostedMessagesAreDispatchedByThePeersPumpInOrder) {
  const UINT forwarded = Message("Kavex.Test.Forwarded");
  std::vector<WPARAM> tokens;
  TestWindow mine("Forward Receiver",
                  [&](UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
                    if (message != forwarded) return std::nullopt;
                    tokens.push_back(wParam);
                    return 0;
                  });
  // Each post carries a token and our window in lParam. The test expects the peer to send each
  // token back as Kavex.Test.Forwarded, in posting order 1 to 20.
  for (WPARAM token = 1; token <= 20; ++token) {
    ASSERT_TRUE(PostMessage(peerWindow_, Message("Kavex.Test.Forward"), token,
                            static_cast<LPARAM>(mine.hwnd())));
  }
  ASSERT_TRUE(PumpUntil([&] { return tokens.size() == 20; }));
  for (WPARAM token = 1; token <= 20; ++token) EXPECT_EQ(tokens[token - 1], token);
}

TEST_F(TwoProcesses, BothSendToEachOtherAtOnceWithoutDeadlock) {
  const UINT add = Message("Kavex.Test.Add");
  const UINT stressDone = Message("Kavex.Test.StressDone");
  // Counts the Kavex.Test.Add messages our window has answered.
  int answered = 0;
  std::optional<WPARAM> peerCorrect;
  TestWindow mine("Both Sending",
                  [&](UINT message, WPARAM wParam, LPARAM lParam) -> std::optional<LRESULT> {
                    if (message == add) {
                      ++answered;
                      return static_cast<LRESULT>(wParam) + lParam;
                    }
                    if (message == stressDone) peerCorrect = wParam;
                    return std::nullopt;
                  });
  // We wait for the peer, which sends to us before it answers: both wait for each other.
  EXPECT_EQ(testing::SendWithin(peerWindow_, Message("Kavex.Test.CallBack"), mine.hwnd(), 0), 1042);
  // Our window answered exactly once while our own send was still waiting for the peer.
  EXPECT_EQ(answered, 1);

  // Both keep sending to each other at the same time.
  constexpr WPARAM kRounds = 300;
  // The peer starts sending Add to us kRounds times while we send Add to it just as often. It
  // reports through StressDone how many answers it found correct.
  ASSERT_TRUE(PostMessage(peerWindow_, Message("Kavex.Test.Stress"), kRounds,
                          static_cast<LPARAM>(mine.hwnd())));
  for (WPARAM i = 0; i < kRounds; ++i) {
    // Each of our sends expects i + 1, and while it waits, the peer's sends to us must still be
    // answered.
    ASSERT_EQ(testing::SendWithin(peerWindow_, add, i, 1), static_cast<LRESULT>(i + 1));
  }
  ASSERT_TRUE(PumpUntil([&] { return peerCorrect.has_value(); }));
  EXPECT_EQ(*peerCorrect, kRounds);
  // One answer from the call-back plus 300 from the stress rounds gives 301.
  EXPECT_EQ(answered, 1 + static_cast<int>(kRounds));
}

TEST_F(TwoProcesses, AHungPeerTimesOutAndRecovers) {
  const UINT add = Message("Kavex.Test.Add");
  // A suspended peer cannot take any messages, as a hung program would not.
  test::SuspendProcess(peer_->Id());
  LRESULT result = 99;
  EXPECT_FALSE(SendMessageTimeout(peerWindow_, add, 1, 1, SMTO_NORMAL, 100, &result));
  EXPECT_EQ(GetLastError(), ERROR_TIMEOUT);
  // The result started at 99, so this shows that a timed-out send sets it to 0.
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(IsWindow(peerWindow_));  // hung is not gone
  test::ResumeProcess(peer_->Id());
  // After resuming, the peer answers again: 2 + 3 = 5.
  EXPECT_EQ(SendMessage(peerWindow_, add, 2, 3), 5);
}

TEST_F(TwoProcesses, AClosedPeerEndsAndItsWindowGoes) {
  ASSERT_TRUE(PostMessage(peerWindow_, WM_CLOSE, 0, 0));
  // The peer ends with exit code 0 after closing its window.
  EXPECT_EQ(peer_->Wait(), 0);
  EXPECT_EQ(FindWindow(nullptr, title_.c_str()), 0u);
  EXPECT_FALSE(IsWindow(peerWindow_));
}

TEST_F(TwoProcesses, AKilledPeersWindowDisappears) {
  peer_->Kill();
  // Not yet waited for, the killed process already counts as ended.
  ASSERT_TRUE(PumpUntil([this] { return !IsWindow(peerWindow_); }));
  peer_->Wait();
  EXPECT_EQ(FindWindow(nullptr, title_.c_str()), 0u);
  // A send to the dead handle answers 0 and sets ERROR_INVALID_WINDOW_HANDLE. A post fails the
  // same way, and the window's text reads as empty.
  EXPECT_EQ(SendMessage(peerWindow_, Message("Kavex.Test.Add"), 1, 1), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
  EXPECT_FALSE(PostMessage(peerWindow_, Message("Kavex.Test.Add"), 1, 1));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
  EXPECT_EQ(GetWindowText(peerWindow_), "");
}

}  // namespace
}  // namespace kavex::platform::windows
