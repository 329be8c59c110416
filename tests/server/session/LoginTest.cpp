// The facade's connect and login against kavex-appserver over HTTP and HTTPS.
#include <gtest/gtest.h>

#include <algorithm>

#include "appserver/AppServerProcess.h"
#include "platform/remoting/RemotingErrors.h"
#include "platform/remoting/TestCertificate.h"
#include "platform/windows/registry/Registry.h"
#include "src/server/untNetworkInfo.h"
#include "tests/server/session/SessionSupport.h"

namespace kavex::session_test {
namespace {

using appserver_test::AppServerProcess;
using Lines = std::vector<std::string>;

// Launches a server process on a prepared firm database. The test's own arguments are placed after
// the defaults. The process lives as long as the returned pointer.
std::unique_ptr<AppServerProcess> StartServer(std::vector<std::string> arguments = {}) {
  // These tests fail logins on purpose, many in a row: none of them is slowed.
  arguments.insert(arguments.begin(),
                   {"--db", PrepareFirm().string(), "--free-failed-logins", "1000"});
  return std::make_unique<AppServerProcess>(arguments);
}

// Counts only lines that match exactly, not lines that merely contain the text.
std::size_t CountLines(const Lines& log, const std::string& line) {
  return static_cast<std::size_t>(std::count(log.begin(), log.end(), line));
}

class LoginTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { Server = StartServer().release(); }
  static void TearDownTestSuite() {
    delete Server;
    Server = nullptr;
  }
  // The endpoint helper's availability flags are static, so they are reset before each test to
  // stop one test's probe result from leaking into the next.
  void SetUp() override { TEndPointHelper::ResetForTesting(); }
  static AppServerProcess* Server;
};
AppServerProcess* LoginTest::Server = nullptr;

TEST_F(LoginTest, BothLoginsWriteTheirLogLines) {
  for (const bool useOSID : {true, false}) {
    SCOPED_TRACE(useOSID ? "trusted" : "user and password");
    CapturedPrompts prompts(true);
    // The arguments are host, port, whether to use the trusted (OSID) login, user name and
    // password.
    WriteSettings("localhost", Server->Port(), useOSID, "jdoe", kPassword);
    TAppServer server;
    ASSERT_TRUE(server.Connect(false));
    ASSERT_NE(server.LoginInfo(), nullptr);
    EXPECT_EQ(server.LoginInfo()->PersonOID, 1);
    EXPECT_TRUE(server.HasBeenAuthenticated());
    if (useOSID) {
      // The expected log lines include the server version, so the trusted login must have reported
      // one.
      ASSERT_FALSE(server.LoginInfo()->ServerVersion.empty());
    }
    const Lines expected = LoginLogLines(useOSID, server.LoginInfo()->ServerVersion);
    EXPECT_EQ(server.InternalLog(), expected);
    EXPECT_TRUE(prompts.Notifications().empty());
    // Checks that no log line contains the password.
    for (const std::string& line : server.InternalLog())
      EXPECT_EQ(line.find(kPassword), std::string::npos) << "password in the log: " << line;
    // A logged-in facade answers at once and asks the server nothing more.
    EXPECT_TRUE(server.Connect(false));
    // An unchanged log size shows the second `Connect` added no log lines.
    EXPECT_EQ(server.InternalLog().size(), expected.size());
    EXPECT_EQ(server.PersonID(), server.LoginInfo()->PersonID);
    EXPECT_FALSE(server.CaseLabel().empty());
  }
}

TEST_F(LoginTest, AFailedLoginNotifiesAndDisablesUntilReEnabled) {
  CapturedPrompts prompts(true);
  WriteSettings("localhost", Server->Port(), false, "jdoe", "wrong password");
  TAppServer server;
  EXPECT_FALSE(server.Connect(false));
  EXPECT_TRUE(server.IsDisabled());
  EXPECT_EQ(server.LoginInfo(), nullptr);
  EXPECT_EQ(server.InternalLog(),
            (Lines{"--- Login --->", "OSID is False", "Username = [jdoe]", "<--- Login ---"}));
  EXPECT_EQ(prompts.Notifications(), Lines{"Kavex Plenwise|Login Failed"});
  // Nothing goes on the bus because the notification centre was available and took the message.
  EXPECT_TRUE(prompts.BusTexts().empty());  // the notification was shown

  // Disabled: no further attempt, neutral answers.
  EXPECT_FALSE(server.Connect(false));
  EXPECT_EQ(server.PersonID(), "");
  EXPECT_FALSE(server.ShouldEmailTaskPaneShow());
  // The size is still 4, so no second login attempt was logged.
  EXPECT_EQ(server.InternalLog().size(), 4u);

  WriteSettings("localhost", Server->Port(), false, "jdoe", kPassword);
  // New settings alone do not clear the disabled state: `Connect(false)` still fails.
  // `Connect(true)` re-enables the facade and logs in, adding 4 more lines for a total of 8.
  server.LoadConnectionInfo();
  EXPECT_FALSE(server.Connect(false));
  EXPECT_TRUE(server.Connect(true));
  EXPECT_FALSE(server.IsDisabled());
  EXPECT_EQ(server.InternalLog().size(), 8u);
}

// 25 failed attempts at 4 lines each make exactly 100 lines. On the 26th attempt its first line
// would be the 101st, so the log is cleared. That first line is lost and only the remaining three
// lines stay.
TEST_F(LoginTest, TheLoginThatFindsMoreThanAHundredLinesClearsTheLog) {
  CapturedPrompts prompts(true);
  WriteSettings("localhost", Server->Port(), false, "jdoe", "wrong password");
  TAppServer server;
  for (int attempt = 0; attempt < 25; ++attempt) EXPECT_FALSE(server.Connect(true));
  ASSERT_EQ(server.InternalLog().size(), 100u);
  EXPECT_FALSE(server.Connect(true));  // its first line is the 101st
  EXPECT_EQ(server.InternalLog(), (Lines{"OSID is False", "Username = [jdoe]", "<--- Login ---"}));
}

TEST_F(LoginTest, ConnectionInfoTestLogsUrlDsnAndVersion) {
  CapturedPrompts prompts(true);
  TAppServer server;
  FakeSettingsView view;
  view.Edited.ServerIpAddress = "127.0.0.1";
  view.Edited.ServerPort = std::to_string(Server->Port());
  // The test runs against a copy of the connection settings. It logs the URL, the DSN and the API
  // version, and returns the DSN name.
  const std::string name = server.ConnectionInfoTest(view);
  EXPECT_FALSE(name.empty());
  EXPECT_EQ(server.InternalLog(), (Lines{"URL = [" + Server->BaseURL() + "]",
                                         "DSN = [" + name + "]", "API version = [7]"}));
  EXPECT_EQ(server.ConnectionInfo(), TAppServer().ConnectionInfo());  // tested on a copy

  TEndPointHelper::ResetForTesting();
  // After the reset the probe runs again, this time against a port with nothing listening. It
  // returns an empty name, adds no log lines (still 3), and marks both transports unavailable.
  view.Edited.ServerPort = std::to_string(FreePort());
  EXPECT_EQ(server.ConnectionInfoTest(view), "");
  EXPECT_EQ(server.InternalLog().size(), 3u);
  EXPECT_FALSE(TEndPointHelper::HttpAvailable);
  EXPECT_FALSE(TEndPointHelper::HttpsAvailable);
}

TEST_F(LoginTest, ServerExceptionsAreLoggedAndReachTheCaller) {
  CapturedPrompts prompts(true);
  WriteSettings("localhost", Server->Port(), false, "jdoe", kPassword);
  TestableAppServer server;
  ASSERT_TRUE(server.Connect(false));
  const std::size_t before = server.InternalLog().size();
  DTFee fee;
  // No case with this OID exists in the prepared firm, so the server raises `EServerError`.
  fee.CaseOID = 987654;
  Currency rate, time, amount;
  std::string description;
  try {
    server.CoreService->GetFeeRateTimeAmount(fee, rate, description, time, amount);
    FAIL() << "no server exception";
  } catch (const platform::remoting::EROServerException& e) {
    EXPECT_EQ(e.ClassName(), "EServerError");
  }
  const Lines& log = server.InternalLog();
  ASSERT_EQ(log.size(), before + 4);
  // The server exception adds four lines: an event marker, the exception class, its message, and a
  // closing event marker.
  EXPECT_EQ(Lines(log.begin() + static_cast<long>(before), log.end()),
            (Lines{"AppServer.ROServerExceptionEvent", "EServerError", "Invalid Case OID 987654",
                   "AppServer.ROServerExceptionEvent"}));
}

TEST_F(LoginTest, ADroppedSessionIsLoggedInAgainOnceAndTheCallRepeated) {
  // This server drops every session. Per exception there are two marker lines: the first call and
  // its single repeat make 2 exceptions, hence 4 markers and 2 `SessionNotFoundException` lines.
  // Two login blocks appear: the initial login and the one made by the hook.
  const auto dropping = StartServer({"--fault", "drop-sessions"});
  CapturedPrompts prompts(true);
  WriteSettings("localhost", dropping->Port(), false, "jdoe", kPassword);
  TestableAppServer server;
  ASSERT_TRUE(server.Connect(false));
  EXPECT_EQ(CountLines(server.InternalLog(), "--- Login --->"), 1u);
  // The server keeps no session: the call needs a login, the hook logs in, the call is repeated
  // once and fails again, which reaches the caller.
  EXPECT_THROW(server.CoreService->GetSystemSettings(), platform::remoting::EROServerException);
  const Lines& log = server.InternalLog();
  EXPECT_EQ(CountLines(log, "--- Login --->"), 2u);
  EXPECT_EQ(CountLines(log, "AppServer.ROServerExceptionEvent"), 4u);
  EXPECT_EQ(CountLines(log, "SessionNotFoundException"), 2u);
  ASSERT_NE(server.LoginInfo(), nullptr);  // the re-login succeeded
}

TEST_F(LoginTest, ADroppedSessionWhoseLoginFailsIsNotRepeated) {
  const auto dropping = StartServer({"--fault", "drop-sessions"});
  CapturedPrompts prompts(true);
  WriteSettings("localhost", dropping->Port(), false, "jdoe", kPassword);
  TestableAppServer server;
  ASSERT_TRUE(server.Connect(false));
  // The password changed since: the hook's login fails, so the call is not sent again and the
  // server's own error reaches the caller.
  WriteSettings("localhost", dropping->Port(), false, "jdoe", "wrong password");
  // Reloading picks up the wrong password, so the hook's re-login fails. The call is then not
  // repeated: there is one `SessionNotFoundException` line, the login info is cleared, and a
  // notification is shown.
  server.LoadConnectionInfo();
  try {
    server.CoreService->GetSystemSettings();
    FAIL() << "no server exception";
  } catch (const platform::remoting::EROServerException& e) {
    EXPECT_EQ(e.ClassName(), "SessionNotFoundException");
  }
  const Lines& log = server.InternalLog();
  EXPECT_EQ(CountLines(log, "--- Login --->"), 2u);
  EXPECT_EQ(CountLines(log, "SessionNotFoundException"), 1u);
  EXPECT_EQ(server.LoginInfo(), nullptr);
  EXPECT_EQ(prompts.Notifications(), Lines{std::string(kTitle) + "|Login Failed"});
}

// Versions 6 and 8 are both refused before any login, so the log stays empty. While disabled,
// `Connect(false)` sends nothing and the bus count stays at 1. `Connect(true)` asks the server
// again, and the count rises to 2.
TEST(ApiVersionTest, AnotherVersionIsRefusedWithoutALoginAttempt) {
  for (const char* version : {"6", "8"}) {
    SCOPED_TRACE(version);
    TEndPointHelper::ResetForTesting();
    const auto server = StartServer({"--api-version", version});
    CapturedPrompts prompts(false);  // no notification centre: the text goes on the bus
    WriteSettings("localhost", server->Port(), true, "jdoe", kPassword);
    TAppServer facade;
    EXPECT_FALSE(facade.Connect(false));
    EXPECT_TRUE(facade.IsDisabled());
    EXPECT_TRUE(facade.InternalLog().empty());
    const std::string text = "Login Failed: Kavex App Server must be version 7";
    EXPECT_EQ(prompts.Notifications(), Lines{std::string(kTitle) + "|" + text});
    EXPECT_EQ(prompts.BusTexts(), Lines{text});
    EXPECT_FALSE(facade.Connect(false));  // disabled: no call
    EXPECT_EQ(prompts.BusTexts().size(), 1u);
    EXPECT_FALSE(facade.Connect(true));  // re-enabled: asks again
    EXPECT_EQ(prompts.BusTexts().size(), 2u);
  }
}

// Each faulty server only fails the login. Every query then gives its neutral answer, and exactly
// one notification is shown.
TEST(FaultTest, FaultyServersLeaveTheFacadeNeutral) {
  for (const char* fault : {"http500", "garbage", "wrong-envelope"}) {
    SCOPED_TRACE(fault);
    TEndPointHelper::ResetForTesting();
    const auto server = StartServer({"--fault", fault});
    CapturedPrompts prompts(true);
    WriteSettings("localhost", server->Port(), false, "jdoe", kPassword);
    TAppServer facade;
    EXPECT_FALSE(facade.Connect(false));
    EXPECT_EQ(facade.LoginInfo(), nullptr);
    EXPECT_EQ(facade.CaseLabel(), "");
    EXPECT_EQ(facade.PersonID(), "");
    EXPECT_FALSE(facade.ShouldEmailTaskPaneShow());
    EXPECT_FALSE(facade.ShouldApptTaskPaneShow());
    EXPECT_EQ(facade.WhatDMisFirmUsing(), dmtNone);
    const Lines shown = prompts.Notifications();
    ASSERT_EQ(shown.size(), 1u);
    // `rfind` starting at position 0 acts as a prefix test. The exception text after the prefix
    // varies with the fault.
    EXPECT_EQ(shown[0].rfind("Kavex Plenwise|Login Failed - Exception: ", 0), 0u) << shown[0];
  }
}

TEST(FaultTest, ADelayedServerIsWaitedFor) {
  TEndPointHelper::ResetForTesting();
  // Longer than the probe's time-outs: the probe is not delayed, the client's calls wait.
  const auto server = StartServer({"--fault", "delay:1500"});
  CapturedPrompts prompts(true);
  WriteSettings("localhost", server->Port(), false, "jdoe", kPassword);
  TAppServer facade;
  EXPECT_TRUE(facade.Connect(false));
  EXPECT_TRUE(prompts.Notifications().empty());
}

TEST(HttpsTest, AnUntrustedCertificateIsRefusedUntilTheCAFileTrustsIt) {
  TEndPointHelper::ResetForTesting();
  const auto certificate = remoting_test::MakeSelfSignedCertificate(Scratch() / "tls");
  const auto server = StartServer(
      {"--tls-cert", certificate.CertFile.string(), "--tls-key", certificate.KeyFile.string()});
  // Checks that the server really serves HTTPS, so the refusal below comes from the certificate.
  ASSERT_EQ(server->BaseURL().rfind("https://", 0), 0u) << server->BaseURL();
  CapturedPrompts prompts(true);
  WriteSettings("localhost", server->Port(), true, "jdoe", kPassword);
  TAppServer facade;
  EXPECT_FALSE(facade.Connect(false));
  EXPECT_FALSE(TEndPointHelper::HttpAvailable);
  EXPECT_FALSE(TEndPointHelper::HttpsAvailable);

  // Once the CA file is set, `Connect(true)` succeeds over HTTPS only. The setting is cleared
  // afterwards so later tests do not inherit it.
  WriteSetting("CAFile", certificate.CertFile.string());
  EXPECT_TRUE(facade.Connect(true));
  EXPECT_FALSE(TEndPointHelper::HttpAvailable);
  EXPECT_TRUE(TEndPointHelper::HttpsAvailable);
  WriteSetting("CAFile", "");
}

TEST(SecretsTest, AMissingSecretFailsTheLoginWithAClearLine) {
  TEndPointHelper::ResetForTesting();
  const auto server = StartServer();  // has read its secrets
  platform::windows::TRegistry security;
  security.SetRootKey(platform::windows::RegistryRoot::LocalMachine);
  ASSERT_TRUE(security.OpenKey("\\Software\\Kavex\\KavexOffice\\Security", false));
  struct Row {
    const char* Secret;
    const char* LinePrefix;
  } rows[] = {
      {"TrustedLoginPassword", "Trusted login not possible: secret 'TrustedLoginPassword'"},
      {"EnvelopePassword", "Cannot connect: secret 'EnvelopePassword'"},
  };
  // Each secret in turn is deleted from the registry and written back after its check. The login
  // must log a line starting with the given prefix, and no line may contain the deleted secret's
  // value.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Secret);
    const std::string kept = security.ReadString(row.Secret);
    ASSERT_TRUE(security.DeleteValue(row.Secret));
    CapturedPrompts prompts(true);
    WriteSettings("localhost", server->Port(), true, "jdoe", kPassword);
    TAppServer facade;
    EXPECT_FALSE(facade.Connect(false));
    const Lines& log = facade.InternalLog();
    const auto line = std::find_if(log.begin(), log.end(), [&](const std::string& l) {
      return l.rfind(row.LinePrefix, 0) == 0;
    });
    EXPECT_NE(line, log.end()) << testing::PrintToString(log);
    for (const std::string& l : log) EXPECT_EQ(l.find(kept), std::string::npos);
    security.WriteString(row.Secret, kept);
  }
}

TEST(SecretsTest, TheTrustedLoginNeedsOnlyItsOwnSecrets) {
  TEndPointHelper::ResetForTesting();
  const auto server = StartServer();
  platform::windows::TRegistry security;
  security.SetRootKey(platform::windows::RegistryRoot::LocalMachine);
  ASSERT_TRUE(security.OpenKey("\\Software\\Kavex\\KavexOffice\\Security", false));
  // Deleting `EndpointSettingsKey` must not stop the trusted login. The key is written back
  // afterwards.
  const std::string kept = security.ReadString("EndpointSettingsKey");
  ASSERT_TRUE(security.DeleteValue("EndpointSettingsKey"));
  CapturedPrompts prompts(true);
  WriteSettings("localhost", server->Port(), true, "jdoe", kPassword);
  TAppServer facade;
  EXPECT_TRUE(facade.Connect(false)) << testing::PrintToString(facade.InternalLog());
  security.WriteString("EndpointSettingsKey", kept);
}

}  // namespace
}  // namespace kavex::session_test
