// TMiniWin and TCopyData on the desktop: titles and IDs, the ping, sending, requests and the pump.
#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ChannelTestSupport.h"
#include "src/emailmanager/untCopyData.h"
#include "src/emailmanager/untMessageStream.h"

namespace kavex {
namespace {

namespace win = platform::windows;
using testing::RawPartner;

// Partner windows in these tests take the title an endpoint looks for when its target ID is 22.
const std::string kTitle22 = "Vimbo Ze Software CopyData: #22";

// A new window reports ID 0 while its title shows #1; SetID retitles it at once.
TEST(MiniWin, IsAHiddenWindowOfItsClassTitledForItsID) {
  TMiniWin mini;
  EXPECT_EQ(mini.ID(), 0);
  EXPECT_EQ(win::GetWindowText(mini.WinHandle()), "Vimbo Ze Software MINI: #1");
  EXPECT_EQ(win::GetClassName(mini.WinHandle()), "VimboZe.Mini");
  mini.SetID(65535);
  EXPECT_EQ(mini.ID(), 65535);
  EXPECT_EQ(win::GetWindowText(mini.WinHandle()), "Vimbo Ze Software MINI: #65535");
}

// The window's lifetime is tied to the object: the destructor destroys it.
TEST(MiniWin, DestroyingTheObjectDestroysItsWindow) {
  auto mini = std::make_unique<TMiniWin>();
  const win::HWND hwnd = mini->WinHandle();
  EXPECT_TRUE(win::IsWindow(hwnd));
  mini.reset();
  EXPECT_FALSE(win::IsWindow(hwnd));
}

// With no OnMessage set, other messages give 0; WM_QUERYENDSESSION is answered 1 by the window
// itself and never reaches the callback, which sees only the WM_APP + 1 message.
TEST(MiniWin, AnswersQueryEndSessionAndPassesOtherMessagesToOnMessage) {
  std::vector<std::tuple<win::UINT, win::WPARAM, win::LPARAM>> seen;  // outlives the window
  TMiniWin mini;
  EXPECT_EQ(win::SendMessage(mini.WinHandle(), win::WM_APP, 1, 2), 0);
  mini.SetOnMessage([&seen](TMiniWin&, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    seen.emplace_back(msg, wParam, lParam);
    return 77;
  });
  EXPECT_EQ(win::SendMessage(mini.WinHandle(), win::WM_QUERYENDSESSION, 0, 0), 1);
  // The callback's return value becomes the message result, and wParam and a negative lParam pass
  // through unchanged.
  EXPECT_EQ(win::SendMessage(mini.WinHandle(), win::WM_APP + 1, 5, -6), 77);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], std::make_tuple(win::WM_APP + 1, win::WPARAM{5}, win::LPARAM{-6}));
}

// A fresh endpoint reports ID 0 under a #1 title, targets ID 1, has no target window, has debug
// records on and has received nothing.
TEST(CopyData, StartsTitledForID1WithPartnerID1AndNoTarget) {
  TCopyData endpoint;
  EXPECT_EQ(endpoint.ID(), 0);
  EXPECT_EQ(win::GetWindowText(endpoint.WinHandle()), "Vimbo Ze Software CopyData: #1");
  EXPECT_EQ(endpoint.TargetID(), 1);
  EXPECT_EQ(endpoint.Target(), 0u);
  EXPECT_TRUE(endpoint.DebugMsg());
  EXPECT_FALSE(endpoint.GotStuff());
  // The three messages are registered by name, so any process registering the same names gets the
  // same message numbers.
  EXPECT_EQ(endpoint.PingMessage(), win::RegisterWindowMessage("Vimbo.Ze.Software.CopyData"));
  EXPECT_EQ(endpoint.RequestMessage(),
            win::RegisterWindowMessage("Vimbo.Ze.Software.CopyData.Request"));
  EXPECT_EQ(endpoint.HereMessage(), win::RegisterWindowMessage("Vimbo.Ze.Software.CopyData.Here"));
}

// With windows for #1 and #2 present, the search settles on 3, stores it as the ID and retitles
// the window.
TEST(CopyData, FindUniqueIDSkipsTheIDsWhoseWindowsExist) {
  TCopyData first, second, third;
  first.SetID(1);
  second.SetID(2);
  EXPECT_EQ(third.FindUniqueID(), 3);
  EXPECT_EQ(third.ID(), 3);
  EXPECT_EQ(win::GetWindowText(third.WinHandle()), "Vimbo Ze Software CopyData: #3");
}

// The ping's result is the endpoint's ID when wParam names that ID and 0 for any other ID.
TEST(CopyData, AnswersThePingForItsOwnIDOnly) {
  TCopyData endpoint;
  endpoint.SetID(22);
  EXPECT_EQ(win::SendMessage(endpoint.WinHandle(), endpoint.PingMessage(), 22, 0), 22);
  EXPECT_EQ(win::SendMessage(endpoint.WinHandle(), endpoint.PingMessage(), 21, 0), 0);
}

// A window with the right title is not enough: LocateTarget also needs it to answer the ping, and
// StillLinked and Target agree with that outcome.
TEST(CopyData, LocatesAPartnerOnlyWhenItsWindowAnswersThePing) {
  struct Case {
    const char* name;
    bool partnerExists;
    bool answersPing;
    bool located;
  };
  for (const Case& c : {Case{"answering_partner", true, true, true},
                        Case{"silent_window_with_the_title", true, false, false},
                        Case{"no_window", false, false, false}}) {
    std::unique_ptr<RawPartner> partner;
    if (c.partnerExists) partner = std::make_unique<RawPartner>(kTitle22, 22, c.answersPing);
    TCopyData endpoint;
    endpoint.SetID(21);
    endpoint.SetTargetID(22);
    EXPECT_EQ(endpoint.LocateTarget(), c.located) << c.name;
    EXPECT_EQ(endpoint.StillLinked(), c.located) << c.name;
    // partner is dereferenced only when located is true, which happens only in the case that
    // creates it.
    EXPECT_EQ(endpoint.Target(), c.located ? partner->hwnd() : 0u) << c.name;
  }
}

TEST(CopyData, OfTwoWindowsWithTheSameIDTheOneFoundFirstIsTheTarget) {
  RawPartner older(kTitle22, 22), newer(kTitle22, 22);
  TCopyData endpoint;
  endpoint.SetTargetID(22);
  ASSERT_TRUE(endpoint.LocateTarget());
  // Which of the two windows FindWindow returns first is left to the system; the test only asks
  // that LocateTarget picks the same one.
  EXPECT_EQ(endpoint.Target(), win::FindWindow(nullptr, kTitle22.c_str()));
}

TEST(CopyData, NoticesThePartnerGoingAway) {
  auto partner = std::make_unique<RawPartner>(kTitle22, 22);
  TCopyData endpoint;
  endpoint.SetTargetID(22);
  ASSERT_TRUE(endpoint.LocateTarget());
  partner.reset();
  EXPECT_FALSE(endpoint.StillLinked());
  // After the partner's window is gone, SendData delivers nothing and returns 0.
  EXPECT_EQ(endpoint.SendData(1, "x", 1), 0);
}

// A partner whose thread stops answering (hung, or stopped by a signal) leaves the sender without
// an answer instead of freezing it; once it answers again, so does the link.
TEST(CopyData, APartnerThatStopsAnsweringIsNoPartner) {
  // Holds the owner thread after it has created the window but before it pumps, so the window
  // exists yet cannot answer.
  std::promise<void> answering;
  // Hands over the owner thread's ID so WM_QUIT can later be posted to that thread's queue.
  std::promise<win::DWORD> ownerThread;
  std::thread owner([&] {
    RawPartner partner(kTitle22, 22);
    ownerThread.set_value(win::GetCurrentThreadId());
    answering.get_future().wait();
    win::MSG msg;
    while (win::GetMessage(&msg, 0, 0, 0)) win::DispatchMessage(&msg);
  });
  const win::DWORD ownerID = ownerThread.get_future().get();
  TCopyData endpoint;
  endpoint.SetTargetID(22);
  // LocateTarget returns false instead of blocking while the window's thread is not pumping.
  EXPECT_FALSE(endpoint.LocateTarget()) << "the partner's thread does not answer yet";
  answering.set_value();
  ASSERT_TRUE(endpoint.LocateTarget());
  EXPECT_TRUE(endpoint.StillLinked());
  // Ending the owner's loop lets the thread destroy the partner window on its way out, so the link
  // is gone after join.
  win::PostThreadMessage(ownerID, win::WM_QUIT, 0, 0);
  owner.join();
  EXPECT_FALSE(endpoint.StillLinked());
}

// The signed data value -5, all four bytes including the embedded NUL, and the sender's window all
// reach the partner, and SendData yields the partner's answer -1.
TEST(CopyData, SendDataCarriesDataBytesAndItsWindowAndYieldsTheAnswer) {
  RawPartner partner(kTitle22, 22);
  partner.answer = -1;
  TCopyData endpoint;
  endpoint.SetTargetID(22);
  ASSERT_TRUE(endpoint.LocateTarget());
  EXPECT_EQ(endpoint.SendData(-5, "ab\0c", 4), -1);
  ASSERT_EQ(partner.blocks.size(), 1u);
  EXPECT_EQ(partner.blocks[0].sender, endpoint.WinHandle());
  EXPECT_EQ(static_cast<std::int32_t>(partner.blocks[0].dwData), -5);
  EXPECT_EQ(partner.blocks[0].bytes, std::string("ab\0c", 4));
}

TEST(CopyData, SendDataWithANullPointerSendsZeroBytes) {
  RawPartner partner(kTitle22, 22);
  TCopyData endpoint;
  endpoint.SetTargetID(22);
  ASSERT_TRUE(endpoint.LocateTarget());
  // A null pointer sends a zero-length block whatever size is given, while a negative size throws
  // instead.
  EXPECT_EQ(endpoint.SendData(1, nullptr, 10), 1);
  ASSERT_EQ(partner.blocks.size(), 1u);
  EXPECT_EQ(partner.blocks[0].cbData, 0u);
  EXPECT_TRUE(partner.blocks[0].bytes.empty());
  EXPECT_THROW(endpoint.SendData(1, "x", -1), std::invalid_argument);
}

// Without an OnIncoming handler the block is answered 0 but GotStuff is still set; once a handler
// is set its return value becomes the message result.
TEST(CopyData, IncomingDataGoesToOnIncomingWhoseResultIsTheAnswer) {
  TCopyData endpoint;
  win::COPYDATASTRUCT record;
  record.dwData = 9;
  record.cbData = 3;
  record.lpData = const_cast<char*>("xyz");
  const auto lParam = reinterpret_cast<win::LPARAM>(&record);
  EXPECT_EQ(win::SendMessage(endpoint.WinHandle(), win::WM_COPYDATA, 0, lParam), 0);
  EXPECT_TRUE(endpoint.GotStuff());

  std::string received;
  endpoint.SetOnIncoming([&received](TCopyData&, std::int32_t data, const void* pointer,
                                     std::int32_t size) {
    received = std::to_string(data) + ":" + std::string(static_cast<const char*>(pointer), size);
    return 42;
  });
  EXPECT_EQ(win::SendMessage(endpoint.WinHandle(), win::WM_COPYDATA, 0, lParam), 42);
  EXPECT_EQ(received, "9:xyz");
}

// The requester named in lParam becomes the target even when no OnRequest is set and the result is
// 0; with a handler, only the low 16 bits of wParam reach it, so 0x1FFFF arrives as 0xFFFF.
TEST(CopyData, ARequestMakesTheRequesterTheTargetAndIsAnsweredByOnRequest) {
  RawPartner requester("someone", 5);
  TCopyData endpoint;
  const auto lParam = static_cast<win::LPARAM>(requester.hwnd());
  EXPECT_EQ(win::SendMessage(endpoint.WinHandle(), endpoint.RequestMessage(), 7, lParam), 0);
  EXPECT_EQ(endpoint.Target(), requester.hwnd());
  win::WORD seen = 0;
  endpoint.SetOnRequest([&seen](TCopyData&, win::WORD request) {
    seen = request;
    return 3;
  });
  EXPECT_EQ(win::SendMessage(endpoint.WinHandle(), endpoint.RequestMessage(), 0x1FFFF, lParam), 3);
  EXPECT_EQ(seen, 0xFFFF);
}

TEST(CopyData, RequestDataPostsToALinkedTargetOnly) {
  TCopyData endpoint;
  endpoint.SetTargetID(22);
  endpoint.RequestData(100, false);  // nobody there: nothing is posted, nothing waits

  RawPartner partner(kTitle22, 22);
  ASSERT_TRUE(endpoint.LocateTarget());
  endpoint.RequestData(100, false);
  ASSERT_EQ(partner.requests.size(), 1u);  // the one pump step dispatched it
  EXPECT_EQ(partner.requests[0].code, 100);
  EXPECT_EQ(partner.requests[0].requester, endpoint.WinHandle());
}

// Both endpoints live on this thread, so the reply can only arrive if RequestData keeps pumping;
// the timer makes the partner answer a few pump steps after the request.
TEST(CopyData, RequestDataWithWaitPumpsUntilTheDataArrives) {
  // The partner answers from a timer, so the data comes after several pump steps.
  TCopyData partner;
  partner.SetDebugMsg(false);
  partner.SetID(22);
  // Only starts the timer and returns, so no data exists yet when the request has been handled.
  partner.SetOnRequest([](TCopyData& self, win::WORD) {
    win::SetTimer(self.WinHandle(), 1, win::USER_TIMER_MINIMUM);
    return 1;
  });
  // WM_TIMER is not handled by TCopyData itself and reaches OnMessage.
  partner.SetOnMessage([&partner](TMiniWin&, win::UINT msg, win::WPARAM, win::LPARAM) {
    if (msg == win::WM_TIMER) {
      // Killed first so the reply is sent only once.
      win::KillTimer(partner.WinHandle(), 1);
      partner.SendData(1, "late", 4);
    }
    return 0;
  });
  TCopyData endpoint;
  endpoint.SetTargetID(22);
  std::string received;
  endpoint.SetOnIncoming(
      [&received](TCopyData&, std::int32_t, const void* pointer, std::int32_t size) {
        received.assign(static_cast<const char*>(pointer), size);
        return 1;
      });
  ASSERT_TRUE(endpoint.LocateTarget());
  endpoint.RequestData(5, true);
  EXPECT_TRUE(endpoint.GotStuff());
  EXPECT_EQ(received, "late");
}

// A quit message already queued ends the wait at once with no data, although the request was still
// posted and received, and the quit stays queued with its exit code for an outer loop.
TEST(CopyData, RequestDataWithWaitEndsAtAQuitMessageAndLeavesItQueued) {
  RawPartner partner(kTitle22, 22);  // takes the request and never answers
  TCopyData endpoint;
  endpoint.SetTargetID(22);
  ASSERT_TRUE(endpoint.LocateTarget());
  win::PostQuitMessage(3);
  endpoint.RequestData(5, true);
  EXPECT_FALSE(endpoint.GotStuff());
  EXPECT_EQ(partner.requests.size(), 1u);
  win::MSG message;
  ASSERT_TRUE(win::PeekMessage(&message, 0, 0, 0, win::PM_REMOVE));
  EXPECT_EQ(message.message, win::WM_QUIT);
  EXPECT_EQ(message.wParam, 3u);
}

// WriteStream sends the whole stream as one block with the given data value, returns the partner's
// answer and rewinds the stream; ReadStream replaces the stream's old content and rewinds it, and
// a null pointer leaves the stream empty.
TEST(CopyData, StreamsTravelWholeAndAreReadBackFromTheStart) {
  RawPartner partner(kTitle22, 22);
  TCopyData endpoint;
  endpoint.SetTargetID(22);
  ASSERT_TRUE(endpoint.LocateTarget());
  TMessageStream out;
  out.WriteInString("entry");
  out.WriteInInteger(12);
  EXPECT_EQ(endpoint.WriteStream(4, out), 1);
  EXPECT_EQ(out.Position(), 0);
  ASSERT_EQ(partner.blocks.size(), 1u);
  EXPECT_EQ(partner.blocks[0].dwData, 4u);

  TMessageStream in;
  in.WriteInString("old content");
  const std::string& bytes = partner.blocks[0].bytes;
  endpoint.ReadStream(in, bytes.data(), static_cast<std::int32_t>(bytes.size()));
  EXPECT_EQ(in.Position(), 0);
  EXPECT_EQ(in.ReadOutString(), "entry");
  EXPECT_EQ(in.ReadOutInteger(), 12);
  endpoint.ReadStream(in, nullptr, 8);
  EXPECT_EQ(in.Size(), 0);
}

// One step dispatches everything already waiting, in posting order, and returns false when no quit
// message is met.
TEST(PumpStep, DispatchesWhatWaitsInOrderAndStopsAtAQuitWhichStaysQueued) {
  std::vector<win::WPARAM> order;
  TMiniWin mini;
  mini.SetOnMessage([&order](TMiniWin&, win::UINT msg, win::WPARAM wParam, win::LPARAM) {
    if (msg == win::WM_APP) order.push_back(wParam);
    return 0;
  });
  win::PostMessage(mini.WinHandle(), win::WM_APP, 1, 0);
  win::PostMessage(mini.WinHandle(), win::WM_APP, 2, 0);
  EXPECT_FALSE(PumpMessageStep());
  EXPECT_EQ(order, (std::vector<win::WPARAM>{1, 2}));

  win::PostMessage(mini.WinHandle(), win::WM_APP, 3, 0);
  win::PostQuitMessage(9);
  // With a quit queued after WM_APP 3, the step dispatches 3, returns true and leaves the quit
  // message in the queue.
  EXPECT_TRUE(PumpMessageStep());
  EXPECT_TRUE(PumpMessageStep());  // the quit message is still there for the next loop
  EXPECT_EQ(order.back(), 3u);
  win::MSG message;
  ASSERT_TRUE(win::PeekMessage(&message, 0, 0, 0, win::PM_REMOVE));
  EXPECT_EQ(message.message, win::WM_QUIT);
  EXPECT_EQ(message.wParam, 9u);
}

}  // namespace
}  // namespace kavex
