// kavex-appserver as a real process, called through the contract proxies over HTTP and HTTPS.
#include <gtest/gtest.h>
#include <httplib.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "appserver/AppServerProcess.h"
#include "platform/remoting/Envelope.h"
#include "platform/remoting/HttpChannel.h"
#include "platform/remoting/Message.h"
#include "platform/remoting/RemotingErrors.h"
#include "platform/remoting/TestCertificate.h"
#include "runtime/AnsiText.h"
#include "runtime/Base64.h"
#include "src/server/contract/AppServerLibrary_Proxy.h"
#include "src/shared/untAESEncryption.h"
#include "tools/kavex-appserver/Secrets.h"
#include "tools/kavex-appserver/Store.h"

namespace kavex::appserver_test {
namespace {

namespace fs = std::filesystem;
using namespace platform::remoting;
using appserver::ReadSecrets;

// The one password given to all four users that the suite sets up.
const std::string kPassword = "correct horse 7";

// Every file the suite writes lives under $TMPDIR/appserver, or /tmp/appserver when TMPDIR is
// unset; SetUpTestSuite wipes that folder once at the start.
fs::path Scratch() {
  const char* tmp = std::getenv("TMPDIR");
  return fs::path(tmp ? tmp : "/tmp") / "appserver";
}

// Returns the file's bytes unchanged, NULs included; a file that cannot be opened reads as the
// empty string.
std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A client set up as the add-in sets up its own.
struct Client {
  // Calls go to baseURL + "/V7JSON" inside an AES envelope keyed with the envelope password from
  // secrets, so secrets must exist before any Client is built. A non-empty caFile is the
  // certificate the HTTPS channel will trust.
  explicit Client(const std::string& baseURL, const std::string& caFile = "")
      : Message(Options()),
        Channel(baseURL + "/V7JSON"),
        Login(Message, Channel),
        Core(Message, Channel) {
    Message.SetEnvelope(std::make_shared<TROAESEncryptionEnvelope>(ReadSecrets().EnvelopePassword));
    if (!caFile.empty()) Channel.SetCAFile(caFile);
  }
  static TROMessageOptions Options() {
    TROMessageOptions o;
    o.WrapResult = o.SessionIdAsId = o.IncludeTypeName = o.SendExtendedException =
        o.AllowToReadMissingFields = true;
    return o;
  }
  // Logs in as client type KWT with a 9999-12-31 date and two empty strings. The login info is
  // copied out only when a place for it is given.
  ETLoginResult LogIn(const std::string& id, const std::string& password,
                      std::optional<DTLoginInfo>* info = nullptr) {
    std::optional<DTLoginInfo> received;
    const ETLoginResult result = Login.AdvancedServerLogin(
        id, password, ETClientType_KWT, EncodeDate(9999, 12, 31), "", "", received);
    if (info) *info = received;
    return result;
  }
  TROJSONMessage Message;
  TROHTTPChannel Channel;
  TLoginService_Proxy Login;
  TCoreService_Proxy Core;
};

class AppServerTest : public ::testing::Test {
 protected:
  // Runs once for the whole suite. It makes sure secrets exist (a repeated init keeps them) and
  // recreates the scratch folder. It gives four users the password and ties rroe to a domain
  // login, and only then starts the one shared server that the tests without their own server use.
  static void SetUpTestSuite() {
    std::string output;
    ASSERT_EQ(RunAppServer({"secrets", "init"}, output), 0);
    fs::remove_all(Scratch());
    fs::create_directories(Scratch());
    appserver::TAppServerStore store(Database());
    for (const char* user : {"jdoe", "rroe", "eexpired", "ddisabled"})
      store.SetPassword(user, kPassword);
    store.SetOSLogin("rroe", "LAWFIRM.rroe");
    // A raw static pointer, so the process outlives each test; TearDownTestSuite deletes it, and
    // the destructor stops the process.
    Server = new AppServerProcess({"--db", Database().string(), "--data-dir", DataDir().string()});
  }
  static void TearDownTestSuite() {
    delete Server;
    Server = nullptr;
  }
  static fs::path Database() { return Scratch() / "firm.db"; }
  static fs::path DataDir() { return Scratch() / "emaildata"; }
  // A trusted login id wraps the login name in the two secret markers and appends the short name,
  // e.g. Trusted("WORKGROUP.jdoe", "jdoe"), and is sent as the ID with the trusted-login password.
  static std::string Trusted(const std::string& loginName, const std::string& shortName) {
    const auto secrets = ReadSecrets();
    return secrets.TrustedLoginMarkerBegin + loginName + secrets.TrustedLoginMarkerEnd + shortName;
  }
  // A client of the suite's server, logged in as jdoe.
  static std::unique_ptr<Client> JaneDoe() {
    auto client = std::make_unique<Client>(Server->BaseURL());
    // EXPECT rather than ASSERT, because the fatal gtest assertions can only be used in functions
    // returning void.
    EXPECT_EQ(client->LogIn("jdoe", kPassword), ETLoginResult_Validated);
    return client;
  }
  static AppServerProcess* Server;
};
AppServerProcess* AppServerTest::Server = nullptr;

TEST_F(AppServerTest, AnswersTheEndpointProbe) {
  // A plain HTTP GET on "/", with no envelope and no session, checks that the server is reachable
  // at all.
  httplib::Client probe("127.0.0.1", Server->Port());
  const auto answer = probe.Get("/");
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 200);
}

// Login names match without regard to case. A wrong password, an unknown user and a user with no
// password set all read as Invalid. Expired and disabled people get their own results. A trusted
// login finds its person either by short name or by the domain login set up for rroe, whose short
// name is then ignored.
TEST_F(AppServerTest, LoginResultsByCredentials) {
  const auto trustedPassword = ReadSecrets().TrustedLoginPassword;
  struct Row {
    const char* Name;
    std::string ID, Password;
    ETLoginResult Expected;
    std::int32_t PersonOID;
  } rows[] = {
      {"user and password", "jdoe", kPassword, ETLoginResult_Validated, 1},
      {"user name in other case", "JDOE", kPassword, ETLoginResult_Validated, 1},
      {"wrong password", "jdoe", "wrong", ETLoginResult_Invalid, 0},
      {"unknown user", "nobody", kPassword, ETLoginResult_Invalid, 0},
      {"no password set", "pmanager", "", ETLoginResult_Invalid, 0},
      {"expired person", "eexpired", kPassword, ETLoginResult_Expired, 0},
      {"disabled person", "ddisabled", kPassword, ETLoginResult_Disabled, 0},
      {"trusted by short name", Trusted("WORKGROUP.jdoe", "jdoe"), trustedPassword,
       ETLoginResult_Validated, 1},
      {"trusted by domain name", Trusted("LAWFIRM.rroe", "someone"), trustedPassword,
       ETLoginResult_Validated, 2},
      {"trusted, wrong password", Trusted("WORKGROUP.jdoe", "jdoe"), trustedPassword + "x",
       ETLoginResult_Invalid, 0},
      {"trusted, unknown user", Trusted(".stranger", "stranger"), trustedPassword,
       ETLoginResult_Invalid, 0},
  };
  for (const Row& row : rows) {
    // A fresh client for each row, so each row runs in its own session.
    Client client(Server->BaseURL());
    std::optional<DTLoginInfo> info;
    EXPECT_EQ(client.LogIn(row.ID, row.Password, &info), row.Expected) << row.Name;
    // Login info comes back exactly when the row expects a person, which in these rows means only
    // on Validated.
    EXPECT_EQ(info.has_value(), row.PersonOID != 0) << row.Name;
    if (info) {
      EXPECT_EQ(info->PersonOID, row.PersonOID) << row.Name;
      // The session id handed back equals the client id the message carries, so that id is the
      // session key on later calls.
      EXPECT_EQ(info->SessionID, client.Message.ClientID()) << row.Name;
      EXPECT_EQ(info->CaseLabel, "Matter");
      EXPECT_FALSE(info->FirmGUID.empty());
      // One core call after a successful login shows that the session was recorded.
      EXPECT_EQ(client.Core.GetContact(101)->ClientCode, "ACME");  // the session serves
    }
  }
}

// The version and DSN calls answer without a login, while core calls throw a session-not-found
// error whose ClassName is checked. A failed login opens no session either.
TEST_F(AppServerTest, ASessionIsNeededForCoreCallsOnly) {
  Client client(Server->BaseURL());
  EXPECT_EQ(client.Login.GetAPIVersion(), 7);
  EXPECT_EQ(client.Login.GetDSNName(), "KavexDemo");
  try {
    client.Core.GetCase(1, 1001);
    FAIL() << "no session, yet GetCase answered";
  } catch (const EROSessionNotFound& e) {
    EXPECT_EQ(e.ClassName(), "SessionNotFoundException");
  }
  EXPECT_EQ(client.LogIn("jdoe", "wrong"), ETLoginResult_Invalid);
  EXPECT_THROW(client.Core.GetSystemSettings(), EROSessionNotFound);
}

TEST_F(AppServerTest, FindsCasesByCodeNameClientAndNickname) {
  auto client = JaneDoe();
  auto oids = [](const DTCaseList& cases) {
    std::vector<std::int32_t> result;
    for (const DTCase& c : cases) result.push_back(c.OID);
    return result;
  };
  struct Row {
    const char* Search;
    std::vector<std::int32_t> Expected;
  } rows[] = {
      {"ACME", {1001, 1002}},         {"acme-0002", {1002}}, {"merger", {1003}},
      {"Springfield", {1004}},        {"Widget", {1001}},    {"100%", {}},
      {"", {1001, 1002, 1003, 1004}},
  };
  // The search text is matched against several case fields without regard to case. "100%" matches
  // nothing, and the empty text lists all four cases in OID order.
  for (const Row& row : rows)
    EXPECT_EQ(oids(client->Core.GetSearchCaseList(1, row.Search)), row.Expected) << row.Search;
  // Only cases with a nickname are listed, and 1003 comes before 1001, so the order is not by OID.
  EXPECT_EQ(oids(client->Core.GetNicknameCaseList(1)), (std::vector<std::int32_t>{1003, 1001}));
  const auto theCase = client->Core.GetCase(1, 1001);
  ASSERT_TRUE(theCase);
  EXPECT_EQ(theCase->ClientCode, "ACME");
  EXPECT_EQ(theCase->MatterCode, "0001");
  EXPECT_EQ(theCase->ClientOID, 101);
  EXPECT_EQ(theCase->Nickname, "Widget");
  EXPECT_EQ(theCase->TaskSetOID, 1);
  // An unknown case OID yields an empty result rather than an exception.
  EXPECT_FALSE(client->Core.GetCase(1, 999));
  const auto contact = client->Core.GetContact(104);
  ASSERT_TRUE(contact);
  EXPECT_EQ(contact->FileAs, "Smith, John");
  const auto valid = client->Core.ValidateClientCaseCode("acme", "0002");
  ASSERT_TRUE(valid);
  EXPECT_EQ(valid->ContactOID, 101);
  EXPECT_EQ(valid->CaseOID, 1002);
  // A known client with an unknown matter code still reports the client as valid, with CaseOID 0.
  const auto unknownCase = client->Core.ValidateClientCaseCode("ACME", "9999");
  EXPECT_TRUE(unknownCase->ClientValid);
  EXPECT_EQ(unknownCase->CaseOID, 0);
  const auto tasks = client->Core.GetCaseTaskListDetail(1, 1001, ETTaskCodeUsedFor_Fees);
  ASSERT_EQ(tasks.size(), 3u);  // the expense task is left out
  EXPECT_EQ(tasks[2].PhaseTaskCode, "L200-L210");
  EXPECT_TRUE(tasks[2].ActivityCodeReq);
}

// Each row traces one rule. 0.25 h at 250 is billed as 0.3 h, giving 75. Activity A103 brings its
// own rate of 300. No time gives 0. A non-billable case has rate 0. Case 0 falls back to the
// person's rate of 250.
TEST_F(AppServerTest, RatesAndRoundsFeeTime) {
  auto client = JaneDoe();
  struct Row {
    const char* Name;
    std::int32_t CaseOID;
    const char* Activity;
    const char* Time;
    const char* Rate;
    const char* BilledTime;
    const char* Amount;
  } rows[] = {
      {"person's rate, rounded up to a tenth", 1001, "", "0.25", "250", "0.3", "75"},
      {"activity with its own rate", 1001, "A103", "1", "300", "1", "300"},
      {"no time", 1001, "", "0", "250", "0", "0"},
      {"non-billable case", 1004, "", "2", "0", "2", "0"},
      {"no case yet: the person's rate", 0, "", "1", "250", "1", "250"},
  };
  for (const Row& row : rows) {
    DTFee fee;
    fee.CaseOID = row.CaseOID;
    fee.PersonCode = "JD";
    fee.ServiceCode = row.Activity;
    fee.EditTime = Currency::Parse(row.Time);
    Currency rate, time, amount;
    std::string description;
    client->Core.GetFeeRateTimeAmount(fee, rate, description, time, amount);
    EXPECT_EQ(rate, Currency::Parse(row.Rate)) << row.Name;
    EXPECT_EQ(time, Currency::Parse(row.BilledTime)) << row.Name;
    EXPECT_EQ(amount, Currency::Parse(row.Amount)) << row.Name;
    EXPECT_FALSE(description.empty()) << row.Name;
  }
  // An unknown activity code and an unknown case both come back as server exceptions rather than
  // zero amounts.
  DTFee unknownActivity;
  unknownActivity.CaseOID = 1001;
  unknownActivity.ServiceCode = "Z999";
  Currency rate, time, amount;
  std::string description;
  EXPECT_THROW(client->Core.GetFeeRateTimeAmount(unknownActivity, rate, description, time, amount),
               EROServerException);
  DTFee unknownCase;
  unknownCase.CaseOID = 999;
  EXPECT_THROW(client->Core.GetFeeRateTimeAmount(unknownCase, rate, description, time, amount),
               EROServerException);
}

// Saving released with task code X999 fails with a generic server error that mentions "Invalid
// Task Code". The same fee saves unreleased, billed 1.5 h at 250 = 375, and the valid code L110
// then saves released.
TEST_F(AppServerTest, ReleasedFeeWithAnInvalidTaskCodeIsRefusedAndSavesUnreleased) {
  auto client = JaneDoe();
  DTFee fee;
  fee.CaseOID = 1003;
  fee.PersonCode = "JD";
  fee.EditTime = Currency::Parse("1.5");
  fee.PhaseCode = "L100";
  fee.TaskCode = "X999";
  fee.ReleaseOnSave = true;
  std::string userMessage;
  try {
    client->Core.SaveFee(fee, DTFee{}, userMessage);
    FAIL() << "an invalid task code was saved released";
  } catch (const EROServerException& e) {
    EXPECT_FALSE(e.IsKnownClass());
    EXPECT_NE(std::string(e.what()).find("Invalid Task Code"), std::string::npos) << e.what();
  }
  fee.ReleaseOnSave = false;
  const auto unreleased = client->Core.SaveFee(fee, DTFee{}, userMessage);
  ASSERT_TRUE(unreleased);
  EXPECT_GT(unreleased->OID, 0);
  EXPECT_EQ(unreleased->BillAmount, Currency::Parse("375"));

  fee.TaskCode = "L110";
  fee.ReleaseOnSave = true;
  const auto released = client->Core.SaveFee(fee, DTFee{}, userMessage);
  ASSERT_TRUE(released);
  // The released save creates a second fee with a higher OID rather than updating the unreleased
  // one, and it moves case 1003 to the head of the recent-case list.
  EXPECT_GT(released->OID, unreleased->OID);
  EXPECT_EQ(client->Core.GetRecentCaseList(1).front().OID, 1003);
}

// A journal filed under case 1001 with action 501 and the given data; the other fields are fixed
// so that an update can be seen to keep them.
DTJournal EmailJournal(const std::string& data) {
  DTJournal journal;
  journal.ParentType = ETObjectType_Case;
  journal.ParentOID = 1001;
  journal.ActionOID = 501;
  journal.Party = "Acme Corporation";
  journal.Notes = "Sent: draft agreement";
  journal.Data = data;
  journal.JournalDateTime = EncodeDateTime(2026, 3, 4, 10, 30, 0, 0);
  return journal;
}

TEST_F(AppServerTest, SaveJournalCreatesThenUpdatesOnlyTheChangedData) {
  auto client = JaneDoe();
  const auto created = client->Core.SaveJournal(EmailJournal(""), DTJournal{});
  ASSERT_TRUE(created);
  ASSERT_GT(created->OID, 0);
  EXPECT_EQ(created->PersonOID, 1);

  // Update and original carry only the OID plus the changed Data; fields that are equal in both
  // are left as stored.
  DTJournal update, original;
  update.OID = original.OID = created->OID;
  // The explicit length keeps the embedded NUL and the bytes after it, which a plain char*
  // constructor would cut off; the file must match byte for byte.
  update.Data = std::string("From: a@example.com\r\n\0binary", 29);
  const auto updated = client->Core.SaveJournal(update, original);
  ASSERT_TRUE(updated);
  EXPECT_EQ(updated->OID, created->OID);
  EXPECT_EQ(updated->Notes, "Sent: draft agreement");  // unchanged fields keep their values
  EXPECT_EQ(updated->ParentOID, 1001);
  // The data is stored outside the database, as journal-<OID>.emldata in the data folder.
  EXPECT_EQ(ReadFile(DataDir() / ("journal-" + std::to_string(created->OID) + ".emldata")),
            update.Data);

  // Updating an OID that does not exist, or filing under a case that does not exist, is refused.
  DTJournal missing;
  missing.OID = 987654;
  EXPECT_THROW(client->Core.SaveJournal(missing, DTJournal{}), EROServerException);
  DTJournal orphan = EmailJournal("x");
  orphan.ParentOID = 4242;
  EXPECT_THROW(client->Core.SaveJournal(orphan, DTJournal{}), EROServerException);
}

TEST_F(AppServerTest, APersonActsOnlyOnTheirOwnJournalsFeesAndLists) {
  auto jane = JaneDoe();
  DTJournal filed = EmailJournal("");
  filed.Data = "Jane's email";
  const auto created = jane->Core.SaveJournal(filed, DTJournal{});
  ASSERT_TRUE(created);
  const fs::path dataFile = DataDir() / ("journal-" + std::to_string(created->OID) + ".emldata");

  // rroe is person 2, logged in with his own session on the same server.
  Client richard(Server->BaseURL());
  ASSERT_EQ(richard.LogIn("rroe", kPassword), ETLoginResult_Validated);
  // Reading Jane's journal back (no field changed) or overwriting its data: both refused.
  DTJournal same;
  // Even an update that changes no field is refused when the journal belongs to another person,
  // and a refused overwrite leaves the data file as it was.
  same.OID = created->OID;
  EXPECT_THROW(richard.Core.SaveJournal(same, same), EROServerException);
  DTJournal overwrite = same;
  overwrite.Data = "Richard's text";
  EXPECT_THROW(richard.Core.SaveJournal(overwrite, same), EROServerException);
  EXPECT_EQ(ReadFile(dataFile), "Jane's email");
  // Filing under Jane's name, her lists and cases, her time: refused.
  DTJournal asJane = EmailJournal("");
  // PersonOID 1 is jdoe; a session may not file a journal in another person's name.
  asJane.PersonOID = 1;
  EXPECT_THROW(richard.Core.SaveJournal(asJane, DTJournal{}), EROServerException);
  // Lists, cases and fee calculations asked for person 1 are refused to person 2's session.
  EXPECT_THROW(richard.Core.GetNicknameCaseList(1), EROServerException);
  EXPECT_THROW(richard.Core.GetRecentCaseList(1), EROServerException);
  EXPECT_THROW(richard.Core.GetSearchCaseList(1, "acme"), EROServerException);
  EXPECT_THROW(richard.Core.GetCase(1, 1001), EROServerException);
  DTFee janesTime;
  janesTime.CaseOID = 1001;
  janesTime.PersonCode = "JD";
  janesTime.EditTime = Currency::Parse("1");
  Currency rate, time, amount;
  std::string description, message;
  EXPECT_THROW(richard.Core.GetFeeRateTimeAmount(janesTime, rate, description, time, amount),
               EROServerException);
  EXPECT_THROW(richard.Core.SaveFee(janesTime, DTFee{}, message), EROServerException);
  // His own are his.
  EXPECT_TRUE(richard.Core.GetCase(2, 1002));
  // A journal with no PersonOID set is filed for the caller and accepted.
  DTJournal own = EmailJournal("");
  EXPECT_TRUE(richard.Core.SaveJournal(own, DTJournal{}));
}

TEST_F(AppServerTest, ALoginCannotTakeOverAnotherPersonsLiveSession) {
  auto jane = JaneDoe();
  Client richard(Server->BaseURL());
  // Using jdoe's client id makes rroe's login ask for her live session's id, which the session
  // table refuses to another person.
  richard.Message.SetClientID(jane->Message.ClientID());
  EXPECT_EQ(richard.LogIn("rroe", kPassword), ETLoginResult_Invalid);
  // Jane's session is still hers: her list, not Richard's.
  EXPECT_EQ(jane->Core.GetNicknameCaseList(1).size(), 2u);
}

// These values come from the suite's database: system flags, per-person sync flags, the code
// lists, and the email mapping profile with its seven fields.
TEST_F(AppServerTest, FirmSettingsSyncFlagsCodesAndWorldoxProfile) {
  auto client = JaneDoe();
  const auto settings = client->Core.GetSystemSettings();
  ASSERT_TRUE(settings);
  EXPECT_TRUE(settings->FirmUsesWorldox);
  EXPECT_FALSE(settings->FirmUsesNetDocuments);
  EXPECT_TRUE(client->Core.PersonSyncEnabled(1, ETSyncInfoType_Appointments));
  EXPECT_FALSE(client->Core.PersonSyncEnabled(2, ETSyncInfoType_Tasks));
  const auto actions = client->Core.GetCodeList(ETCodeListType_JournalAction, 0);
  ASSERT_EQ(actions.size(), 4u);
  EXPECT_EQ(actions[0].Code, "EMAIL");
  EXPECT_EQ(actions[0].Description, "Sent Email");
  // The first journal action is EMAIL, with "360" in its second description.
  EXPECT_EQ(actions[0].Description2, "360");
  EXPECT_EQ(actions[1].Description, "Incoming Email");
  EXPECT_EQ(client->Core.GetCodeList(ETCodeListType_Service, 0).size(), 4u);
  const auto profile = client->Core.GetWorldoxFieldMapping(ETWorldoxMappingType_EMail);
  ASSERT_TRUE(profile);
  EXPECT_EQ(profile->ProfileNumber, 7);
  ASSERT_EQ(profile->MappingFields.size(), 7u);
  EXPECT_EQ(profile->MappingFields[3].FieldType, ETWorldoxFieldType_Static);
  EXPECT_EQ(profile->MappingFields[3].FieldStaticValue, "EMAIL");
}

// Runs the "firm" command on a separate database, so the shared server's data is untouched. Each
// system name sets exactly one flag and "none" clears them all.
TEST_F(AppServerTest, FirmCommandSetsTheDocumentManagementSystem) {
  const fs::path db = Scratch() / "other-firm.db";
  std::string output;
  struct Row {
    const char* System;
    bool Worldox, NetDocs, Other;
  } rows[] = {{"netdocs", false, true, false},
              {"other", false, false, true},
              {"none", false, false, false},
              {"worldox", true, false, false}};
  // The rows end on worldox, so the refused run below can be seen to leave the previous setting in
  // place.
  for (const Row& row : rows) {
    ASSERT_EQ(
        RunAppServer({"firm", "--db", db.string(), "--document-management", row.System}, output),
        0);
    // The store is opened directly after the command exits, to read what the command wrote.
    const DTSystemSettings settings = appserver::TAppServerStore(db).FirmSettings().System;
    EXPECT_EQ(settings.FirmUsesWorldox, row.Worldox) << row.System;
    EXPECT_EQ(settings.FirmUsesNetDocuments, row.NetDocs) << row.System;
    EXPECT_EQ(settings.FirmUsesOtherDocManagment, row.Other) << row.System;
  }
  // An unknown system name exits with 1 and changes nothing: the flag set by the last row is still
  // on.
  EXPECT_EQ(
      RunAppServer({"firm", "--db", db.string(), "--document-management", "sharepoint"}, output),
      1);
  EXPECT_TRUE(appserver::TAppServerStore(db).FirmSettings().System.FirmUsesWorldox);
}

TEST_F(AppServerTest, AnUnwritableEmailStoreFailsWithTheEmailStoreMessage) {
  const fs::path blocker = Scratch() / "not-a-folder";
  // A plain file stands where the data folder's parent should be, so no file can be created under
  // it.
  std::ofstream(blocker) << "a file where the data folder should be";
  AppServerProcess server({"--db", Database().string(), "--data-dir", (blocker / "data").string()});
  Client client(server.BaseURL());
  ASSERT_EQ(client.LogIn("jdoe", kPassword), ETLoginResult_Validated);
  // Creating a journal without data succeeds, since only data goes to the email store.
  const auto created = client.Core.SaveJournal(EmailJournal(""), DTJournal{});
  ASSERT_TRUE(created);
  DTJournal update, original;
  update.OID = original.OID = created->OID;
  update.Data = "message data";
  try {
    client.Core.SaveJournal(update, original);
    FAIL() << "the data was stored in an unwritable folder";
  } catch (const EROServerException& e) {
    const std::string message = e.what();
    EXPECT_NE(message.find("TBOEMailStore"), std::string::npos) << message;
    EXPECT_NE(message.find("Cannot create file"), std::string::npos) << message;
    // The client learns which journal's file, never where the server keeps its files.
    EXPECT_NE(message.find("journal-" + std::to_string(created->OID) + ".emldata"),
              std::string::npos)
        << message;
    // The error names the store and the journal's file name, but never the server's folder path.
    EXPECT_EQ(message.find(Scratch().string()), std::string::npos) << message;
  }
  // Creating a journal with data in one call fails as well.
  EXPECT_THROW(client.Core.SaveJournal(EmailJournal("new data"), DTJournal{}), EROServerException);
}

// A fresh folder and database show the permissions the server sets itself. Leaving the inner scope
// stops the server before the checks, and neither group nor others may hold any permission bit on
// the database, the data folder or any file in it.
TEST_F(AppServerTest, WhatTheServerWritesIsTheUsersAlone) {
  const fs::path folder = Scratch() / "private";
  fs::remove_all(folder);
  fs::create_directories(folder);
  const fs::path database = folder / "new.db";
  const fs::path data = folder / "data";
  {
    AppServerProcess server({"--db", database.string(), "--data-dir", data.string()});
    // The password is set after the server has created the database.
    appserver::TAppServerStore(database).SetPassword("jdoe", kPassword);
    Client client(server.BaseURL());
    ASSERT_EQ(client.LogIn("jdoe", kPassword), ETLoginResult_Validated);
    ASSERT_TRUE(client.Core.SaveJournal(EmailJournal("private mail"), DTJournal{}));
  }
  const auto others = fs::perms::group_all | fs::perms::others_all;
  for (const fs::path& written : {database, data}) {
    SCOPED_TRACE(written.string());
    ASSERT_TRUE(fs::exists(written));
    EXPECT_EQ(fs::status(written).permissions() & others, fs::perms::none);
  }
  for (const auto& entry : fs::directory_iterator(data)) {
    SCOPED_TRACE(entry.path().string());
    EXPECT_EQ(entry.status().permissions() & others, fs::perms::none);
  }
}

TEST_F(AppServerTest, AnIdleSessionEnds) {
  // An idle limit of 0.5 s; the 1.5 s wait below is three times that.
  AppServerProcess server({"--db", Database().string(), "--session-idle", "0.5"});
  Client client(server.BaseURL());
  ASSERT_EQ(client.LogIn("jdoe", kPassword), ETLoginResult_Validated);
  // The behaviour under test is the passing of time itself: nothing else to wait for.
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  EXPECT_THROW(client.Core.GetSystemSettings(), EROSessionNotFound);
  // A new login after expiry opens a new session that serves core calls again.
  ASSERT_EQ(client.LogIn("jdoe", kPassword), ETLoginResult_Validated);
  EXPECT_TRUE(client.Core.GetSystemSettings());
}

TEST_F(AppServerTest, ReportsTheConfiguredAPIVersion) {
  // --api-version changes what GetAPIVersion reports.
  AppServerProcess server({"--db", Database().string(), "--api-version", "8"});
  EXPECT_EQ(Client(server.BaseURL()).Login.GetAPIVersion(), 8);
  // Stop returns 0, so the server ends by exiting rather than dying of SIGTERM, which WaitExit
  // would report as 143.
  EXPECT_EQ(server.Stop(), 0);  // a clean end on SIGTERM, nothing leaked
}

// Each fault mode gets its own server. The plain probe on "/" still gets 200, but the remoting
// call fails with a transport error: status 500 for http500, and 200 for the two modes that answer
// with a body the client cannot use.
TEST_F(AppServerTest, FaultModesBreakTheAnswer) {
  struct Row {
    const char* Fault;
    int HTTPStatus;
  } rows[] = {{"http500", 500}, {"garbage", 200}, {"wrong-envelope", 200}};
  for (const Row& row : rows) {
    AppServerProcess server({"--db", Database().string(), "--fault", row.Fault});
    httplib::Client probe("127.0.0.1", server.Port());
    const auto answer = probe.Get("/");
    ASSERT_TRUE(answer) << row.Fault;
    EXPECT_EQ(answer->status, 200) << row.Fault;  // the probe still finds the server
    Client client(server.BaseURL());
    try {
      client.Login.GetAPIVersion();
      ADD_FAILURE() << row.Fault << ": answered";
    } catch (const EROTransportError& e) {
      EXPECT_EQ(e.HTTPStatus(), row.HTTPStatus) << row.Fault;
    }
  }
}

TEST_F(AppServerTest, DelayFaultHoldsEveryAnswer) {
  AppServerProcess server({"--db", Database().string(), "--fault", "delay:3000"});
  Client impatient(server.BaseURL());
  impatient.Channel.SetTimeoutMs(300);  // far below the delay: it cannot be answered in time
  EXPECT_THROW(impatient.Login.GetAPIVersion(), EROTransportError);
  // A second client without a set timeout waits out the 3 s delay and gets the normal answer.
  EXPECT_EQ(Client(server.BaseURL()).Login.GetAPIVersion(), 7);
}

// A fault given through the file breaks the one request that takes it, and only that one.
TEST_F(AppServerTest, AFaultFileBreaksTheNextRequestAlone) {
  // The fault file sits beside the database and is removed first, so no leftover fault breaks the
  // first call.
  const std::filesystem::path file = Database().parent_path() / "next.fault";
  std::filesystem::remove(file);
  AppServerProcess server({"--db", Database().string(), "--fault-file", file.string()});
  Client client(server.BaseURL());
  struct Row {
    const char* Fault;
    int HTTPStatus;
  } rows[] = {
      {"http500\n", 500}, {"garbage", 200}, {"wrong-envelope", 200}, {"drop-sessions", 500}};
  for (const Row& row : rows) {
    // Each fault is written just before its call. The trailing newline in "http500\n" is accepted,
    // and drop-sessions given this way answers with 500.
    std::ofstream(file) << row.Fault;
    try {
      client.Login.GetAPIVersion();
      ADD_FAILURE() << row.Fault << ": answered";
    } catch (const EROTransportError& e) {
      EXPECT_EQ(e.HTTPStatus(), row.HTTPStatus) << row.Fault;
    }
    // The server deletes the file as it takes the fault, so the next call is answered normally.
    EXPECT_FALSE(std::filesystem::exists(file)) << row.Fault;
    EXPECT_EQ(client.Login.GetAPIVersion(), 7) << row.Fault;
  }
}

// As a standing fault, drop-sessions lets the login succeed but keeps no session, so the next core
// call finds none.
TEST_F(AppServerTest, DropSessionsFaultKeepsNoSession) {
  AppServerProcess server({"--db", Database().string(), "--fault", "drop-sessions"});
  Client client(server.BaseURL());
  ASSERT_EQ(client.LogIn("jdoe", kPassword), ETLoginResult_Validated);
  EXPECT_THROW(client.Core.GetCase(1, 1001), EROSessionNotFound);
}

// An unknown fault name, or certificate files that do not exist, end the program with exit code 1
// before anything is printed on standard output.
TEST_F(AppServerTest, BadServeArgumentsEndWithAnError) {
  std::string output;
  EXPECT_EQ(RunAppServer({"serve", "--db", Database().string(), "--fault", "sometimes"}, output),
            1);
  EXPECT_EQ(RunAppServer({"serve", "--db", Database().string(), "--tls-cert", "/nonexistent.pem",
                          "--tls-key", "/nonexistent.key"},
                         output),
            1);
  EXPECT_EQ(output, "");
}

TEST_F(AppServerTest, ServesHTTPSWithItsCertificate) {
  const auto certificate = remoting_test::MakeSelfSignedCertificate(Scratch() / "tls");
  AppServerProcess server({"--db", Database().string(), "--tls-cert", certificate.CertFile.string(),
                           "--tls-key", certificate.KeyFile.string()});
  ASSERT_EQ(server.BaseURL().rfind("https://127.0.0.1:", 0), 0u);
  // Only a client that trusts that certificate as its CA gets through; one without it fails at the
  // transport.
  Client trusting(server.BaseURL(), certificate.CertFile.string());
  ASSERT_EQ(trusting.LogIn("jdoe", kPassword), ETLoginResult_Validated);
  EXPECT_EQ(trusting.Core.GetCase(1, 1002)->Name, "Acme Trademark Filing");
  Client untrusting(server.BaseURL());
  EXPECT_THROW(untrusting.Login.GetAPIVersion(), EROTransportError);
}

TEST_F(AppServerTest, SettingsCodeDecodesToItsFields) {
  ::setenv("LC_ALL", "C", 1);  // the user's locale format is then the US one
  // LC_ALL=C, set in this process, reaches the child through the environment it inherits.
  std::string output;
  ASSERT_EQ(
      RunAppServer({"settings-code", "--user", "jdoe", "--password-stdin", "--host",
                    "server.example", "--port", "8443", "--expires", "12/31/2030 11:30:00 PM"},
                   output, "p\xC3\xA4ss\n"),
      0);
  // The password is fed on standard input with non-ASCII UTF-8 bytes and a trailing newline; the
  // newline is not part of the stored password.
  const std::string prefix = "kavexlawikavex://";
  ASSERT_EQ(output.rfind(prefix, 0), 0u) << output;
  std::string code = output.substr(prefix.size());
  while (!code.empty() && (code.back() == '\n' || code.back() == '\r')) code.pop_back();
  // Decoding undoes the encoding step by step: drop the prefix and line ends, turn Base64Url into
  // Base64, decode it, AES-decrypt with the settings key from secrets, and convert from the ANSI
  // code page back to UTF-8.
  const std::string plain = AnsiToUtf8(
      DecryptAESString(Base64Decode(Base64UrlToBase64(code)), ReadSecrets().EndpointSettingsKey));
  // The text is split on '\x03' into seven fields. Fields 0 and 5 are not checked, and the
  // password comes back as the same UTF-8 bytes.
  std::vector<std::string> fields(1);
  for (char c : plain) {
    if (c == '\x03')
      fields.emplace_back();
    else
      fields.back() += c;
  }
  ASSERT_EQ(fields.size(), 7u) << plain;
  EXPECT_EQ(fields[1], "jdoe");
  EXPECT_EQ(fields[2], "p\xC3\xA4ss");
  EXPECT_EQ(fields[3], "server.example");
  EXPECT_EQ(fields[4], "8443");
  EXPECT_EQ(fields[6], "12/31/2030 11:30:00 PM");

  // An expiry that is not a date ends the program with exit code 1 and prints nothing.
  EXPECT_EQ(RunAppServer({"settings-code", "--user", "jdoe", "--password-stdin", "--host", "h",
                          "--port", "80", "--expires", "not a date"},
                         output, "x\n"),
            1);
  EXPECT_EQ(output, "");
  // No password on a command line, where every user of the machine could read it.
  EXPECT_NE(RunAppServer({"settings-code", "--user", "jdoe", "--password", "x", "--host", "h",
                          "--port", "80", "--expires", "12/31/2030 11:30:00 PM"},
                         output),
            0);
  // The refused run prints no code either.
  EXPECT_EQ(output.find("kavexlawikavex://"), std::string::npos);
}

}  // namespace
}  // namespace kavex::appserver_test
