// No secret in any output: the road of one email with every trace on and distinctive secrets,
// then every file and process output the run wrote searched for them; and the search itself
// shown to catch a secret that was written out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "appserver/AppServerWorld.h"
#include "platform/logkit/LogKit.h"
#include "platform/ui/PromptService.h"
#include "platform/ui/ScriptedUser.h"
#include "platform/windows/desktop/Window.h"
#include "platform/windows/registry/Registry.h"
#include "runtime/Base64.h"
#include "runtime/Utf16.h"
#include "src/server/untAppServer.h"
#include "src/server/untServerSecrets.h"
#include "src/shared/StreamText.h"
#include "tests/e2e/E2eProcess.h"
#include "tests/support/SecretScan.h"
#include "tools/kavex-appserver/Store.h"

namespace kavex::e2e {
namespace {

namespace fs = std::filesystem;
using platform::windows::RegistryRoot;
using platform::windows::TRegistry;
using test_support::ScanForSecrets;
using test_support::TSecret;
using test_support::TSecretFinding;
using test_support::TSecretScan;
using test_support::TSecretScanResult;

// Distinctive values: any of them found in output is a leak.
const std::string kUserPassword = "Quill?feather-4821";  // its base64 holds a "/"
const std::string kEnvelopePassword = "EnvLanternMoss7305QxZ";
const std::string kTrustedLoginPassword = "TrustOakRiver9";                   // 14 characters
const std::string kStoredPasswordKey = "KeyHeron5512";                        // 12 bytes
const std::string kEndpointSettingsKey = "CodeKey-Marigold-Velvet-Otter-20";  // 32 bytes

const std::string kSecurityKey = "\\Software\\Kavex\\KavexOffice\\Security";
const std::string kOfficeKey = "\\Software\\Kavex\\KavexOffice";

// The trusted-login markers are two bytes each: too short to tell from other bytes, so they are
// not searched for.
const std::vector<TSecret>& Secrets() {
  static const std::vector<TSecret> secrets{
      {"the user's password", kUserPassword},
      {"the envelope password", kEnvelopePassword},
      {"the trusted-login password", kTrustedLoginPassword},
      {"the stored-password key", kStoredPasswordKey},
      {"the settings-code key", kEndpointSettingsKey},
  };
  return secrets;
}

fs::path EnvFolder(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? fs::path(value) : fs::path();
}

// The machine's Security key as the installer fills it: where the secrets legitimately live.
void InstallSecrets() {
  TRegistry reg;
  reg.SetRootKey(RegistryRoot::LocalMachine);
  ASSERT_TRUE(reg.OpenKey(kSecurityKey, true));
  reg.WriteString("EnvelopePassword", kEnvelopePassword);
  reg.WriteString("TrustedLoginPassword", kTrustedLoginPassword);
  reg.WriteString("TrustedLoginMarkerBegin", "0E0F");
  reg.WriteString("TrustedLoginMarkerEnd", "1C1D");
  reg.WriteString("EndpointSettingsKey", HexEncode(kEndpointSettingsKey));
  reg.WriteString("StoredPasswordKey", HexEncode(kStoredPasswordKey));
}

// The registry's machine file without its Security key's section, the one place the secrets
// belong.
std::string MachineRegistryWithoutSecurityKey(const fs::path& file) {
  const std::string header = "[HKEY_LOCAL_MACHINE" + kSecurityKey + "]";
  std::string text = ReadFile(file);
  const std::size_t at = text.find(header);
  if (at == std::string::npos) return text;
  const std::size_t next = text.find("\n[", at + header.size());
  text.erase(at, next == std::string::npos ? std::string::npos : next + 1 - at);
  return text;
}

// The email data the server stored, decoded from the add-in's encoding: the message file itself.
std::vector<std::pair<std::string, std::string>> DecodedEmailData(const fs::path& folder) {
  std::vector<std::pair<std::string, std::string>> texts;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.path().extension() == ".emldata")
      texts.emplace_back(entry.path().string() + " (decoded)",
                         DecodeStreamText(ReadFile(entry.path())));
  }
  return texts;
}

// Every folder a run writes into: the sandbox's registry, desktop, data, config and temp folders
// (the server, the host, the tracer and their outputs live under temp), and the email data
// decoded.
TSecretScanResult ScanTheSandbox(std::vector<std::pair<std::string, std::string>> texts = {}) {
  const fs::path registry = EnvFolder("KAVEX_REGISTRY_DIR");
  const fs::path machine = registry / "HKEY_LOCAL_MACHINE.reg";
  TSecretScan scan;
  scan.Secrets = Secrets();
  for (const char* name :
       {"KAVEX_REGISTRY_DIR", "KAVEX_DESKTOP_DIR", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "TMPDIR"})
    scan.Folders.push_back(EnvFolder(name));
  scan.Excluded = [machine](const fs::path& file) { return file == machine; };
  texts.emplace_back(machine.string() + " (outside the Security key)",
                     MachineRegistryWithoutSecurityKey(machine));
  for (auto& decoded : DecodedEmailData(EnvFolder("TMPDIR"))) texts.push_back(std::move(decoded));
  scan.Texts = std::move(texts);
  return ScanForSecrets(scan);
}

bool Holds(const TSecretScanResult& result, const fs::path& file) {
  return std::find(result.Files.begin(), result.Files.end(), file) != result.Files.end();
}

// kavex-appserver serving a fresh demo firm from folder, its output in files there.
class TServer {
 public:
  explicit TServer(const fs::path& folder) {
    const fs::path database = folder / "firm.db";
    {
      appserver::TAppServerStore store(database);
      store.SetPassword("jdoe", kUserPassword);
      store.SetOSLogin("jdoe", "jdoe");
      store.SetDocumentManagement("none");
    }
    const fs::path out = folder / "server.out";
    FProcess = std::make_unique<TBackgroundProcess>(
        std::vector<std::string>{KAVEX_APPSERVER, "serve", "--port", "0", "--db", database.string(),
                                 "--data-dir", (folder / "emaildata").string()},
        out);
    if (!WaitUntil([&] { return ReadFile(out).find('\n') != std::string::npos; }))
      throw std::runtime_error("kavex-appserver did not start: " + ReadFile(out.string() + ".err"));
    const std::string line = ReadFile(out);
    if (!line.starts_with("listening on ")) throw std::runtime_error("kavex-appserver: " + line);
    FPort = std::stoi(line.substr(line.rfind(':', line.find('\n')) + 1));
  }
  int Port() const { return FPort; }
  void Stop() { FProcess->Stop(); }

 private:
  std::unique_ptr<TBackgroundProcess> FProcess;
  int FPort = 0;
};

// The saved settings of the add-in: the server, jdoe with the password (stored enciphered), the
// login kind.
void PointAt(int port, bool trusted, const std::string& password) {
  TEndPointHelper::ResetForTesting();
  appserver_test::MakeFacade("localhost", port, "jdoe", password);
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(kOfficeKey, true));
  reg.WriteBool("UseOSID", trusted);
}

class SecretsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ::setenv("KAVEX_USERNAME", "jdoe", 1);  // the trusted login's Windows name
    InstallSecrets();
  }
};

// ---- The road with every trace on

struct RoadRow {
  const char* Name;
  bool Trusted;
  std::string SubjectExtra;  // typed into the subject: a deliberate leak when it is a secret
  bool LeakExpected;
  friend void PrintTo(const RoadRow& row, std::ostream* os) { *os << row.Name; }
};

class SecretsRoadTest : public SecretsTest, public ::testing::WithParamInterface<RoadRow> {
 protected:
  static void SetUpTestSuite() {
    SecretsTest::SetUpTestSuite();
    // The add-in registered for this user, as kavex-regsvr does it.
    const fs::path folder = ScratchFolder("secrets-addin");
    const fs::path library = folder / "libKavexPlenwiseOutlookAddin.so";
    fs::copy_file(KAVEX_ADDIN_LIBRARY, library);
    std::ofstream(folder / "libKavexPlenwiseOutlookAddin.ini") << "[CONFIG]\nPRIVILEGES=user\n";
    const TRunResult registered = RunProgram({KAVEX_REGSVR, "/s", library.string()}, folder);
    ASSERT_EQ(registered.ExitCode, 0) << registered.Out << registered.Err;
  }
};

TEST_P(SecretsRoadTest, everyOutputOfTheRoadIsFreeOfSecrets) {
  const RoadRow& row = GetParam();
  const fs::path folder = ScratchFolder(std::string("secrets/") + row.Name);
  TServer server(folder);
  PointAt(server.Port(), row.Trusted, kUserPassword);
  // Every trace on: the logging kit into a file, the tracer copy to the viewer.
  const fs::path kitFile = folder / "kit" / "road.csl";
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kOfficeKey, true));
    reg.WriteBool("TraceOn", true);
    reg.WriteBool("KavexTracer", true);
    reg.WriteString("Special", "/TRACEON|" + kitFile.string() + ";");
  }
  const fs::path tracerOut = folder / "tracer.out";
  TBackgroundProcess tracer({KAVEX_TRACER}, tracerOut);
  ASSERT_TRUE(
      WaitUntil([] { return platform::windows::FindWindow(nullptr, "Kavex Tracer") != 0; }));

  // A sent mail filed as a journal with its data uploaded, and the read pane's error-report test.
  const std::string subject = "Acme v. Widget Co.: the settlement" +
                              (row.SubjectExtra.empty() ? "" : " " + row.SubjectExtra);
  const fs::path script = folder / "road.walk";
  std::ofstream(script) << "compose\n"
                           "type edtTo \"legal@acme.example\"\n"
                           "type edtSubject \""
                        << subject
                        << "\"\n"
                           "type memBody \"Dear Counsel, please find our position below.\"\n"
                           "press btnClientCaseLookup\n"
                           "expect-dialog TTCCaseLookup\n"
                           "type SearchBox \"acme\"\n"
                           "key SearchBox Enter\n"
                           "choose DBCtrlGrid \"ACME-0001 Acme Corporation\"\n"
                           "press btnOK\n"
                           "press btnStartTimer\n"
                           "wait 1\n"
                           "press btnSend\n"
                           "expect-dialog TTCJournalEntry\n"
                           "press btnOK\n"
                           "open \"Sent Items\" \""
                        << subject << "\"\nexpect edtSubject \"" << subject
                        << "\"\n"
                           "press lblTime\n"
                           "answer \"Do you wish to test the Error Reporting?\" Yes\n";
  fs::create_directories(folder / "tmp");
  const TRunResult run = RunProgram(
      {KAVEX_OUTLOOK, "--headless", "--fresh-mailbox", "--script", script.string()}, folder,
      {"KAVEX_USERNAME=jdoe", "TMPDIR=" + (folder / "tmp").string()}, std::chrono::seconds(240));
  tracer.Stop();
  server.Stop();
  ASSERT_EQ(run.ExitCode, 0) << run.Out << run.Err;

  const TSecretScanResult result = ScanTheSandbox();

  // What was written is there to be searched: the kit's file, the viewer's lines, the crash
  // report, the uploaded email and every process's output.
  const fs::path bugReport = EnvFolder("XDG_DATA_HOME") / "kavex" / "bugreport.txt";
  EXPECT_NE(ReadFile(kitFile).find("adxOutlookAppEvents1ItemSend"), std::string::npos);
  EXPECT_NE(ReadFile(tracerOut).find("OA-"), std::string::npos);
  EXPECT_NE(ReadFile(bugReport).find("kavex-outlook"), std::string::npos);
  EXPECT_FALSE(fs::is_empty(folder / "emaildata"));
  for (const fs::path& file :
       {kitFile, tracerOut, bugReport, folder / "stdout.txt", folder / "stderr.txt",
        folder / "server.out", folder / "server.out.err", folder / "firm.db"})
    EXPECT_TRUE(Holds(result, file)) << file;
  if (!row.LeakExpected) {
    EXPECT_EQ(result.Findings, std::vector<TSecretFinding>()) << Describe(result.Findings);
    return;
  }
  // The password typed into the subject reaches the logger and the filed mail: the scan names
  // the kit's file, the viewer's output and the stored message file.
  const fs::path emailData = folder / "emaildata" / "journal-1.emldata";
  for (const auto& [where, form] :
       {std::pair{kitFile.string(), "plain"}, std::pair{tracerOut.string(), "plain"},
        std::pair{emailData.string() + " (decoded)", "plain"}}) {
    const TSecretFinding leak{where, "the user's password", form};
    EXPECT_TRUE(std::find(result.Findings.begin(), result.Findings.end(), leak) !=
                result.Findings.end())
        << where << "\n"
        << Describe(result.Findings);
  }
  fs::remove_all(folder);  // the deliberate leak must not reach the other cases' scans
}

INSTANTIATE_TEST_SUITE_P(
    Logins, SecretsRoadTest,
    ::testing::Values(RoadRow{"password_login", false, "", false},
                      RoadRow{"trusted_login", true, "", false},
                      RoadRow{"password_in_subject", false, kUserPassword, true}),
    [](const ::testing::TestParamInfo<RoadRow>& row) { return std::string(row.param.Name); });

// ---- The login log and the login messages, with the settings code of the same server

struct LoginRow {
  const char* Name;
  bool Trusted;
  std::string SavedPassword;
  bool LogsIn;
  friend void PrintTo(const LoginRow& row, std::ostream* os) { *os << row.Name; }
};

class SecretsLoginTest : public SecretsTest, public ::testing::WithParamInterface<LoginRow> {};

TEST_P(SecretsLoginTest, theLoginLogTheMessagesAndTheSettingsCodeHoldNoSecret) {
  const LoginRow& row = GetParam();
  const fs::path folder = ScratchFolder(std::string("secrets-login/") + row.Name);
  TServer server(folder);
  PointAt(server.Port(), row.Trusted, row.SavedPassword);
  platform::ui::ScriptedUser user;
  user.setNotificationsAvailable(true);
  platform::ui::ScopedPromptService scope(user);

  TAppServer facade;
  EXPECT_EQ(facade.Connect(true), row.LogsIn);
  // The code carries the password enciphered with the settings-code key.
  std::string code;
  EXPECT_EQ(appserver_test::RunAppServer(
                {"settings-code", "--user", "jdoe", "--password-stdin", "--host", "localhost",
                 "--port", std::to_string(server.Port()), "--expires", "12/31/2030 11:30:00 PM"},
                code, kUserPassword + "\n"),
            0);
  EXPECT_TRUE(code.starts_with("kavexlawikavex://")) << code;
  server.Stop();

  std::string loginLog;
  for (const std::string& line : facade.InternalLog()) loginLog += line + "\n";
  EXPECT_EQ(MissingInOrder(loginLog, {"--- Login --->", "<--- Login ---"}), "") << loginLog;
  std::vector<std::pair<std::string, std::string>> texts{{"the login log", loginLog},
                                                         {"the settings code", code}};
  for (const platform::ui::ShownPrompt& shown : user.shown())
    texts.emplace_back("the message \"" + shown.caption + "\"", shown.text);
  EXPECT_EQ(user.shown().empty(), row.LogsIn);
  const TSecretScanResult result = ScanTheSandbox(texts);
  EXPECT_EQ(result.Findings, std::vector<TSecretFinding>()) << Describe(result.Findings);
}

INSTANTIATE_TEST_SUITE_P(
    Logins, SecretsLoginTest,
    ::testing::Values(LoginRow{"password", false, kUserPassword, true},
                      LoginRow{"trusted", true, kUserPassword, true},
                      // An old password that holds the right one: refused, and in no message.
                      LoginRow{"refused", false, kUserPassword + "-old", false}),
    [](const ::testing::TestParamInfo<LoginRow>& row) { return std::string(row.param.Name); });

// ---- The scan catches a secret written to a log

struct LeakRow {
  const char* Name;
  std::string Written;  // what the log receives around the secret
  const char* Form;
};

class SecretScanLeakTest : public ::testing::TestWithParam<LeakRow> {};

TEST_P(SecretScanLeakTest, aSecretLoggedInAnyFormIsNamedWithItsFile) {
  const LeakRow& row = GetParam();
  const fs::path folder = ScratchFolder(std::string("secrets-leak/") + row.Name);
  {
    platform::logkit::Manager kit;
    kit.SetEnabled(true);
    platform::logkit::Logger logger(kit);
    auto destination = std::make_shared<platform::logkit::Destination>();
    destination->SetViewerActive(false);
    destination->SetLogFile({true, (folder / "logs").string(), "leak.csl", false});
    logger.SetDestination(destination);
    logger.Send("connecting as jdoe");
    logger.Send(row.Written);
  }
  TSecretScan scan;
  scan.Secrets = Secrets();
  scan.Folders = {folder};
  const TSecretScanResult result = ScanForSecrets(scan);
  const fs::path file = folder / "logs" / "leak.csl";
  ASSERT_EQ(result.Files, std::vector<fs::path>{file});
  const std::vector<TSecretFinding> expected =
      *row.Form == '\0'
          ? std::vector<TSecretFinding>()
          : std::vector<TSecretFinding>{{file.string(), "the user's password", row.Form}};
  EXPECT_EQ(result.Findings, expected) << Describe(result.Findings);
  fs::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, SecretScanLeakTest,
    ::testing::Values(
        LeakRow{"none", "password = [********]", ""},
        // Most of the password is no finding: only the whole secret counts.
        LeakRow{"part", "password = [" + kUserPassword.substr(0, 10) + "]", ""},
        LeakRow{"plain", "password = [" + kUserPassword + "]", "plain"},
        LeakRow{"hex", "password = " + HexEncode(kUserPassword), "hex"},
        LeakRow{"base64_at_0", "body " + Base64Encode(kUserPassword + "&x=1"), "base64"},
        LeakRow{"base64_at_1", "body " + Base64Encode("a" + kUserPassword), "base64"},
        LeakRow{"base64_at_2", "body " + Base64Encode("ab" + kUserPassword + "cd"), "base64"},
        LeakRow{"base64url", "code " + Base64UrlEncode(kUserPassword + "xyz"), "base64url"},
        LeakRow{"utf16le", "copy " + Utf8ToUtf16LE("pw " + kUserPassword), "utf-16le"}),
    [](const ::testing::TestParamInfo<LeakRow>& row) { return std::string(row.param.Name); });

}  // namespace
}  // namespace kavex::e2e
