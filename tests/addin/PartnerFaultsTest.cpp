// The road of one sent email while a partner misbehaves, each partner a real process:
// kavex-appserver killed, restarted, slow or answering nonsense at a chosen moment of the road,
// the Email Manager killed during the hand-over, the tracer viewer stopped. Each row says what the
// user saw, how many journals the server holds and whether the mail's data reached them.
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "SentEmailFixture.h"
#include "platform/windows/desktop/Messages.h"
#include "platform/windows/desktop/Window.h"
#include "platform/windows/registry/Registry.h"
#include "server/filing/FilingFixture.h"
#include "src/addin/untEmailJournalQue.h"
#include "src/diagnostics/MsgTransceiver.h"
#include "src/diagnostics/untLogger.h"
#include "src/itemdata/untSYSIMailItemWrapper.h"
#include "src/itemdata/untSYSJournalInfo.h"
#include "tests/e2e/E2eProcess.h"
#include "ui/DialogControls.h"
#include "ui/UiTestSupport.h"

namespace kavex::test {
namespace {

namespace fs = std::filesystem;
namespace outlook = platform::outlook;
namespace windows = platform::windows;
using platform::ui::ModalDialog;
using platform::ui::ModalResult;
using platform::ui::PromptKind;

constexpr std::int32_t kCase = 1001;

// What breaks, and when on the road.
enum class TBreak {
  None,                        // the server's own fault (its arguments) from the start
  KillInDialog,                // server killed while the Journal Entry dialog is open
  KillAndRestartInDialog,      // ... and started again on its port before OK
  KillBeforeUpload,            // killed when the sent copy reaches Sent Items
  RestartBeforeUpload,         // restarted then: the session is gone
  KillAndRestartDuringUpload,  // killed while it holds the upload, then started again
  FaultOnUpload,               // the upload's request alone answered with Fault
  ManagerKilledDuringHandOver,
  TracerStopped,
};

struct TShown {
  PromptKind Kind;
  std::string Text;  // notifications: the start of the text
};

struct PartnerFault {
  const char* Name;
  std::vector<std::string> ServerArguments;
  TBreak Break;
  std::string Fault;          // FaultOnUpload's one-request fault
  std::vector<TShown> Shown;  // in order, dialogs by name
  std::string Error;          // a fragment of the error that reached the host's handler, if any
  int Journals;               // journals on the server afterwards
  int WithData;               // of which hold the mail's data
  int Queued;                 // queue items, all handled unless the mail went to the manager
  friend void PrintTo(const PartnerFault& row, std::ostream* os) { *os << row.Name; }
};

const TShown kJournalDialog{PromptKind::Dialog, "TTCJournalEntry"};
const std::string kManagerGone =
    "Could not communicate from Outlook COM Add-In to Kavex Email Manager.\n\rMake sure Kavex "
    "Email Manager is running.\n\rMake sure Outlook has the correct version of Outlook COM "
    "Add-In.";

// The lines of a file that start with prefix.
std::vector<std::string> LinesStarting(const fs::path& file, const std::string& prefix) {
  std::vector<std::string> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);)
    if (line.starts_with(prefix)) lines.push_back(line);
  return lines;
}

class PartnerFaultsTest : public SentEmailFixture,
                          public ::testing::WithParamInterface<PartnerFault> {
 protected:
  static void SetUpTestSuite() { ui_test::EnsureApplication(); }

  void TearDown() override {
    if (helper.joinable()) helper.join();
    SentEmailFixture::TearDown();
  }

  std::int64_t Journals(const char* where = "1") const {
    return server->Scalar(std::string("SELECT COUNT(*) FROM journals WHERE ") + where);
  }

  // Runs on another thread while the host's thread is busy in the road.
  void Meanwhile(std::function<void()> work) { helper = std::thread(std::move(work)); }

  std::unique_ptr<filing_test::TFilingServer> server;
  fs::path faultFile;
  std::thread helper;
  bool killedDuringUpload = false;
};

TEST_P(PartnerFaultsTest, TheMailIsSentAndFiledAtMostOnce) {
  const PartnerFault& row = GetParam();
  faultFile = folder / "next.fault";
  std::vector<std::string> arguments{"--fault-file", faultFile.string()};
  arguments.insert(arguments.end(), row.ServerArguments.begin(), row.ServerArguments.end());
  server = std::make_unique<filing_test::TFilingServer>(std::string("partner-faults-") + row.Name,
                                                        fs::path(), arguments);
  server->Exec("UPDATE firm_settings SET uses_worldox = 0");

  // The partners of the row, up before the add-in starts.
  std::unique_ptr<e2e::TBackgroundProcess> manager, tracer;
  const fs::path record = folder / "manager.record";
  if (row.Break == TBreak::ManagerKilledDuringHandOver) {
    manager = std::make_unique<e2e::TBackgroundProcess>(
        std::vector<std::string>{KAVEX_EMAIL_MANAGER, "--record", record.string()},
        folder / "manager.out");
    ASSERT_TRUE(e2e::WaitUntil([&] { return !LinesStarting(record, "SESSION\t").empty(); }))
        << "the Email Manager's window did not come up";
  }
  if (row.Break == TBreak::TracerStopped) {
    tracer = std::make_unique<e2e::TBackgroundProcess>(std::vector<std::string>{KAVEX_TRACER},
                                                       folder / "tracer.out");
    ASSERT_TRUE(e2e::WaitUntil([] { return windows::FindWindow(nullptr, "Kavex Tracer") != 0; }))
        << "the tracer viewer's window did not come up";
  }
  {
    windows::TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\Software\\Kavex\\KavexOffice", true));
    reg.WriteBool("KavexTracer", tracer != nullptr);
    // The one-try road: each row's upload is tried once. The durable queue's retries after such
    // faults are DurableFilingTest's.
    reg.WriteInteger("DurableFilingQueue", 0);
  }
  // Between the journal and its upload: this sink hears the sent copy before the add-in's hook,
  // which was connected later.
  app->GetNamespace("MAPI")
      ->GetDefaultFolder(outlook::olFolderSentMail)
      ->Items()
      ->ItemAdd()
      .Connect([&](const std::shared_ptr<outlook::OutlookItem>&) {
        switch (row.Break) {
          case TBreak::KillBeforeUpload:
            server->Kill();
            break;
          case TBreak::RestartBeforeUpload:
            server->Restart();
            break;
          case TBreak::FaultOnUpload:
            std::ofstream(faultFile) << row.Fault;
            break;
          case TBreak::KillAndRestartDuringUpload:
            std::ofstream(faultFile) << "delay:600000";
            // The file is gone once the upload's request has taken it: the server holds it.
            Meanwhile([this] {
              killedDuringUpload = e2e::WaitUntil([&] { return !fs::exists(faultFile); });
              server->Kill();
              server->Restart();
            });
            break;
          case TBreak::ManagerKilledDuringHandOver:
            // Hung first, so the hand-over is surely waiting on it when it dies.
            ASSERT_TRUE(manager->Signal(SIGSTOP));
            Meanwhile([&] {
              e2e::WaitUntil([&] { return HasRecord("message|OA-**blCollCase Email**"); });
              manager->Signal(SIGKILL);
            });
            break;
          default:
            break;
        }
      });

  StartFilingAt(server->Port());
  if (tracer) {
    ASSERT_TRUE(e2e::WaitUntil([&] {
      return e2e::ReadFile(folder / "tracer.out").find("OA-") != std::string::npos;
    })) << "the viewer got no line of the add-in's start";
    ASSERT_TRUE(tracer->Signal(SIGSTOP));
  }

  // The host's tick, heard as a task pane hears it.
  std::vector<std::string> ticks;
  TorMsgTransceiver pane{nullptr};
  pane.SetGroup(mgpAll);
  pane.SetOnReceiveMessage([&](TorMsgGroup, TorMessage Msg, TorSender, const TorVariant& Data) {
    if (Msg == msgDataChange) ticks.push_back(Data.AsString());
  });

  const auto mail = ComposedMail(kCase, 0, 60);
  if (manager) {
    // Filed on the case; a collection of the case goes to the Email Manager.
    TSYSJournalInfoList parents;
    parents.Add(kCase, blCase, "Acme v. Widget Co.", true);
    parents.Add(7001, blCollCase, "Acme collection", false);
    TSYSIMailItemWrapper::CreateFrom_MailItem(mail)->SetJournalInfoState(parents.State());
  }
  for (const TShown& shown : row.Shown) {
    if (shown.Kind == PromptKind::Dialog) {
      user.drive(shown.Text, [&](ModalDialog& d) {
        const std::size_t before = ticks.size();
        TickAfter(std::chrono::milliseconds(1000));  // the modal dialog's loop runs the tick
        EXPECT_EQ(ticks.size(), before + 1);
        if (row.Break == TBreak::KillInDialog) server->Kill();
        if (row.Break == TBreak::KillAndRestartInDialog) {
          server->Kill();
          server->Restart();
        }
        return ui_test::Press(ui_test::AsDialog(d), "btnOK");
      });
    } else if (shown.Kind != PromptKind::Notification) {
      user.answer(shown.Kind, shown.Text, ModalResult::OK);
    }
  }
  mail->Send();
  if (helper.joinable()) helper.join();

  EXPECT_TRUE(mail->Sent());
  // A fault meant for the upload was taken by it.
  EXPECT_FALSE(fs::exists(faultFile));
  EXPECT_EQ(killedDuringUpload, row.Break == TBreak::KillAndRestartDuringUpload);
  const auto sentItems = app->GetNamespace("MAPI")->GetDefaultFolder(outlook::olFolderSentMail);
  EXPECT_EQ(sentItems->Items()->Count(), 1) << "the sent copy is in Sent Items";
  // The host still answers: its tick runs after the road.
  const std::size_t ticksBefore = ticks.size();
  TickAfter(std::chrono::milliseconds(1000));
  EXPECT_EQ(ticks.size(), ticksBefore + 1);

  const std::vector<platform::ui::ShownPrompt> shown = user.shown();
  ASSERT_EQ(shown.size(), row.Shown.size());
  for (std::size_t i = 0; i < shown.size(); ++i) {
    EXPECT_EQ(shown[i].kind, row.Shown[i].Kind) << i;
    if (row.Shown[i].Kind == PromptKind::Notification) {
      EXPECT_TRUE(shown[i].text.starts_with(row.Shown[i].Text)) << shown[i].text;
    } else {
      EXPECT_EQ(shown[i].text, row.Shown[i].Text);
    }
  }
  if (row.Error.empty()) {
    EXPECT_TRUE(errors.empty()) << errors.front();
  } else {
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors.front().find(row.Error), std::string::npos) << errors.front();
  }

  // The server as it stands, running again if the row stopped it.
  EXPECT_EQ(Journals(), row.Journals);
  EXPECT_EQ(Journals("data_file <> ''"), row.WithData);
  TQueEmailItemList& queue = *module->QueEmailItemList();
  ASSERT_EQ(queue.Count(), row.Queued);
  // The upload is tried once whatever its outcome; a copy for the manager is not uploaded.
  for (int i = 0; i < queue.Count(); ++i) EXPECT_EQ(queue.Items(i).Handled(), !manager);

  if (manager) {
    EXPECT_EQ(LinesStarting(record, "ENTRYID\t"), std::vector<std::string>());
  }
  if (tracer) {
    ASSERT_TRUE(tracer->Signal(SIGCONT));
    // Every line is kept; the viewer, hung, kept the host waiting for one line only.
    EXPECT_NE(module->Log()->Contents().find("|adxOutlookAppEvents1ItemSend"), std::string::npos);
    module->Log()->Log("after the viewer went on");
    EXPECT_EQ(e2e::ReadFile(folder / "tracer.out").find("after the viewer went on"),
              std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, PartnerFaultsTest,
    ::testing::Values(
        // The server failing from the start: the login fails, no dialog, nothing filed.
        PartnerFault{"http500",
                     {"--fault", "http500"},
                     TBreak::None,
                     "",
                     {{PromptKind::Notification, "Login Failed - Exception: "}},
                     "",
                     0,
                     0,
                     0},
        PartnerFault{"garbage",
                     {"--fault", "garbage"},
                     TBreak::None,
                     "",
                     {{PromptKind::Notification, "Login Failed - Exception: "}},
                     "",
                     0,
                     0,
                     0},
        PartnerFault{"wrong_envelope",
                     {"--fault", "wrong-envelope"},
                     TBreak::None,
                     "",
                     {{PromptKind::Notification, "Login Failed - Exception: "}},
                     "",
                     0,
                     0,
                     0},
        // Logged in, but no call after the login finds its session: filling the journal dialog
        // fails before it opens, and the error reaches the host's handler.
        PartnerFault{"drop_sessions",
                     {"--fault", "drop-sessions"},
                     TBreak::None,
                     "",
                     {},
                     "could not be found",
                     0,
                     0,
                     0},
        // Slow on every call: the road waits and completes.
        PartnerFault{
            "slow", {"--fault", "delay:300"}, TBreak::None, "", {kJournalDialog}, "", 1, 1, 1},
        // Killed with the dialog open: the save finds no server; the error reaches the host.
        PartnerFault{"killed_in_dialog",
                     {},
                     TBreak::KillInDialog,
                     "",
                     {kJournalDialog},
                     "No answer from",
                     0,
                     0,
                     0},
        // Killed and back before OK: a new session, one journal with its data.
        PartnerFault{"killed_and_restarted_in_dialog",
                     {},
                     TBreak::KillAndRestartInDialog,
                     "",
                     {kJournalDialog},
                     "",
                     1,
                     1,
                     1},
        // Gone before the upload: the journal stays without the mail's data.
        PartnerFault{"killed_before_upload",
                     {},
                     TBreak::KillBeforeUpload,
                     "",
                     {kJournalDialog},
                     "",
                     1,
                     0,
                     1},
        // The session dropped between the journal and its upload: logged in again, stored once.
        PartnerFault{"session_dropped_before_upload",
                     {},
                     TBreak::RestartBeforeUpload,
                     "",
                     {kJournalDialog},
                     "",
                     1,
                     1,
                     1},
        // Killed holding the upload and back at once: the upload is not tried again.
        PartnerFault{"killed_and_restarted_during_upload",
                     {},
                     TBreak::KillAndRestartDuringUpload,
                     "",
                     {kJournalDialog},
                     "",
                     1,
                     0,
                     1},
        PartnerFault{"http500_on_upload",
                     {},
                     TBreak::FaultOnUpload,
                     "http500",
                     {kJournalDialog},
                     "",
                     1,
                     0,
                     1},
        PartnerFault{"garbage_on_upload",
                     {},
                     TBreak::FaultOnUpload,
                     "garbage",
                     {kJournalDialog},
                     "",
                     1,
                     0,
                     1},
        // The server stored the data but its answer cannot be read: stored all the same.
        PartnerFault{"wrong_envelope_on_upload",
                     {},
                     TBreak::FaultOnUpload,
                     "wrong-envelope",
                     {kJournalDialog},
                     "",
                     1,
                     1,
                     1},
        PartnerFault{
            "slow_upload", {}, TBreak::FaultOnUpload, "delay:2000", {kJournalDialog}, "", 1, 1, 1},
        // The collection copy's hand-over finds the Email Manager gone: the user is told; the
        // entry id is not kept for a later try.
        PartnerFault{"email_manager_killed",
                     {},
                     TBreak::ManagerKilledDuringHandOver,
                     "",
                     {kJournalDialog, {PromptKind::Warning, kManagerGone}},
                     "",
                     1,
                     0,
                     1},
        PartnerFault{
            "tracer_stopped", {}, TBreak::TracerStopped, "", {kJournalDialog}, "", 1, 1, 1}),
    [](const ::testing::TestParamInfo<PartnerFault>& row) { return std::string(row.param.Name); });

}  // namespace
}  // namespace kavex::test
