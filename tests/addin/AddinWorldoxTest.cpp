// The module's Worldox seeding of a sent mail against kavex-appserver and both Worldox stand-ins.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "appserver/AppServerProcess.h"
#include "platform/automation/OleObjects.h"
#include "platform/outlook/OutlookEnums.h"
#include "platform/outlook/OutlookItem.h"
#include "platform/outlook/Recipients.h"
#include "src/server/contract/intCaseInfo.h"
#include "src/server/untAppServer.h"
#include "src/server/untSYSEncryption.h"
#include "tests/addin/AddinModuleFixture.h"
#include "tests/support/ShortTempFolder.h"
#include "tools/kavex-appserver/Store.h"
#include "tools/wdapi32/WdApi32.h"
#include "tools/worldox-com/WorldoxComServer.h"

namespace kavex::test {
namespace {

namespace fs = std::filesystem;
namespace outlook = platform::outlook;
namespace windows = platform::windows;

const std::string kPassword = "correct horse 7";
// Demo case 1001 is ACME / 0001; case 1002 is on the server too but never shown here.
constexpr std::int32_t kShownCase = 1001;
constexpr std::int32_t kUnshownCase = 1002;

// The demo firm's email profile: number 7; fields client (10), matter (10), person (3) and the
// static "EMAIL"; jdoe's person id is JD.
constexpr const char* kSeededFile =
    "[EmailCodes @example.test]\r\n"
    "jroe\\1=1>ACME\\2>0001\\3>JD\\4>EMAIL\\PG>8\\FL>1\\CN>Jane Roe (jroe@example.test)\\\r\n";
constexpr const char* kEarlierFile = "[EmailCodes @example.test]\r\njroe\\1=kept\r\n";

std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The view of a task pane showing one case.
class TCaseView final : public ICaseInfoShowable {
 public:
  explicit TCaseView(std::int32_t aCaseOID) : FCaseOID(aCaseOID) {}
  std::int32_t GetCaseOID() override { return FCaseOID; }
  void SetCaseInfo(const std::string& pCliCode, const std::string& pMatCode,
                   const std::string& pCliName, const std::string& pMatName) override {
    Shown = pCliCode + "/" + pMatCode + "/" + pCliName + "/" + pMatName;
  }
  std::string Shown;

 private:
  std::int32_t FCaseOID;
};

// One server for the suite; each test gets a module started at the full level on the registry
// hives the server and the Worldox stand-ins share, with the settings pointing at the server.
// The parameter is WorldoxUseCom; each stand-in names its own INI file, so the one used shows.
class AddinWorldoxTest : public AddinModuleFixture, public ::testing::WithParamInterface<bool> {
 protected:
  static void SetUpTestSuite() {
    std::string output;
    ASSERT_EQ(appserver_test::RunAppServer({"secrets", "init"}, output), 0) << output;
    const fs::path folder = fs::path(std::getenv("TMPDIR")) / "worldox-firm";
    fs::remove_all(folder);
    fs::create_directories(folder);
    appserver::TAppServerStore(folder / "firm.db").SetPassword("jdoe", kPassword);
    server = new appserver_test::AppServerProcess(
        {"--db", (folder / "firm.db").string(), "--data-dir", (folder / "data").string()});
  }
  static void TearDownTestSuite() {
    delete server;
    server = nullptr;
  }

  void SetUp() override {
    AddinModuleFixture::SetUp();
    ASSERT_NE(server, nullptr) << "kavex-appserver did not start";
    windows::SetDefaultRegistryStore(nullptr);
    TEndPointHelper::ResetForTesting();
    windows::TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\Software\\Kavex\\KavexOffice", true));
    reg.WriteBool("TraceOn", true);
    // The add-in reads 127.0.0.1 as "no server set".
    reg.WriteString("ServerIP", "localhost");
    reg.WriteInteger("ServerPort", server->Port());
    reg.WriteBool("UseOSID", false);
    reg.WriteString("KavexUser", "jdoe");
    reg.WriteString("KavexW", EncryptPassword(kPassword, ReadStoredPasswordKey()));

    comIni = folder / "com.ini";
    // Worldox hands its INI folder over in 150 bytes.
    apiIni = apiFolder.Path() / "Jroe.ini";
    std::ofstream(folder / "com.json") << nlohmann::json{{"userIniFileName", comIni.string()}};
    std::ofstream(folder / "wdapi.json")
        << nlohmann::json{{"folder", apiIni.parent_path().string()}, {"fileName", "Jroe.ini"}};
    setenv(tools::worldoxcom::ConfigVariable, (folder / "com.json").c_str(), 1);
    setenv(tools::wdapi32::ConfigVariable, (folder / "wdapi.json").c_str(), 1);
    setenv("KAVEX_LIBRARY_PATH", fs::path(KAVEX_WDAPI32_FILE).parent_path().c_str(), 1);
    platform::automation::RegisterInprocServer(
        windows::RegistryRoot::CurrentUser, tools::worldoxcom::ProgID, tools::worldoxcom::ClassID,
        KAVEX_WORLDOX_SERVER_FILE);
    Start();
    ASSERT_NE(module->AppServer(), nullptr);
    EXPECT_TRUE(module->WorldoxUseCom) << "the COM server is the start-up choice";
    module->WorldoxUseCom = GetParam();
  }

  void TearDown() override {
    AddinModuleFixture::TearDown();
    platform::automation::UnregisterInprocServer(
        windows::RegistryRoot::CurrentUser, tools::worldoxcom::ProgID, tools::worldoxcom::ClassID);
    unsetenv("KAVEX_LIBRARY_PATH");
    unsetenv(tools::wdapi32::ConfigVariable);
    unsetenv(tools::worldoxcom::ConfigVariable);
    EXPECT_NO_THROW(user.verify());
  }

  const fs::path& UsedIni() const { return GetParam() ? comIni : apiIni; }
  const fs::path& UnusedIni() const { return GetParam() ? apiIni : comIni; }

  std::shared_ptr<outlook::MailItem> MailTo(
      const std::vector<std::pair<std::string, int>>& recipients) {
    auto mail = std::dynamic_pointer_cast<outlook::MailItem>(app->CreateItem(outlook::olMailItem));
    for (const auto& [text, type] : recipients) mail->Recipients()->Add(text)->SetType(type);
    return mail;
  }

  // A task pane's display of the case, which fills the facade's cache from the server.
  void ShowTheShownCase() {
    TCaseView view(kShownCase);
    module->AppServer()->CaseShowInfo(view);
    ASSERT_EQ(view.Shown, "ACME/0001/Acme Corporation/Acme v. Widget Co.");
  }

  void ExpectEnteredAndLeft() const {
    const std::vector<std::string> bracket =
        RecordsBetween("enter|OA-SendInfoToWorldox", "exit|OA-SendInfoToWorldox");
    ASSERT_FALSE(bracket.empty()) << "no entry record";
    EXPECT_EQ(bracket.back(), "exit|OA-SendInfoToWorldox");
  }

  static appserver_test::AppServerProcess* server;
  ShortTempFolder apiFolder;
  fs::path comIni, apiIni;
};

appserver_test::AppServerProcess* AddinWorldoxTest::server = nullptr;

TEST_P(AddinWorldoxTest, seedsTheFirstToRecipientWithTheShownCaseAndTheFirmsProfile) {
  ShowTheShownCase();
  auto mail = MailTo({{"Carl Cee <carl@example.test>", outlook::olCC},
                      {"Jane Roe <jroe@example.test>", outlook::olTo},
                      {"Tom Two <tom@example.test>", outlook::olTo}});

  module->SendInfoToWorldox(kShownCase, mail);

  EXPECT_EQ(ReadBytes(UsedIni()), kSeededFile);
  EXPECT_FALSE(fs::exists(UnusedIni()));
  ExpectEnteredAndLeft();
}

TEST_P(AddinWorldoxTest, caseNotInTheCacheLeavesTheIniFileAsItWas) {
  // Connected, and the cache holds another case.
  ShowTheShownCase();
  std::ofstream(UsedIni(), std::ios::binary) << kEarlierFile;
  auto mail = MailTo({{"Jane Roe <jroe@example.test>", outlook::olTo}});

  module->SendInfoToWorldox(kUnshownCase, mail);

  EXPECT_EQ(ReadBytes(UsedIni()), kEarlierFile);
  EXPECT_EQ(module->AppServer()->CaseCache().FindCaseByOID(kUnshownCase), nullptr)
      << "seeding fetched the case";
  ExpectEnteredAndLeft();
}

// A failing seeding: the caller goes on (the mail's journal or fee follows), the error is logged
// and reported, and the exit record still closes the entry.
TEST_P(AddinWorldoxTest, seedingErrorsAreLoggedAndReportedButNeverReachTheCaller) {
  struct Row {
    const char* label;
    bool worldoxMissing;  // the COM server unregistered, the API library not found
    std::string recipient;
  };
  const Row rows[] = {
      {"recipient without SMTP address", false, "Jane Roe"},
      {"Worldox missing", true, "Jane Roe <jroe@example.test>"},
  };
  ShowTheShownCase();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    if (row.worldoxMissing) {
      platform::automation::UnregisterInprocServer(windows::RegistryRoot::CurrentUser,
                                                   tools::worldoxcom::ProgID,
                                                   tools::worldoxcom::ClassID);
      setenv("KAVEX_LIBRARY_PATH", folder.c_str(), 1);
    }
    errors.clear();
    const std::size_t earlier = Records().size();
    auto mail = MailTo({{row.recipient, outlook::olTo}});

    EXPECT_NO_THROW(module->SendInfoToWorldox(kShownCase, mail));

    ASSERT_EQ(errors.size(), 1u) << "not reported";
    EXPECT_FALSE(fs::exists(UsedIni()));
    const std::vector<std::string> all = Records();
    const std::vector<std::string> records(all.begin() + static_cast<std::ptrdiff_t>(earlier),
                                           all.end());
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.front(), "enter|OA-SendInfoToWorldox");
    EXPECT_EQ(records.back(), "exit|OA-SendInfoToWorldox");
    EXPECT_NE(std::find(records.begin(), records.end(),
                        "message|OA-SendInfoToWorldox Error = " + errors.front()),
              records.end())
        << "error not logged";
  }
}

INSTANTIATE_TEST_SUITE_P(Forms, AddinWorldoxTest, ::testing::Values(true, false),
                         [](const auto& row) { return row.param ? "ComServer" : "ApiLibrary"; });

}  // namespace
}  // namespace kavex::test
