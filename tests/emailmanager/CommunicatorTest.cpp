// The Email Manager communicator against an in-process manager endpoint: every message text, the
// request wait on a stepping clock, and the answers to the manager's own requests.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ChannelTestSupport.h"
#include "platform/ui/ScriptedUser.h"
#include "src/emailmanager/untCopyData.h"
#include "src/emailmanager/untSYSExtAppCommunicator.h"

namespace kavex {
namespace {

namespace ui = platform::ui;
namespace win = platform::windows;

// The text is compared exactly, so the "\n\r" separators (line feed before carriage return) must
// match what the communicator builds; the third line is the value UserMessageSuffix returns.
const std::string kNotRunning =
    "Could not communicate from Outlook COM Add-In to Kavex Email Manager.\n\r"
    "Make sure Kavex Email Manager is running.\n\r"
    "Make sure Outlook has the correct version of Outlook COM Add-In.";
// Shown as a Plain box when a request wait runs out; the reason after the dash is the same text
// ErrorInfo returns afterwards.
const std::string kTimedOut =
    "Failed to communicate with Kavex Email Manager - Timed out.\n\r"
    "Make sure Kavex Email Manager is up.";
// Shown when a request is made with no manager window to link to; its reason is also kept in
// ErrorInfo and reused later (see AnEmptyAnswerShowsThePreviousReason).
const std::string kCouldNotConnect =
    "Failed to communicate with Kavex Email Manager - Could not connect.\n\r"
    "Make sure Kavex Email Manager is up.";

// The manager's end, in this process: the endpoint for ID 22 with answers set by the test.
struct FakeManager {
  // Debug records are switched off so this endpoint adds none of its own, and ID 22 gives the
  // window the title the communicator searches for.
  FakeManager() {
    endpoint.SetDebugMsg(false);
    endpoint.SetID(22);
    // Points back at ID 21, the ID the communicator's own window carries (see the first test).
    endpoint.SetTargetID(21);
    // Records each block's data value and bytes, with a null pointer kept as an empty string; the
    // returned answer is what the communicator's send sees as the manager's verdict.
    endpoint.SetOnIncoming(
        [this](TCopyData&, std::int32_t data, const void* pointer, std::int32_t size) {
          received.emplace_back(
              data, pointer ? std::string(static_cast<const char*>(pointer), size) : std::string());
          return answer;
        });
    // Logs the request code, runs the test's hook, then sends the configured reply back from
    // inside the handler with data value 1; with no entry for the code nothing is sent and the
    // requester's wait finds no data.
    endpoint.SetOnRequest([this](TCopyData& self, win::WORD request) {
      requests.push_back(request);
      if (onRequest) onRequest(request);
      if (const auto reply = replies.find(request); reply != replies.end()) {
        self.SendData(1, reply->second.data(), static_cast<std::int32_t>(reply->second.size()));
      }
      return 1;
    });
  }
  TCopyData endpoint;
  // 1 is an answer the communicator accepts without a box; tests change it to 0 or -1 to get the
  // warnings.
  std::int32_t answer = 1;
  // An entry mapped to an empty string still sends a block, only with no bytes.
  std::map<win::WORD, std::string> replies;
  // Called before any reply is sent, so a test can act while the requester is still waiting.
  std::function<void(win::WORD)> onRequest;
  std::vector<std::pair<std::int32_t, std::string>> received;
  std::vector<win::WORD> requests;
};

// Inherits the constructors so a test can hand in the stepping clock.
class RecordingCommunicator : public TSYSOutlookZelkCommunicator {
 public:
  using TSYSOutlookZelkCommunicator::TSYSOutlookZelkCommunicator;
  std::vector<std::string> incoming;

 protected:
  // Keeps data that arrives outside a request wait, letting tests check where unrequested blocks
  // end up.
  void ProcessIncoming(const std::string& Data) override { incoming.push_back(Data); }
};

// Prompts raised by the code under test go to the scripted user, and TearDown fails the test if
// any expected box was never shown.
class Communicator : public ::testing::Test {
 protected:
  void TearDown() override { user.verify(); }
  // Queues one expected box of this kind and exact text, dismissed with OK from a single OK
  // button.
  void ExpectBox(ui::PromptKind kind, const std::string& text) {
    user.expect({kind, text, ui::ModalResult::OK, std::nullopt, ui::Buttons::OK, {}});
  }

  // Declared before prompts so the scripted user outlives the prompt service that refers to it,
  // since members are destroyed in reverse order.
  ui::ScriptedUser user;
  ui::ScopedPromptService prompts{user};
  // Shared with communicators that take it, so the five-second request wait ends without real time
  // passing.
  std::shared_ptr<testing::SteppingClock> clock = std::make_shared<testing::SteppingClock>();
};

TEST_F(Communicator, TheEmailManagerLinkIsID21ToID22WithItsNames) {
  TSYSOutlookZelkCommunicator communicator;
  EXPECT_EQ(win::GetWindowText(communicator.CopyData().WinHandle()),
            "Vimbo Ze Software CopyData: #21");
  EXPECT_EQ(communicator.CopyData().TargetID(), 22);
  EXPECT_EQ(communicator.UserTargetName(), "Kavex Email Manager");
  EXPECT_EQ(communicator.UserSourceName(), "Outlook COM Add-In");
  EXPECT_EQ(communicator.UserMessageSuffix(),
            "Make sure Outlook has the correct version of Outlook COM Add-In.");
  EXPECT_EQ(communicator.VersionRequired(), 0);

  // The base class carries generic names and an empty suffix, so its warning has only two lines.
  TSYSExtAppCommunicator general;
  EXPECT_EQ(general.UserSourceName(), "Source");
  EXPECT_EQ(general.UserTargetName(), "Target");
  EXPECT_EQ(general.UserMessageSuffix(), "");
}

TEST_F(Communicator, AnEntryIDReachesTheManagerAsAnsiBytesWithData1) {
  FakeManager manager;
  TSYSOutlookZelkCommunicator communicator;
  // The input ends in two bytes that must reach the manager as the single byte \xE9.
  communicator.SendMailItemEntryID("00000000AB\xC3\xA9");
  ASSERT_EQ(manager.received.size(), 1u);
  EXPECT_EQ(manager.received[0].first, 1);
  EXPECT_EQ(manager.received[0].second, "00000000AB\xE9");
}

// No FakeManager exists, so there is no window for ID 22 and the send fails with the warning.
TEST_F(Communicator, WithTheManagerAbsentTheWarningHasThreeLines) {
  TSYSOutlookZelkCommunicator communicator;
  ExpectBox(ui::PromptKind::Warning, kNotRunning);
  communicator.SendMailItemEntryID("00000000AB");
  EXPECT_FALSE(communicator.TargetAvailable());
}

// A suffix made only of spaces and tabs counts as blank: the text ends after the second line with
// no trailing separator.
TEST_F(Communicator, ABlankSuffixAddsNoThirdLine) {
  TSYSExtAppCommunicator communicator;
  communicator.SetUserMessageSuffix(" \t ");
  ExpectBox(ui::PromptKind::Warning,
            "Could not communicate from Source to Target.\n\rMake sure Target is running.");
  // SendData reports failure as false after showing the box.
  EXPECT_FALSE(communicator.SendData("x"));
}

// Answer 0 gives the failed-operation warning and -1 the update warning; 1 and 7 are both taken as
// success with no box.
TEST_F(Communicator, TheManagersAnswerDecides) {
  struct Case {
    const char* name;
    std::int32_t answer;
    std::optional<std::string> warning;
  };
  const std::vector<Case> cases{
      {"zero_is_not_done", 0,
       "Kavex Email Manager failed to perform operation requested by Outlook COM Add-In."},
      {"below_the_required_version", -1,
       "Kavex Email Manager needs to be updated to a newer build\n\r"
       "to communicate with this version of Outlook COM Add-In.\n\r"
       "Please contact Kavex support."},
      {"its_version", 1, std::nullopt},
      {"a_later_version", 7, std::nullopt},
  };
  FakeManager manager;
  TSYSOutlookZelkCommunicator communicator;
  // One manager and one communicator serve every case; pending() of zero checks that each case's
  // expected box was used up by that case's own send.
  for (const Case& c : cases) {
    manager.answer = c.answer;
    if (c.warning) ExpectBox(ui::PromptKind::Warning, *c.warning);
    EXPECT_EQ(communicator.SendData("entry"), !c.warning.has_value()) << c.name;
    EXPECT_EQ(user.pending(), 0u) << c.name;
  }
  // Every send reached the manager, including those whose answer raised a warning.
  EXPECT_EQ(manager.received.size(), cases.size());
}

// An empty ID is refused before any link is tried: an Error box, not a Warning, and the manager
// gets nothing.
TEST_F(Communicator, AnEmptyEntryIDIsAnErrorAndNothingIsSent) {
  FakeManager manager;
  TSYSOutlookZelkCommunicator communicator;
  ExpectBox(ui::PromptKind::Error, "Invalid EntryID");
  communicator.SendMailItemEntryID("");
  EXPECT_TRUE(manager.received.empty());
}

// Request 100 returns the manager's reply text; after the wait, blocks the manager sends on its
// own go to ProcessIncoming byte for byte.
TEST_F(Communicator, TheSessionGUIDComesBackAndUnrequestedDataGoesToProcessIncomingAfterwards) {
  FakeManager manager;
  manager.replies[100] = "{6F9619FF-8B86-D011-B42D-00C04FC964FF}";
  RecordingCommunicator communicator(clock);
  EXPECT_EQ(communicator.RequestKavexSessionGUID(), "{6F9619FF-8B86-D011-B42D-00C04FC964FF}");
  EXPECT_EQ(manager.requests, (std::vector<win::WORD>{100}));
  EXPECT_TRUE(communicator.ReceivedRequestedInfo());

  // The manager's SendData yields the communicator's answer to the block, here 1.
  EXPECT_EQ(manager.endpoint.SendData(1, "\xE9t\xE9", 3), 1);
  EXPECT_EQ(communicator.incoming, (std::vector<std::string>{"\xE9t\xE9"}));
}

// The manager logs request 100 but sends nothing back, so the wait lasts the stepping clock's five
// seconds and ends with the Timed out box.
TEST_F(Communicator, ASilentManagerTimesOutAfterFiveSeconds) {
  FakeManager manager;
  TSYSOutlookZelkCommunicator communicator(clock);
  ExpectBox(ui::PromptKind::Plain, kTimedOut);
  EXPECT_EQ(communicator.RequestKavexSessionGUID(), "");
  EXPECT_EQ(communicator.ErrorInfo(), "Timed out");
  EXPECT_EQ(communicator.YieldElapsedSecs(), 5);
  EXPECT_EQ(manager.requests, (std::vector<win::WORD>{100}));
}

// The first request has no manager to reach; later a manager appears whose reply is empty, and the
// box for that empty answer still carries the earlier Could not connect reason from ErrorInfo.
TEST_F(Communicator, AnEmptyAnswerShowsThePreviousReason) {
  auto communicator = std::make_unique<TSYSOutlookZelkCommunicator>(clock);
  ExpectBox(ui::PromptKind::Plain, kCouldNotConnect);
  EXPECT_EQ(communicator->RequestKavexSessionGUID(), "");
  EXPECT_EQ(communicator->ErrorInfo(), "Could not connect");

  FakeManager manager;
  manager.replies[100] = "";
  ExpectBox(ui::PromptKind::Plain, kCouldNotConnect);
  EXPECT_EQ(communicator->RequestKavexSessionGUID(), "");
  // The empty block still counts as the requested information having arrived.
  EXPECT_TRUE(communicator->ReceivedRequestedInfo());
  EXPECT_EQ(communicator->RequestDataSync(100, false), "");  // no message without DoShowMessage
}

// Request 1 is left unanswered; while its wait pumps messages, a posted WM_APP makes the trigger
// window start request 2, whose reply ends both the inner and the outer wait with the same text.
TEST_F(Communicator, ASecondRequestDuringTheWaitEndsBothWaitsWithItsAnswer) {
  FakeManager manager;
  manager.replies[2] = "second";
  RecordingCommunicator communicator(clock);
  std::string inner;
  // The first request is not answered; while it waits, a posted message starts the second.
  TMiniWin trigger;
  trigger.SetOnMessage([&](TMiniWin&, win::UINT msg, win::WPARAM, win::LPARAM) {
    if (msg == win::WM_APP) inner = communicator.RequestDataSync(2, false);
    return 0;
  });
  // Only request 1 posts the trigger, so the inner request does not start yet another one.
  manager.onRequest = [&trigger](win::WORD request) {
    if (request == 1) win::PostMessage(trigger.WinHandle(), win::WM_APP, 0, 0);
  };
  // DoShowMessage is true here, yet no box is expected, since the wait ends with data.
  EXPECT_EQ(communicator.RequestDataSync(1, true), "second");
  EXPECT_EQ(inner, "second");
  EXPECT_EQ(manager.requests, (std::vector<win::WORD>{1, 2}));
  // The usual handler is back after both waits.
  manager.endpoint.SendData(1, "later", 5);
  EXPECT_EQ(communicator.incoming, (std::vector<std::string>{"later"}));
}

// The manager posts its own request code 9 with its window in lParam; one pump step dispatches it
// and the communicator answers with an empty block of data value 1, adopting the manager's window
// as its target.
TEST_F(Communicator, TheManagersOwnRequestIsAnsweredWithAnEmptyText) {
  FakeManager manager;
  TSYSOutlookZelkCommunicator communicator;
  const win::HWND addin = communicator.CopyData().WinHandle();
  const auto lParam = static_cast<win::LPARAM>(manager.endpoint.WinHandle());
  ASSERT_TRUE(win::PostMessage(addin, manager.endpoint.RequestMessage(), 9, lParam));
  // False means the pump step met no quit message.
  EXPECT_FALSE(PumpMessageStep());
  ASSERT_EQ(manager.received.size(), 1u);
  EXPECT_EQ(manager.received[0], std::make_pair(1, std::string()));
  EXPECT_EQ(communicator.CopyData().Target(), manager.endpoint.WinHandle());

  // Sent rather than posted, the request's result shows whether the answer was taken.
  EXPECT_EQ(win::SendMessage(addin, manager.endpoint.RequestMessage(), 9, lParam), 1);
  // With the manager now answering 0, the communicator shows the failed-operation warning and its
  // request handler returns 0.
  manager.answer = 0;
  ExpectBox(ui::PromptKind::Warning,
            "Kavex Email Manager failed to perform operation requested by Outlook COM Add-In.");
  EXPECT_EQ(win::SendMessage(addin, manager.endpoint.RequestMessage(), 9, lParam), 0);
}

}  // namespace
}  // namespace kavex
