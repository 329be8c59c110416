// The soak with real processes killed at random: kavex-outlook hosts with the registered add-in
// send classified mails through walk-throughs (the Journal Entry dialog confirmed) against one
// kavex-appserver; at seeded random moments the host is killed (SIGKILL) and started again, or the
// server is killed and started again on the same store and port, also in the middle of an upload
// (a one-request delay). At the end, with both running quietly, the queue empties, and the
// server's store is checked: every journal of a sent mail has its data, none is filed twice.
//   KAVEX_SOAK_KILLS_SENDS (8), KAVEX_SOAK_KILLS_SEED (7)
#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/windows/registry/Registry.h"
#include "server/filing/FilingFixture.h"
#include "src/shared/StreamText.h"
#include "tests/e2e/E2eProcess.h"
#include "tools/kavex-appserver/EMailStore.h"
#include "tools/kavex-appserver/MsgFileSubject.h"

namespace kavex::e2e {
namespace {

namespace fs = std::filesystem;
namespace windows = platform::windows;
using Json = nlohmann::json;
using std::chrono::milliseconds;

int EnvNumber(const char* name, int otherwise) {
  const char* text = std::getenv(name);
  return text != nullptr && *text != '\0' ? std::atoi(text) : otherwise;
}

// The delay a fault file gives the one request that takes it, and the kill falls inside it.
constexpr int kUploadDelayMs = 1500;

enum class TTarget { Host, Server };
// In the dialog: a random moment from the Journal Entry dialog on (the save, the queue, Sent
// Items, the upload, or the next mail). In the upload: while the request after the journal's save
// sleeps in the server's delay.
enum class TMoment { InDialog, InUpload };

struct TEvent {
  TTarget Target = TTarget::Host;
  TMoment Moment = TMoment::InDialog;
  int DelayMs = 0;
};

struct TJournalRow {
  std::int64_t OID = 0;
  std::string Subject;      // of the mail, from the journal's notes
  std::string DataSubject;  // of the stored data, read back as a message file; empty: no data
  bool HasData = false;
};

class SoakKillsProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sends = EnvNumber("KAVEX_SOAK_KILLS_SENDS", 8);
    seed = EnvNumber("KAVEX_SOAK_KILLS_SEED", 7);
    random.seed(static_cast<unsigned>(seed));
    folder = ScratchFolder("soak-kills");
    // The hosts' mailbox and queue live in the test's own data folder.
    ::setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
    ::setenv("KAVEX_USERNAME", "jdoe", 1);
    server = std::make_unique<filing_test::TFilingServer>(
        "soak-kills", fs::path(), std::vector<std::string>{"--fault-file", FaultFile().string()});
    server->Exec("UPDATE firm_settings SET uses_worldox = 0");
    filing_test::MakeFacade("localhost", server->Port(), "jdoe", false);
    windows::TRegistry reg;
    reg.SetRootKey(windows::RegistryRoot::CurrentUser);
    ASSERT_TRUE(reg.OpenKey("\\Software\\Kavex\\KavexOffice", true));
    // A short first wait between tries where the add-in reads it; start-ups make items due anyway.
    reg.WriteInteger("DurableFilingRetrySeconds", 1);
    // The add-in's log, for the notices it shows.
    reg.WriteString("Special", "/TRACEON|" + (folder / "addin.csl").string() + ";");
    reg.CloseKey();

    const fs::path library = folder / "addin" / "libKavexPlenwiseOutlookAddin.so";
    fs::create_directories(library.parent_path());
    fs::copy_file(KAVEX_ADDIN_LIBRARY, library);
    std::ofstream(library.parent_path() / "libKavexPlenwiseOutlookAddin.ini")
        << "[CONFIG]\nPRIVILEGES=user\n";
    const TRunResult registered = RunProgram({KAVEX_REGSVR, "/s", library.string()}, folder);
    ASSERT_EQ(registered.ExitCode, 0) << registered.Out << registered.Err;
  }

  void TearDown() override {
    host.reset();
    ::unsetenv("KAVEX_USERNAME");
  }

  fs::path FaultFile() const { return folder / "fault"; }
  fs::path QueueFile() const {
    return folder / "data" / "Kavex" / "KavexOffice" / "SentEmailQueue.json";
  }
  fs::path MailboxFile() const { return folder / "data" / "kavex-outlook" / "mailbox.json"; }

  std::string Subject(int mail) const {
    return "Soak " + std::to_string(seed) + "-" + std::to_string(mail) + ": Acme v. Widget Co.";
  }

  // The steps of one mail: written, classified on case 1001, sent, its journal confirmed, its sent
  // copy looked at.
  std::string MailSteps(int mail) const {
    const std::string subject = Subject(mail), n = std::to_string(mail);
    return "compose\n"
           "type edtTo \"legal@acme.example\"\n"
           "type edtSubject \"" +
           subject +
           "\"\n"
           "type memBody \"Dear Counsel, our position on the deliveries.\"\n"
           "press btnClientCaseLookup\n"
           "expect-dialog TTCCaseLookup\n"
           "type SearchBox \"acme\"\n"
           "key SearchBox Enter\n"
           "choose DBCtrlGrid \"ACME-0001 Acme Corporation\"\n"
           "press btnOK\n"
           "expect edtClientCaseNum \"ACME-0001\"\n"
           "press btnSend\n"
           "expect-dialog TTCJournalEntry\n"
           "say \"dialog " +
           n +
           "\"\n"
           "wait 0.2\n"
           "press btnOK\n"
           "open \"Sent Items\" \"" +
           subject +
           "\"\n"
           "close\n"
           "say \"sent " +
           n + "\"\n";
  }

  // A host playing the mails from first on, then waiting quietly.
  void StartHost(int first) {
    ++hostRuns;
    const fs::path script = folder / ("host-" + std::to_string(hostRuns) + ".walk");
    std::ofstream out(script);
    for (int mail = first; mail < sends; ++mail) out << MailSteps(mail);
    out << "say \"quiet\"\nwait 3600\n";
    out.close();
    hostOut = folder / ("host-" + std::to_string(hostRuns) + ".txt");
    host = std::make_unique<TBackgroundProcess>(
        std::vector<std::string>{KAVEX_OUTLOOK, "--headless", "--step-timeout", "15", "--script",
                                 script.string()},
        hostOut);
  }

  bool HostSaid(const std::string& text) const {
    return ReadFile(hostOut).find("kavex-outlook: " + text + "\n") != std::string::npos;
  }
  // The host ended by itself (a step that failed): its output ends with the stop line.
  bool HostEnded() const {
    return ReadFile(hostOut).find("kavex-outlook: stopped") != std::string::npos;
  }

  std::int64_t JournalCount() const { return server->Scalar("SELECT COUNT(*) FROM journals"); }
  std::int64_t JournalsWithoutData() const {
    return server->Scalar("SELECT COUNT(*) FROM journals WHERE data_file = ''");
  }

  // The waiting items of the queue as the next start-up reads them: journal OIDs.
  std::set<std::int64_t> QueueSnapshot() const {
    std::set<std::int64_t> items;
    std::ifstream in(QueueFile());
    if (!in) return items;
    try {
      const Json document = Json::parse(in);
      for (const Json& item : document.at("items"))
        items.insert(item.at("journalOID").get<std::int64_t>());
    } catch (const std::exception&) {
      // Not readable: the add-in sets it aside and says so; nothing is counted.
    }
    return items;
  }

  // Kills the host, notes what the queue and the store held then, and starts the next one after
  // the mails it reached.
  void KillHost() {
    ASSERT_TRUE(host->Signal(SIGKILL));
    host.reset();
    ++hostKills;
    if (JournalsWithoutData() > 0) ++killsBetweenSaveAndUpload;
    const std::set<std::int64_t> queued = QueueSnapshot();
    everQueued.insert(queued.begin(), queued.end());
  }

  // Kills the server while the host is held still, and serves again on the same store and port.
  void KillServer() {
    host->Signal(SIGSTOP);
    server->Kill();
    ++serverKills;
    std::error_code ignored;
    fs::remove(FaultFile(), ignored);
    // The host goes on even when the server cannot be started again.
    struct TGoOn {
      TBackgroundProcess& Host;
      ~TGoOn() { Host.Signal(SIGCONT); }
    } goOn{*host};
    server->Restart();
    // Read once the server has rolled back what its death left half written (the host still
    // holds still, so the store is as the kill left it).
    if (JournalsWithoutData() > 0) ++killsBetweenSaveAndUpload;
  }

  // Waits for the journal saved after the dialog, then gives the next request (the upload) the
  // delay; true when a request took it.
  bool DelayTheUpload(std::int64_t journalsBefore) {
    if (!WaitUntil([&] { return JournalCount() > journalsBefore; }, milliseconds(10000)))
      return false;
    std::ofstream(FaultFile()) << "delay:" << kUploadDelayMs << "\n";
    return WaitUntil([&] { return !fs::exists(FaultFile()); }, milliseconds(1000));
  }

  void Play(const TEvent& event, int mail) {
    const std::int64_t before = JournalCount();
    if (!WaitUntil([&] { return HostSaid("dialog " + std::to_string(mail)) || HostEnded(); },
                   milliseconds(60000)))
      return;
    if (HostEnded()) return;
    if (event.Moment == TMoment::InUpload) uploadsDelayed += DelayTheUpload(before) ? 1 : 0;
    std::this_thread::sleep_for(milliseconds(event.DelayMs));
    if (event.Target == TTarget::Host)
      KillHost();
    else
      KillServer();
  }

  // The first mail the host has not reached: the one after the last dialog it showed.
  int NextMail(int from) const {
    int next = from;
    while (next < sends && HostSaid("dialog " + std::to_string(next))) ++next;
    return next;
  }

  std::vector<TJournalRow> Journals() const {
    std::vector<TJournalRow> rows;
    SQLite::Database db(server->Database().string(), SQLite::OPEN_READONLY);
    SQLite::Statement q(db, "SELECT oid, notes, data_file FROM journals ORDER BY oid");
    const appserver::TBOEMailStore data(server->DataDir());
    while (q.executeStep()) {
      TJournalRow row;
      row.OID = q.getColumn(0).getInt64();
      const std::string notes = q.getColumn(1).getString();
      const std::string prefix = "Subject: ";
      if (notes.starts_with(prefix))
        row.Subject = notes.substr(prefix.size(), notes.find('\r') - prefix.size());
      const std::string file = q.getColumn(2).getString();
      row.HasData = !file.empty();
      if (row.HasData)
        row.DataSubject = appserver::MsgFileSubject(DecodeStreamText(data.Load(file)))
                              .value_or("(not a message)");
      rows.push_back(row);
    }
    return rows;
  }

  // The subjects in the kept mailbox's Sent Items.
  std::multiset<std::string> SentSubjects() const {
    std::multiset<std::string> subjects;
    std::ifstream in(MailboxFile());
    const Json mailbox = Json::parse(in);
    for (const Json& folderJson : mailbox.at("folders")) {
      if (folderJson.value("name", "") != "Sent Items") continue;
      for (const Json& item : folderJson.at("items")) subjects.insert(item.value("subject", ""));
    }
    return subjects;
  }

  // How often a line of the add-in's log (every host's, one file) holds the fragment.
  int LogCount(const std::string& fragment) const {
    const std::string log = ReadFile(folder / "addin.csl");
    int count = 0;
    for (std::size_t at = log.find(fragment); at != std::string::npos;
         at = log.find(fragment, at + 1))
      ++count;
    return count;
  }

  int sends = 0;
  int seed = 0;
  std::mt19937 random;
  fs::path folder;
  std::unique_ptr<filing_test::TFilingServer> server;
  std::unique_ptr<TBackgroundProcess> host;
  fs::path hostOut;
  int hostRuns = 0, hostKills = 0, serverKills = 0, killsBetweenSaveAndUpload = 0,
      uploadsDelayed = 0, quietStarts = 0;
  std::set<std::int64_t> everQueued;
};

TEST_F(SoakKillsProcessTest, EveryJournalOfASentMailGetsItsDataOnceWhateverIsKilled) {
  // Which mails get a kill, and what kind: drawn before the run, so the seed gives the same plan.
  std::map<int, TEvent> plan;
  std::uniform_real_distribution<double> chance(0.0, 1.0);
  for (int mail = 0; mail < sends; ++mail) {
    if (chance(random) >= 0.3) continue;
    TEvent event;
    event.Target = chance(random) < 0.5 ? TTarget::Host : TTarget::Server;
    event.Moment = chance(random) < 0.5 ? TMoment::InDialog : TMoment::InUpload;
    event.DelayMs = static_cast<int>(chance(random) *
                                     (event.Moment == TMoment::InDialog ? 600 : kUploadDelayMs));
    plan[mail] = event;
  }
  std::set<int> nearEvent;  // mails a kill may have touched: its own and the next

  int next = 0;
  StartHost(next);
  while (next < sends) {
    // The next mail with a kill planned that this host will reach.
    auto planned = plan.lower_bound(next);
    if (planned == plan.end()) break;
    const int mail = planned->first;
    nearEvent.insert({mail, mail + 1});
    Play(planned->second, mail);
    plan.erase(planned);
    if (!host) {
      next = NextMail(next);
      StartHost(next);
    } else if (HostEnded()) {
      // A step failed while a partner was away: the mails go on in a new host.
      next = NextMail(next);
      host->Stop();
      nearEvent.insert({next - 1, next});
      StartHost(next);
    }
  }
  // Both running quietly: the host's next start-ups make whatever still waits due at once, and a
  // sent copy never found is given up at the third.
  ASSERT_TRUE(WaitUntil([&] { return HostSaid("quiet") || HostEnded(); }, milliseconds(600000)))
      << ReadFile(hostOut);
  while (!WaitUntil([&] { return QueueSnapshot().empty(); }, milliseconds(15000))) {
    ASSERT_LT(quietStarts, 4) << "the queue never emptied: " << ReadFile(QueueFile());
    host->Stop();
    ++quietStarts;
    StartHost(sends);
    ASSERT_TRUE(WaitUntil([&] { return HostSaid("quiet"); }, milliseconds(60000)));
  }
  host->Stop();
  host.reset();

  // What the store holds, mail by mail.
  const std::vector<TJournalRow> journals = Journals();
  const std::multiset<std::string> sent = SentSubjects();
  std::map<std::string, std::vector<TJournalRow>> bySubject;
  for (const TJournalRow& row : journals) bySubject[row.Subject].push_back(row);
  int sentMails = 0, withData = 0, interruptedQueued = 0, unknownJournals = 0;
  for (int mail = 0; mail < sends; ++mail) {
    const std::string subject = Subject(mail);
    const bool wasSent = sent.count(subject) > 0;
    sentMails += wasSent ? 1 : 0;
    EXPECT_LE(sent.count(subject), 1u) << subject << " was sent twice";
    const std::vector<TJournalRow>& filed = bySubject[subject];
    ASSERT_LE(filed.size(), 1u) << subject << " was filed " << filed.size() << " times";
    bool said = false;
    for (int run = 1; run <= hostRuns && !said; ++run)
      said = ReadFile(folder / ("host-" + std::to_string(run) + ".txt"))
                 .find("kavex-outlook: sent " + std::to_string(mail) + "\n") != std::string::npos;
    if (said) {
      EXPECT_TRUE(wasSent) << subject << " was sent and is lost";
    }
    if (said && !nearEvent.contains(mail)) {
      EXPECT_EQ(filed.size(), 1u) << subject << " not filed";
    }
    if (filed.empty()) continue;
    const TJournalRow& journal = filed.front();
    if (journal.HasData) {
      ++withData;
      EXPECT_EQ(journal.DataSubject, subject) << "journal " << journal.OID << " holds another mail";
    } else if (wasSent) {
      // Saved in the queue before the copy reached Sent Items: its data must have followed.
      ADD_FAILURE() << "journal " << journal.OID << " of the sent mail " << subject
                    << " has no data";
    } else if (everQueued.contains(journal.OID)) {
      ++interruptedQueued;  // the send died after the queue had it: given up with a notice
    } else {
      ++unknownJournals;  // the host died before it knew the server had saved it
    }
  }
  // Every journal made is one of the soak's mails.
  for (const auto& [subject, rows] : bySubject)
    EXPECT_TRUE(subject.starts_with("Soak " + std::to_string(seed) + "-")) << subject;
  EXPECT_GT(withData, 0) << "nothing was filed";

  std::printf(
      "soak with kills: %d sends (seed %d): %d sent, %zu journals, %d with data, %d given up "
      "(send interrupted after the queue had it), %d unknown to the host (saved by the server "
      "as the host died); host runs %d, host kills %d, server kills %d, kills in a delayed request "
      "%d, "
      "kills between a journal's save and its upload %d, quiet start-ups %d; the add-in's log: "
      "%d uploads not stored (tried again), %d stored, %d given up\n",
      sends, seed, sentMails, journals.size(), withData, interruptedQueued, unknownJournals,
      hostRuns, hostKills, serverKills, uploadsDelayed, killsBetweenSaveAndUpload, quietStarts,
      LogCount("Journal data not stored"), LogCount("Journal data stored"),
      LogCount("Sent email dropped from the queue"));
}

}  // namespace
}  // namespace kavex::e2e
