// The durable sent-email queue with real processes: kavex-outlook hosts loading the registered
// add-in, killed and started again, against a kavex-appserver that is killed and started again on
// its store and port. Each case ends with what became of the mail and of its journal's data on the
// server, and the add-in's own trace of each upload, so an upload made twice would show.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/windows/desktop/Window.h"
#include "platform/windows/registry/Registry.h"
#include "server/filing/FilingFixture.h"
#include "tests/e2e/E2eProcess.h"

namespace kavex::e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string kOwner = "jdoe";

// A new mail to the client, filed on case ACME-0001 through the pane's lookup.
std::string ComposeFiled(const std::string& subject) {
  return "compose\n"
         "type edtTo \"legal@acme.example\"\n"
         "type edtSubject \"" +
         subject +
         "\"\n"
         "type memBody \"Dear Counsel, our position follows.\"\n"
         "press btnClientCaseLookup\n"
         "expect-dialog TTCCaseLookup\n"
         "type SearchBox \"acme\"\n"
         "key SearchBox Enter\n"
         "choose DBCtrlGrid \"ACME-0001 Acme Corporation\"\n"
         "press btnOK\n"
         "expect edtClientCaseNum \"ACME-0001\"\n";
}
// Sent, its journal saved from the Journal Entry dialog.
const std::string kSendJournal =
    "press btnSend\n"
    "expect-dialog TTCJournalEntry\n"
    "press btnOK\n"
    "say \"journal saved\"\n";
// Sent while offline and seen waiting in the Outbox.
std::string SendIntoOutbox(const std::string& subject) {
  return "offline on\n" + kSendJournal + "open \"Outbox\" \"" + subject +
         "\"\nclose\nsay \"in the outbox\"\nwait 600\n";
}
// Sent while offline; the test does what it must before the Outbox goes.
const std::string kSendOfflineThenOnline = "offline on\n" + kSendJournal +
                                           "wait 4\n"
                                           "offline off\n"
                                           "say \"online\"\n"
                                           "wait 600\n";

class DurableFilingProcessTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const fs::path folder = ScratchFolder("durable-process-addin");
    library = new fs::path(folder / "libKavexPlenwiseOutlookAddin.so");
    fs::copy_file(KAVEX_ADDIN_LIBRARY, *library);
    std::ofstream(folder / "libKavexPlenwiseOutlookAddin.ini") << "[CONFIG]\nPRIVILEGES=user\n";
    const TRunResult registered = RunProgram({KAVEX_REGSVR, "/s", library->string()}, folder);
    ASSERT_EQ(registered.ExitCode, 0) << registered.Out << registered.Err;
  }
  static void TearDownTestSuite() {
    delete library;
    library = nullptr;
  }

  void SetUp() override {
    ASSERT_TRUE(library != nullptr && fs::exists(*library));
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    folder = ScratchFolder("durable-process/" + name);
    faultFile = folder / "fault";
    // The hosts, and the add-in in them, keep the mailbox and the queue in a data folder of the
    // case's own; notices go to the add-in's message window, not to a desktop's service.
    ::setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
    ::setenv("KAVEX_USERNAME", kOwner.c_str(), 1);
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    server = std::make_unique<filing_test::TFilingServer>(
        "durable-process-" + name, fs::path{},
        std::vector<std::string>{"--fault-file", faultFile.string()});
    server->Exec("UPDATE firm_settings SET uses_worldox = 0");
    filing_test::MakeFacade("localhost", server->Port(), kOwner, false);
    platform::windows::TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\Software\\Kavex\\KavexOffice", true));
    reg.WriteInteger("DurableFilingRetrySeconds", 1);
    reg.WriteInteger("DurableFilingQueue", 1);
    reg.WriteBool("TraceOn", true);
    reg.WriteBool("KavexTracer", true);
    tracer = std::make_unique<TBackgroundProcess>(
        std::vector<std::string>{KAVEX_TRACER, "--out", (folder / "trace.txt").string()},
        folder / "tracer.out");
    ASSERT_TRUE(
        WaitUntil([] { return platform::windows::FindWindow(nullptr, "Kavex Tracer") != 0; }));
  }

  void TearDown() override {
    tracer.reset();
    server.reset();
    ::unsetenv("KAVEX_USERNAME");
  }

  static void SetDurable(bool on) {
    platform::windows::TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\Software\\Kavex\\KavexOffice", true));
    reg.WriteInteger("DurableFilingQueue", on ? 1 : 0);
  }

  // A host left running; its output goes to <name>.txt.
  std::unique_ptr<TBackgroundProcess> StartHost(const std::string& name, const std::string& script,
                                                bool offline = false) {
    std::vector<std::string> argv{KAVEX_OUTLOOK, "--headless"};
    if (offline) argv.push_back("--offline");
    if (!script.empty()) {
      std::ofstream(folder / (name + ".walk")) << script;
      argv.insert(argv.end(), {"--script", (folder / (name + ".walk")).string()});
    }
    return std::make_unique<TBackgroundProcess>(argv, folder / (name + ".txt"));
  }
  TRunResult RunHost(const std::string& name, const std::string& script) {
    std::ofstream(folder / (name + ".walk")) << script;
    return RunProgram(
        {KAVEX_OUTLOOK, "--headless", "--script", (folder / (name + ".walk")).string()}, folder, {},
        240s);
  }
  bool Said(const std::string& name, const std::string& text) const {
    return ReadFile(folder / (name + ".txt")).find("kavex-outlook: " + text + "\n") !=
           std::string::npos;
  }
  std::string HostOutput(const std::string& name) const {
    return ReadFile(folder / (name + ".txt")) + ReadFile(folder / (name + ".txt.err"));
  }
  // The add-in's trace lines that say exactly this (after the time stamp).
  int Traced(const std::string& message) const {
    std::istringstream lines(ReadFile(folder / "trace.txt"));
    int count = 0;
    for (std::string line; std::getline(lines, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      const std::size_t bar = line.find('|');
      if (bar != std::string::npos && line.compare(bar + 1, std::string::npos, message) == 0)
        ++count;
    }
    return count;
  }
  int Uploads(std::int64_t oid) const {
    return Traced("Journal data stored, Journal OID = " + std::to_string(oid));
  }
  std::int64_t LastJournal() const {
    return server->Scalar("SELECT COALESCE(MAX(oid), 0) FROM journals");
  }
  // The journal saved after before; 0 when none came. The walk-through goes on while the
  // dialog's OK is still saving it.
  std::int64_t AwaitJournal(std::int64_t before) const {
    WaitUntil([&] { return LastJournal() > before; }, 60s);
    return LastJournal() == before + 1 ? before + 1 : 0;
  }
  // The same, once the host has also queued it: only then is a kill of the server one between
  // the journal and its upload.
  std::int64_t AwaitQueued(std::int64_t before) const {
    const std::int64_t oid = AwaitJournal(before);
    if (oid == 0) return 0;
    const std::string entry = "\"journalOID\": " + std::to_string(oid);
    return WaitUntil([&] { return ReadFile(QueueFile()).find(entry) != std::string::npos; }, 60s)
               ? oid
               : 0;
  }
  bool HasData(std::int64_t oid) const {
    return server->Scalar("SELECT COUNT(*) FROM journals WHERE data_file <> '' AND oid = " +
                          std::to_string(oid)) == 1;
  }
  fs::path DataFolder() const { return folder / "data"; }
  fs::path QueueFile() const {
    return DataFolder() / "Kavex" / "KavexOffice" / "SentEmailQueue.json";
  }
  fs::path MailboxFile() const { return DataFolder() / "kavex-outlook" / "mailbox.json"; }
  void WriteFault(const std::string& fault) const { std::ofstream(faultFile) << fault; }

  static fs::path* library;
  fs::path folder;
  fs::path faultFile;
  std::unique_ptr<filing_test::TFilingServer> server;
  std::unique_ptr<TBackgroundProcess> tracer;
};

fs::path* DurableFilingProcessTest::library = nullptr;

// The add-in's trace lines that begin so (after the time stamp).
int CountPrefix(const std::string& text, const std::string& prefix) {
  std::istringstream lines(text);
  int count = 0;
  for (std::string line; std::getline(lines, line);) {
    const std::size_t bar = line.find('|');
    if (bar != std::string::npos && line.compare(bar + 1, prefix.size(), prefix) == 0) ++count;
  }
  return count;
}

TEST_F(DurableFilingProcessTest, KilledWhileTheMailWaitedOfflineAndStartedOnlineUploadsOnce) {
  const std::string subject = "Offline: the late deliveries";
  const std::int64_t before = LastJournal();
  auto first = StartHost("first", ComposeFiled(subject) + SendIntoOutbox(subject));
  ASSERT_TRUE(WaitUntil([&] { return Said("first", "in the outbox"); }, 180s))
      << HostOutput("first");
  const std::int64_t oid = AwaitJournal(before);
  ASSERT_NE(oid, 0);
  // Saved and queued on disk; the mail waits in the kept Outbox.
  EXPECT_NE(ReadFile(QueueFile()).find("\"journalOID\": " + std::to_string(oid)), std::string::npos)
      << ReadFile(QueueFile());
  ASSERT_TRUE(first->Signal(SIGKILL));
  first->Stop();
  EXPECT_FALSE(HasData(oid));

  auto second = StartHost("second", "");
  EXPECT_TRUE(WaitUntil([&] { return HasData(oid); }, 120s)) << HostOutput("second");
  ASSERT_TRUE(WaitUntil([&] { return Uploads(oid) == 1; }, 20s));
  second->Stop();
  EXPECT_NE(HostOutput("second").find("1 mail(s) sent from the Outbox"), std::string::npos)
      << HostOutput("second");
  EXPECT_EQ(Uploads(oid), 1);
  EXPECT_EQ(LastJournal(), oid);
}

TEST_F(DurableFilingProcessTest, TheServerKilledDuringTheUploadAndStartedAgainStoresItOnce) {
  const std::int64_t before = LastJournal();
  auto host = StartHost(
      "host", ComposeFiled("Killed server: the late deliveries") + kSendOfflineThenOnline);
  ASSERT_TRUE(WaitUntil([&] { return Said("host", "journal saved"); }, 180s)) << HostOutput("host");
  const std::int64_t oid = AwaitQueued(before);
  ASSERT_NE(oid, 0) << HostOutput("host");
  // The upload that follows the mail out of the Outbox is held by the server, which then dies.
  WriteFault("delay:60000");
  ASSERT_TRUE(WaitUntil([&] { return !fs::exists(faultFile); }, 60s)) << HostOutput("host");
  server->Kill();
  ASSERT_TRUE(WaitUntil(
      [&] {
        return CountPrefix(ReadFile(folder / "trace.txt"),
                           "Journal data not stored, Journal OID = " + std::to_string(oid)) >= 1;
      },
      60s))
      << HostOutput("host");
  EXPECT_FALSE(HasData(oid));

  server->Restart();
  EXPECT_TRUE(WaitUntil([&] { return HasData(oid); }, 120s)) << HostOutput("host");
  ASSERT_TRUE(WaitUntil([&] { return Uploads(oid) == 1; }, 20s));
  host->Stop();
  EXPECT_EQ(Uploads(oid), 1);
}

TEST_F(DurableFilingProcessTest, TheHostKilledInTheMiddleOfARetryUploadsOnceWhenStartedAgain) {
  const std::int64_t before = LastJournal();
  auto first = StartHost(
      "first", ComposeFiled("Killed retry: the late deliveries") + kSendOfflineThenOnline);
  ASSERT_TRUE(WaitUntil([&] { return Said("first", "journal saved"); }, 180s))
      << HostOutput("first");
  const std::int64_t oid = AwaitQueued(before);
  ASSERT_NE(oid, 0) << HostOutput("first");
  server->Kill();
  ASSERT_TRUE(WaitUntil(
      [&] {
        return CountPrefix(ReadFile(folder / "trace.txt"),
                           "Journal data not stored, Journal OID = " + std::to_string(oid)) >= 1;
      },
      60s))
      << HostOutput("first");
  // The server back, but holding the next request: a retry under way when the host dies.
  WriteFault("delay:60000");
  server->Restart();
  ASSERT_TRUE(WaitUntil([&] { return !fs::exists(faultFile); }, 60s)) << HostOutput("first");
  ASSERT_TRUE(first->Signal(SIGKILL));
  first->Stop();
  EXPECT_FALSE(HasData(oid));
  EXPECT_EQ(Uploads(oid), 0);

  auto second = StartHost("second", "");
  EXPECT_TRUE(WaitUntil([&] { return HasData(oid); }, 120s)) << HostOutput("second");
  ASSERT_TRUE(WaitUntil([&] { return Uploads(oid) == 1; }, 20s));
  second->Stop();
  EXPECT_EQ(Uploads(oid), 1);
}

TEST_F(DurableFilingProcessTest, ADamagedQueueIsSetAsideAndLoggedAndTheNextMailIsFiled) {
  fs::create_directories(QueueFile().parent_path());
  std::ofstream(QueueFile()) << "{\"items\": [";
  const std::int64_t before = LastJournal();

  const TRunResult run = RunHost("host", ComposeFiled("After the damage") + kSendJournal +
                                             "open \"Sent Items\" \"After the damage\"\n"
                                             "expect edtSubject \"After the damage\"\n");

  ASSERT_EQ(run.ExitCode, 0) << run.Out << run.Err;
  EXPECT_EQ(run.Err.find("an error reached the host"), std::string::npos) << run.Err;
  int setAside = 0;
  for (const auto& entry : fs::directory_iterator(QueueFile().parent_path())) {
    if (entry.path().filename().string().starts_with("SentEmailQueue.json.damaged-")) {
      ++setAside;
      EXPECT_EQ(ReadFile(entry.path()), "{\"items\": [");
    }
  }
  EXPECT_EQ(setAside, 1);
  const std::string trace = ReadFile(folder / "trace.txt");
  EXPECT_EQ(CountPrefix(trace, "Sent email queue damaged ("), 1);
  // No desktop toast here: the notice reaches the add-in's message window through its transceiver.
  EXPECT_NE(trace.find("MsgTransceiverReceiveMessage"), std::string::npos) << trace;
  ASSERT_EQ(LastJournal(), before + 1);
  EXPECT_TRUE(HasData(before + 1));
  EXPECT_EQ(Uploads(before + 1), 1);
}

TEST_F(DurableFilingProcessTest, WithTheQueueOffTheSeedsOneTryRoadHolds) {
  SetDurable(false);
  // The host killed while the mail waited offline: the journal stays without its data.
  const std::int64_t before = LastJournal();
  auto first = StartHost("first", ComposeFiled("Seed: offline") + SendIntoOutbox("Seed: offline"));
  ASSERT_TRUE(WaitUntil([&] { return Said("first", "in the outbox"); }, 180s))
      << HostOutput("first");
  const std::int64_t offlineOid = AwaitJournal(before);
  ASSERT_NE(offlineOid, 0);
  ASSERT_TRUE(first->Signal(SIGKILL));
  first->Stop();

  // Started online: the copy arrives in Sent Items, and nothing follows it to the server. An
  // upload that fails is tried once: the server dies before the mail leaves the Outbox.
  auto second = StartHost("second", ComposeFiled("Seed: server gone") + kSendOfflineThenOnline);
  ASSERT_TRUE(WaitUntil([&] { return Said("second", "journal saved"); }, 180s))
      << HostOutput("second");
  EXPECT_NE(HostOutput("second").find("1 mail(s) sent from the Outbox"), std::string::npos)
      << HostOutput("second");
  const std::int64_t failedOid = AwaitJournal(offlineOid);
  ASSERT_NE(failedOid, 0);
  server->Kill();
  ASSERT_TRUE(WaitUntil([&] { return Said("second", "online"); }, 60s)) << HostOutput("second");
  server->Restart();
  // Time for several tries of the durable schedule (1 s, doubling), none of which may come.
  std::this_thread::sleep_for(4s);
  second->Stop();

  EXPECT_FALSE(HasData(offlineOid));
  EXPECT_FALSE(HasData(failedOid));
  // Nothing kept on disk, nothing tried again.
  EXPECT_FALSE(fs::exists(QueueFile()));
  EXPECT_EQ(CountPrefix(ReadFile(folder / "trace.txt"), "Journal data"), 0);
  EXPECT_EQ(CountPrefix(ReadFile(folder / "trace.txt"), "Sent email queue"), 0);
}

}  // namespace
}  // namespace kavex::e2e
