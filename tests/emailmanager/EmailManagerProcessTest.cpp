// The add-in's communicator and the stand-in kavex-email-manager as two real processes.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ManagerStop.h"
#include "platform/ui/ScriptedUser.h"
#include "platform/windows/desktop/Desktop.h"
#include "platform/windows/desktop/DesktopTestSupport.h"
#include "platform/windows/system/Guid.h"
#include "platform/windows/system/Process.h"
#include "src/emailmanager/untCopyData.h"
#include "src/emailmanager/untSYSExtAppCommunicator.h"

namespace kavex {
namespace {

namespace ui = platform::ui;
namespace win = platform::windows;
using win::testing::PumpUntil;

// The manager's window title; tests wait for it to appear after a start and to vanish after a
// stop.
const char* const kManagerTitle = "Vimbo Ze Software CopyData: #22";

// The file is opened in binary mode, so getline splits only on '\n' and any '\r' stays in a line;
// a missing file gives no lines.
std::vector<std::string> Lines(const std::filesystem::path& file) {
  std::vector<std::string> lines;
  std::ifstream in(file, std::ios::binary);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string LastLine(const std::filesystem::path& file) {
  const std::vector<std::string> lines = Lines(file);
  // An empty string stands for a missing or empty record.
  return lines.empty() ? std::string() : lines.back();
}

class EmailManagerProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    // One record file per test name in the temp directory, removed first so lines from an earlier
    // run are not read.
    record_ =
        std::filesystem::temp_directory_path() /
        (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".record");
    std::filesystem::remove(record_);
  }

  void TearDown() override {
    // Asks the manager to stop and waits up to 30 seconds while pumping this side's messages; if
    // it is still running, kills it and waits again.
    if (manager_ && !manager_->HasExited()) {
      testing::AskManagerToStop(manager_->ProcessId());
      if (!manager_->WaitForExit(std::chrono::seconds(30), [] { PumpMessageStep(); })) {
        testing::KillManager(manager_->ProcessId());
        manager_->WaitForExit(std::chrono::seconds(30), [] {});
      }
    }
    user_.verify();
  }

  // Starts the manager and waits until its window answers.
  void StartManager(std::vector<std::string> arguments, bool waitForWindow = true) {
    // The record path always goes first, ahead of the test's own arguments.
    arguments.insert(arguments.begin(), {"--record", record_.string()});
    manager_ = win::SpawnProcessStarter().Start({KAVEX_EMAIL_MANAGER, arguments, {}});
    // Runs expected to end on their own skip the wait for the window.
    if (!waitForWindow) return;
    ASSERT_TRUE(PumpUntil([] { return win::FindWindow(nullptr, kManagerTitle) != 0; }))
        << "the manager's window did not appear";
  }

  // Polls the record (pumping this side's messages) until a line starts with prefix.
  std::optional<std::string> AwaitLine(const std::string& prefix) {
    std::optional<std::string> found;
    // The whole file is reread on each poll and the first matching line in file order wins;
    // nullopt means PumpUntil gave up.
    PumpUntil([&] {
      for (const std::string& line : Lines(record_)) {
        if (line.rfind(prefix, 0) == 0) {
          found = line;
          return true;
        }
      }
      return false;
    });
    return found;
  }

  void ExpectBox(ui::PromptKind kind, const std::string& text) {
    user_.expect({kind, text, ui::ModalResult::OK, std::nullopt, ui::Buttons::OK, {}});
  }

  std::filesystem::path record_;
  std::unique_ptr<win::IProcess> manager_;
  ui::ScriptedUser user_;
  ui::ScopedPromptService prompts_{user_};
};

TEST_F(EmailManagerProcess, AnEntryIDIsHandedOverAndRecorded) {
  StartManager({});
  TSYSOutlookZelkCommunicator communicator;
  communicator.SendMailItemEntryID("00000000A1B2C3D4E5F6");
  communicator.SendMailItemEntryID("00000000FFEE");
  std::vector<std::string> entries;
  for (const std::string& line : Lines(record_)) {
    if (line.rfind("ENTRYID\t", 0) == 0) entries.push_back(line);
  }
  // Each line is ENTRYID, the entry ID and the answer the manager gave, tab-separated.
  EXPECT_EQ(entries, (std::vector<std::string>{"ENTRYID\t00000000A1B2C3D4E5F6\t1",
                                               "ENTRYID\t00000000FFEE\t1"}));
}

// No manager is started, so the communicator shows the three-line warning.
TEST_F(EmailManagerProcess, WithTheManagerAbsentTheWarningHasThreeLines) {
  TSYSOutlookZelkCommunicator communicator;
  ExpectBox(ui::PromptKind::Warning,
            "Could not communicate from Outlook COM Add-In to Kavex Email Manager.\n\r"
            "Make sure Kavex Email Manager is running.\n\r"
            "Make sure Outlook has the correct version of Outlook COM Add-In.");
  communicator.SendMailItemEntryID("00000000A1B2");
}

TEST_F(EmailManagerProcess, AnswersOfZeroAndMinusOneGiveTheirMessages) {
  struct Case {
    const char* mode;
    std::string warning;
    std::string recorded;
  };
  const std::vector<Case> cases{
      {"zero", "Kavex Email Manager failed to perform operation requested by Outlook COM Add-In.",
       "ENTRYID\t00000000AA\t0"},
      {"minus-one",
       "Kavex Email Manager needs to be updated to a newer build\n\r"
       "to communicate with this version of Outlook COM Add-In.\n\r"
       "Please contact Kavex support.",
       "ENTRYID\t00000000AA\t-1"},
  };
  TSYSOutlookZelkCommunicator communicator;
  // One communicator faces a fresh manager per case; the record is cleared before each start so
  // LastLine shows only that case's send.
  for (const Case& c : cases) {
    std::filesystem::remove(record_);
    StartManager({"--answer", c.mode});
    ExpectBox(ui::PromptKind::Warning, c.warning);
    communicator.SendMailItemEntryID("00000000AA");
    EXPECT_EQ(LastLine(record_), c.recorded) << c.mode;
    testing::AskManagerToStop(manager_->ProcessId());
    ASSERT_TRUE(manager_->WaitForExit(std::chrono::seconds(30), [] { PumpMessageStep(); }));
    // Waiting until the old window is gone keeps the next start from mistaking it for the new
    // manager's window.
    ASSERT_TRUE(PumpUntil([] { return win::FindWindow(nullptr, kManagerTitle) == 0; }));
  }
}

TEST_F(EmailManagerProcess, TheSessionGUIDIsTheManagers) {
  StartManager({});
  const auto session = AwaitLine("SESSION\t");
  ASSERT_TRUE(session);
  // Drops the eight characters of "SESSION\t".
  const std::string guid = session->substr(8);
  EXPECT_TRUE(win::TryStringToGUID(guid)) << guid;

  TSYSOutlookZelkCommunicator communicator;
  EXPECT_EQ(communicator.RequestKavexSessionGUID(), guid);
  // The manager records the request code, the GUID it sent and the answer it received.
  EXPECT_EQ(AwaitLine("REQUEST\t100\t"), "REQUEST\t100\t" + guid + "\t1");
}

TEST_F(EmailManagerProcess, ASilentManagerTimesOutWithTimedOut) {
  StartManager({"--answer", "silent"});
  TSYSOutlookZelkCommunicator communicator;  // the real clock: this wait takes about five seconds
  ExpectBox(ui::PromptKind::Plain,
            "Failed to communicate with Kavex Email Manager - Timed out.\n\r"
            "Make sure Kavex Email Manager is up.");
  EXPECT_EQ(communicator.RequestKavexSessionGUID(), "");
  EXPECT_EQ(communicator.ErrorInfo(), "Timed out");
  EXPECT_EQ(communicator.YieldElapsedSecs(), 5);
  // The silent manager records the request with the word silent where a reply would go.
  EXPECT_EQ(AwaitLine("REQUEST\t100\t"), "REQUEST\t100\tsilent");
}

TEST_F(EmailManagerProcess, TheManagersOwnRequestIsAnsweredWithAnEmptyText) {
  // Created before the manager starts, so its window is already there for the request the manager
  // makes with --request 7.
  TSYSOutlookZelkCommunicator communicator;
  StartManager({"--request", "7"});
  // Request 7, an empty text and answer 1, tab-separated.
  EXPECT_EQ(AwaitLine("ANSWER\t"), "ANSWER\t7\t\t1");
  EXPECT_EQ(communicator.CopyData().Target(), win::FindWindow(nullptr, kManagerTitle));
}

// A stop request ends the manager with exit code 0, its window destroyed and STOPPED as the
// record's last line.
TEST_F(EmailManagerProcess, EndsCleanlyWhenAskedToStop) {
  StartManager({});
  const win::HWND window = win::FindWindow(nullptr, kManagerTitle);
  testing::AskManagerToStop(manager_->ProcessId());
  ASSERT_TRUE(manager_->WaitForExit(std::chrono::seconds(30), [] { PumpMessageStep(); }));
  EXPECT_EQ(manager_->ExitCode(), 0);
  EXPECT_FALSE(win::IsWindow(window));
  EXPECT_EQ(LastLine(record_), "STOPPED");
}

TEST_F(EmailManagerProcess, RejectsAnUnknownAnswerMode) {
  // No window is awaited, since an unknown answer mode ends the manager before any window appears.
  StartManager({"--answer", "maybe"}, false);
  ASSERT_TRUE(manager_->WaitForExit(std::chrono::seconds(30), [] {}));
  EXPECT_NE(manager_->ExitCode(), 0);
  EXPECT_EQ(win::FindWindow(nullptr, kManagerTitle), 0u);
}

}  // namespace
}  // namespace kavex
