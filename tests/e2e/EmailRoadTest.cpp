// The road of one email with real processes: kavex-appserver on a demo firm, kavex-outlook loading
// the registered add-in and playing a walk-through written by the test, and then the server's
// database and email data read back.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/automation/OleObjects.h"
#include "platform/outlook/MsgFileReader.h"
#include "platform/windows/system/Guid.h"
#include "server/filing/FilingFixture.h"
#include "src/server/contract/AppServerLibrary_Intf.h"
#include "src/shared/StreamText.h"
#include "tests/e2e/E2eProcess.h"
#include "tools/kavex-appserver/EMailStore.h"
#include "tools/kavex-appserver/Store.h"
#include "tools/worldox-com/WorldoxComServer.h"

namespace kavex::e2e {
namespace {

namespace fs = std::filesystem;
namespace outlook = platform::outlook;
namespace windows = platform::windows;

// The mailbox's owner is named after the login name the host reads.
const std::string kOwner = "jdoe";

// Classifies the front item with the pane's lookup: the case's row found by a search.
std::string Classify(const std::string& search, const std::string& row, const std::string& code) {
  return "press btnClientCaseLookup\n"
         "expect-dialog TTCCaseLookup\n"
         "type SearchBox \"" +
         search +
         "\"\n"
         "key SearchBox Enter\n"
         "choose DBCtrlGrid \"" +
         row +
         "\"\n"
         "press btnOK\n"
         "expect edtClientCaseNum \"" +
         code + "\"\n";
}
// Case 1001 needs a phase-task for a fee; case 1002 does not.
const std::string kWidgetCase = Classify("acme", "ACME-0001 Acme Corporation", "ACME-0001");
const std::string kTrademarkCase = Classify("trademark", "ACME-0002 Acme Corporation", "ACME-0002");

// A new mail to the client, written.
std::string Compose(const std::string& subject) {
  return "compose\n"
         "type edtTo \"legal@acme.example\"\n"
         "type edtSubject \"" +
         subject +
         "\"\n"
         "type memBody \"Dear Counsel, please find our position below.\"\n";
}

// The sent copy is found in Sent Items, so the send and its Sent Items handling are over.
std::string OpenSent(const std::string& subject) {
  return "open \"Sent Items\" \"" + subject + "\"\nexpect edtSubject \"" + subject + "\"\n";
}

class EmailRoadTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    server = new filing_test::TFilingServer("email-road");
    // No document management: jdoe, a timekeeper and practice management user, files sent mail
    // as journals, or as fees with WantFees.
    server->Exec("UPDATE firm_settings SET uses_worldox = 0");
    // The add-in, registered for this user in the test's registry as kavex-regsvr does it.
    const fs::path folder = ScratchFolder("email-road-addin");
    library = new fs::path(folder / "libKavexPlenwiseOutlookAddin.so");
    fs::copy_file(KAVEX_ADDIN_LIBRARY, *library);
    std::ofstream(folder / "libKavexPlenwiseOutlookAddin.ini") << "[CONFIG]\nPRIVILEGES=user\n";
    const TRunResult registered = RunProgram({KAVEX_REGSVR, "/s", library->string()}, folder);
    ASSERT_EQ(registered.ExitCode, 0) << registered.Out << registered.Err;
  }
  static void TearDownTestSuite() {
    delete server;
    server = nullptr;
    delete library;
    library = nullptr;
  }

  void SetUp() override { ASSERT_EQ(library != nullptr && fs::exists(*library), true); }

  // Points the add-in's saved settings at the server, logging in as jdoe.
  static void PointAt(int port, bool wantFees) {
    filing_test::MakeFacade("localhost", port, "jdoe", wantFees);
  }

  // Plays the script in kavex-outlook with a temporary folder of its own.
  TRunResult Walk(const std::string& script, const std::vector<std::string>& env = {}) {
    folder = ScratchFolder(std::string("email-road/") +
                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    tempDir = folder / "tmp";
    fs::create_directories(tempDir);
    const fs::path file = folder / "road.walk";
    std::ofstream(file) << script;
    std::vector<std::string> environment{"KAVEX_USERNAME=" + kOwner, "TMPDIR=" + tempDir.string()};
    environment.insert(environment.end(), env.begin(), env.end());
    return RunProgram({KAVEX_OUTLOOK, "--headless", "--fresh-mailbox", "--script", file.string()},
                      folder, environment, std::chrono::seconds(240));
  }

  // Temporary message files ("msg" ... ".tmp") the host's add-in left behind.
  std::vector<std::string> LeftMessageFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(tempDir)) {
      const std::string name = entry.path().filename().string();
      if (name.starts_with("msg") && name.ends_with(".tmp")) names.push_back(name);
    }
    return names;
  }

  static std::int64_t Count(const filing_test::TFilingServer& on, const std::string& table) {
    return on.Scalar("SELECT COUNT(*) FROM " + table);
  }
  static std::int64_t Last(const std::string& table) {
    return server->Scalar("SELECT COALESCE(MAX(oid), 0) FROM " + table);
  }
  // The journal and its stored data.
  static DTJournal Journal(std::int64_t oid, std::string& data) {
    appserver::TAppServerStore store(server->Database());
    std::string dataFile;
    const std::optional<DTJournal> journal =
        store.Journal(static_cast<std::int32_t>(oid), dataFile);
    if (!journal) throw std::runtime_error("no journal " + std::to_string(oid));
    data = dataFile.empty() ? std::string()
                            : appserver::TBOEMailStore(server->DataDir()).Load(dataFile);
    return *journal;
  }
  // The journal's data decoded and read as a message file.
  outlook::testing::MsgFileContents StoredMessage(const std::string& data) const {
    const fs::path file = folder / "stored.msg";
    std::ofstream(file, std::ios::binary) << DecodeStreamText(data);
    return outlook::testing::ReadMsgFile(file.string());
  }

  static filing_test::TFilingServer* server;
  static fs::path* library;
  fs::path folder;
  fs::path tempDir;
};

filing_test::TFilingServer* EmailRoadTest::server = nullptr;
fs::path* EmailRoadTest::library = nullptr;

TEST_F(EmailRoadTest, AComposedMailIsTimedSentJournalledAndItsMessageFileStored) {
  PointAt(server->Port(), false);
  const std::string subject = "Acme v. Widget Co.: the late deliveries";
  const std::int64_t before = Last("journals");

  const TRunResult run = Walk(Compose(subject) + kWidgetCase +
                              "press btnStartTimer\n"
                              "wait 2\n"
                              "press btnSend\n"
                              "expect-dialog TTCJournalEntry\n"
                              "expect edtParty \"legal@acme.example\"\n"
                              "choose cblJournalSelect \"Client: ACME Acme Corporation\"\n"
                              "key cblJournalSelect Space\n"
                              "press btnOK\n" +
                              OpenSent(subject));

  ASSERT_EQ(run.ExitCode, 0) << run.Out << run.Err;
  // The case and, checked by the user, its client: one journal each; the data goes with the
  // first.
  ASSERT_EQ(Last("journals"), before + 2);
  std::string data;
  const DTJournal journal = Journal(before + 1, data);
  EXPECT_EQ(journal.ParentOID, 1001);
  EXPECT_EQ(journal.Party, "legal@acme.example");
  EXPECT_DOUBLE_EQ(journal.TimeAsHours, 0.1);
  ASSERT_FALSE(data.empty()) << "the sent copy was not uploaded";
  const outlook::testing::MsgFileContents message = StoredMessage(data);
  EXPECT_EQ(message.Message.Text(0x0037), subject);
  EXPECT_EQ(message.Message.Text(0x1000), "Dear Counsel, please find our position below.");
  // Sent from the mailbox: its owner is the sender.
  EXPECT_EQ(message.Message.Text(0x0C1A), kOwner);
  EXPECT_EQ(message.Message.Text(0x0C1F), kOwner + "@harperlowe.example");
  ASSERT_EQ(message.Recipients.size(), 1u);
  EXPECT_EQ(message.Recipients[0].Text(0x3003), "legal@acme.example");
  ASSERT_NE(message.FindNamed("KAVEX"), nullptr);
  EXPECT_TRUE(windows::TryStringToGUID(message.FindNamed("KAVEX")->Value.ToText()))
      << message.FindNamed("KAVEX")->Value.ToText();
  ASSERT_NE(message.FindNamed("KAVEXCASEOID"), nullptr);
  EXPECT_EQ(message.FindNamed("KAVEXCASEOID")->Value, outlook::Variant("1001"));
  EXPECT_EQ(LeftMessageFiles(), std::vector<std::string>());
}

// Filed otherwise or not at all: what the server holds afterwards, and no email data stored.
struct OtherRoad {
  const char* Name;
  bool WantFees;
  std::string Script;
  int NewFees;
  int NewJournals;
  std::int64_t FeeEditTime;  // the fee's hours as stored (four decimals), when one is made
  friend void PrintTo(const OtherRoad& row, std::ostream* os) { *os << row.Name; }
};

class EmailRoadOtherTest : public EmailRoadTest, public ::testing::WithParamInterface<OtherRoad> {};

TEST_P(EmailRoadOtherTest, FilesWhatTheUserChose) {
  const OtherRoad& row = GetParam();
  PointAt(server->Port(), row.WantFees);
  const std::int64_t journals = Count(*server, "journals"), fees = Count(*server, "fees");
  const std::int64_t lastFee = Last("fees");

  const TRunResult run = Walk(row.Script);

  ASSERT_EQ(run.ExitCode, 0) << run.Out << run.Err;
  EXPECT_EQ(Count(*server, "fees"), fees + row.NewFees);
  EXPECT_EQ(Count(*server, "journals"), journals + row.NewJournals);
  if (row.NewFees == 1) {
    EXPECT_EQ(server->Scalar("SELECT case_oid FROM fees WHERE oid > " + std::to_string(lastFee)),
              1002);
    EXPECT_EQ(server->Scalar("SELECT edit_time FROM fees WHERE oid > " + std::to_string(lastFee)),
              row.FeeEditTime);
  }
  EXPECT_EQ(LeftMessageFiles(), std::vector<std::string>());
}

INSTANTIATE_TEST_SUITE_P(
    Roads, EmailRoadOtherTest,
    ::testing::Values(
        // The fee dialog shows the timer's seconds as hours, rounded up to the firm's hundredths.
        OtherRoad{"fee_mode", true,
                  Compose("Trademark filing fee") + kTrademarkCase +
                      "press btnStartTimer\n"
                      "wait 2\n"
                      "press btnSend\n"
                      "expect-dialog TTCFeeEntry\n"
                      "expect edtCaseName \"Acme Trademark Filing\"\n"
                      "expect edtTime \"0.10\"\n"
                      "press btnOK\n" +
                      OpenSent("Trademark filing fee"),
                  1, 0, 1000},
        OtherRoad{"send_this_email", false,
                  Compose("Sent without filing") + kWidgetCase +
                      "press btnStartTimer\n"
                      "ctrl-click lblClientCase\n"
                      "menu \"Send this email\"\n" +
                      OpenSent("Sent without filing"),
                  0, 0, 0},
        // A contact only cannot carry a fee: the message, nothing filed, the mail sent.
        OtherRoad{"contact_draft_in_fee_mode", true,
                  "open \"Drafts\" \"Letter to John Smith\"\n"
                  "expect edtClientName \"John Smith\"\n"
                  "press btnSend\n"
                  "answer \"Please select a Case before trying to create a Fee.\" OK\n" +
                      OpenSent("Letter to John Smith"),
                  0, 0, 0}),
    [](const ::testing::TestParamInfo<OtherRoad>& row) { return std::string(row.param.Name); });

TEST_F(EmailRoadTest, AReceivedMailIsFiledFromTheReadPaneAsAJournalWithItsDataAndAsAFee) {
  PointAt(server->Port(), false);
  const std::string subject = "Re: Lease dispute - draft settlement terms";
  const std::int64_t lastJournal = Last("journals"), lastFee = Last("fees");

  const TRunResult run = Walk("open \"Inbox\" \"" + subject + "\"\n" + kWidgetCase +
                              "press btnStartTimer\n"
                              "wait 1\n"
                              "press sbtnCreateJournal\n"
                              "expect-dialog TTCJournalEntry\n"
                              "press btnOK\n"
                              "expect lblTimerTime \"00:00:00\"\n" +
                              kTrademarkCase +
                              "press btnStartTimer\n"
                              "wait 1\n"
                              "press sbtnCreateFee\n"
                              "expect-dialog TTCFeeEntry\n"
                              "expect edtCaseName \"Acme Trademark Filing\"\n"
                              "press btnOK\n"
                              "expect lblTimerTime \"00:00:00\"\n");

  ASSERT_EQ(run.ExitCode, 0) << run.Out << run.Err;
  ASSERT_EQ(Last("journals"), lastJournal + 1);
  std::string data;
  const DTJournal journal = Journal(lastJournal + 1, data);
  EXPECT_EQ(journal.ParentOID, 1001);
  // Stored with the journal at once: a received mail never passes Sent Items.
  ASSERT_FALSE(data.empty());
  const outlook::testing::MsgFileContents message = StoredMessage(data);
  EXPECT_EQ(message.Message.Text(0x0037), subject);
  EXPECT_EQ(message.Message.Text(0x0C1A), "Margaret Chen");
  ASSERT_EQ(Last("fees"), lastFee + 1);
  EXPECT_EQ(server->Scalar("SELECT case_oid FROM fees WHERE oid = " + std::to_string(lastFee + 1)),
            1002);
  EXPECT_EQ(LeftMessageFiles(), std::vector<std::string>());
}

// The lines the stand-in Email Manager recorded that start with prefix.
std::vector<std::string> RecordedLines(const fs::path& record, const std::string& prefix) {
  std::vector<std::string> lines;
  std::istringstream text(ReadFile(record));
  for (std::string line; std::getline(text, line);) {
    if (line.starts_with(prefix)) lines.push_back(line);
  }
  return lines;
}

TEST_F(EmailRoadTest, ACollectionEmailIsHandedToTheEmailManagerAndNotUploaded) {
  PointAt(server->Port(), false);
  const fs::path record = ScratchFolder("email-road-manager") / "manager.record";
  TBackgroundProcess manager({KAVEX_EMAIL_MANAGER, "--record", record.string()},
                             record.parent_path() / "manager.out");
  ASSERT_TRUE(WaitUntil([&] { return !RecordedLines(record, "SESSION\t").empty(); }))
      << "the Email Manager's window did not come up";
  const std::int64_t before = Last("journals");

  const TRunResult run = Walk(
      "open \"Drafts\" \"Past-due notice\"\n"
      "expect edtClientCaseNum \"ACME-0001\"\n"
      "press btnSend\n"
      "expect-dialog TTCJournalEntry\n"
      "press btnOK\n" +
      OpenSent("Past-due notice"));

  ASSERT_EQ(run.ExitCode, 0) << run.Out << run.Err;
  manager.Stop();
  // The journal on the case, checked; the collection parent is left to the Email Manager.
  ASSERT_EQ(Last("journals"), before + 1);
  std::string data;
  EXPECT_EQ(Journal(before + 1, data).ParentOID, 1001);
  EXPECT_EQ(data, "");
  const std::vector<std::string> handed = RecordedLines(record, "ENTRYID\t");
  ASSERT_EQ(handed.size(), 1u) << ReadFile(record);
  // "ENTRYID", the sent copy's entry id (hexadecimal), and the manager's answer.
  const std::string entryID = handed[0].substr(8, handed[0].rfind('\t') - 8);
  EXPECT_GT(entryID.size(), 16u);
  EXPECT_EQ(entryID.find_first_not_of("0123456789ABCDEF"), std::string::npos) << entryID;
  EXPECT_TRUE(handed[0].ends_with("\t1")) << handed[0];
}

TEST_F(EmailRoadTest, AtAWorldoxFirmTheUsersIniEntryIsWrittenBeforeTheFeeDialogOpens) {
  PointAt(server->Port(), false);
  server->Exec("UPDATE firm_settings SET uses_worldox = 1");
  struct TRestore {
    ~TRestore() {
      server->Exec("UPDATE firm_settings SET uses_worldox = 0");
      platform::automation::UnregisterInprocServer(windows::RegistryRoot::CurrentUser,
                                                   tools::worldoxcom::ProgID,
                                                   tools::worldoxcom::ClassID);
    }
  } restore;
  // The stand-in Worldox COM server, registered for the user, names the user's INI file.
  const fs::path worldox = ScratchFolder("email-road-worldox");
  const fs::path ini = worldox / "user.ini";
  std::ofstream(worldox / "com.json") << "{\"userIniFileName\": \"" << ini.string() << "\"}";
  platform::automation::RegisterInprocServer(windows::RegistryRoot::CurrentUser,
                                             tools::worldoxcom::ProgID, tools::worldoxcom::ClassID,
                                             KAVEX_WORLDOX_SERVER_FILE);
  const std::int64_t journals = Count(*server, "journals"), lastFee = Last("fees");

  // The firm's document management makes the send a fee; the dialog stays open a while, so the
  // INI file can be looked at meanwhile.
  const std::string script = Compose("Trademark filing: the Worldox copy") + kTrademarkCase +
                             "press btnStartTimer\n"
                             "wait 1\n"
                             "press btnSend\n"
                             "expect-dialog TTCFeeEntry\n"
                             "say \"fee dialog open\"\n"
                             "wait 5\n"
                             "press btnOK\n" +
                             OpenSent("Trademark filing: the Worldox copy");
  std::string iniWhileOpen;
  std::int64_t feesWhileOpen = -1;
  TRunResult run;
  {
    ::setenv(tools::worldoxcom::ConfigVariable, (worldox / "com.json").c_str(), 1);
    folder = ScratchFolder("email-road/worldox");
    tempDir = folder / "tmp";
    fs::create_directories(tempDir);
    std::ofstream(folder / "road.walk") << script;
    ::setenv("KAVEX_USERNAME", kOwner.c_str(), 1);
    TBackgroundProcess host({KAVEX_OUTLOOK, "--headless", "--fresh-mailbox", "--script",
                             (folder / "road.walk").string()},
                            folder / "stdout.txt");
    ::unsetenv("KAVEX_USERNAME");
    ::unsetenv(tools::worldoxcom::ConfigVariable);
    const bool dialogOpen = WaitUntil(
        [&] {
          return ReadFile(folder / "stdout.txt").find("fee dialog open") != std::string::npos;
        },
        std::chrono::seconds(120));
    iniWhileOpen = ReadFile(ini);
    feesWhileOpen = Last("fees");
    ASSERT_TRUE(dialogOpen) << ReadFile(folder / "stdout.txt")
                            << ReadFile(folder / "stdout.txt.err");
    ASSERT_TRUE(WaitUntil(
        [&] {
          return ReadFile(folder / "stdout.txt").find("kavex-outlook: stopped") !=
                 std::string::npos;
        },
        std::chrono::seconds(120)));
    run.Out = host.Stop();
    run.Err = ReadFile(folder / "stdout.txt.err");
  }

  EXPECT_NE(run.Out.find("walk-through done"), std::string::npos) << run.Out << run.Err;
  // Seeded for the first To recipient with the case's client and matter codes, before the fee.
  EXPECT_EQ(feesWhileOpen, lastFee);
  EXPECT_NE(iniWhileOpen.find("[EmailCodes @acme.example]"), std::string::npos) << iniWhileOpen;
  EXPECT_NE(iniWhileOpen.find("legal\\1=1>ACME\\2>0002\\3>JD\\4>EMAIL"), std::string::npos)
      << iniWhileOpen;
  ASSERT_EQ(Last("fees"), lastFee + 1);
  EXPECT_EQ(server->Scalar("SELECT case_oid FROM fees WHERE oid = " + std::to_string(lastFee + 1)),
            1002);
  EXPECT_EQ(Count(*server, "journals"), journals);
}

// The server gone or failing before the send: the pane stays away, the mail is sent, nothing is
// filed and the host ends in order.
struct ServerFault {
  const char* Name;
  std::vector<std::string> Arguments;
  bool Stopped;
  friend void PrintTo(const ServerFault& row, std::ostream* os) { *os << row.Name; }
};

class EmailRoadFaultTest : public EmailRoadTest,
                           public ::testing::WithParamInterface<ServerFault> {};

TEST_P(EmailRoadFaultTest, TheMailIsSentAndNothingFiled) {
  const ServerFault& row = GetParam();
  filing_test::TFilingServer faulty(std::string("email-road-") + row.Name, {}, row.Arguments);
  faulty.Exec("UPDATE firm_settings SET uses_worldox = 0");
  PointAt(faulty.Port(), false);
  if (row.Stopped) faulty.Stop();

  const TRunResult run = Walk(Compose("Sent while the server fails") + "press btnSend\n" +
                              OpenSent("Sent while the server fails"));

  EXPECT_EQ(run.ExitCode, 0) << run.Out << run.Err;
  EXPECT_EQ(run.Err.find("an error reached the host"), std::string::npos) << run.Err;
  EXPECT_EQ(Count(faulty, "journals"), 0);
  EXPECT_EQ(Count(faulty, "fees"), 0);
}

INSTANTIATE_TEST_SUITE_P(Faults, EmailRoadFaultTest,
                         ::testing::Values(ServerFault{"stopped", {}, true},
                                           ServerFault{"http500", {"--fault", "http500"}, false}),
                         [](const ::testing::TestParamInfo<ServerFault>& row) {
                           return std::string(row.param.Name);
                         });

}  // namespace
}  // namespace kavex::e2e
