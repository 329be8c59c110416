// CheckWDComInstallation: stamps compared, the installer run and waited for, the error box.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/automation/KnownFolders.h"
#include "platform/ui/ScriptedUser.h"
#include "platform/windows/system/FakeProcessStarter.h"
#include "platform/windows/system/LocaleFormat.h"
#include "platform/windows/system/RawResources.h"
#include "runtime/Exceptions.h"
#include "src/worldox/untSYSWorldoxCOM.h"

namespace kavex {
namespace {

namespace fs = std::filesystem;
using platform::ui::ModalResult;
using platform::ui::PromptKind;
using platform::windows::FakeProcessStarter;
using platform::windows::FakeResourceReader;

// Tests CheckWDComInstallation through a fake environment. The installer runs when the
// LastPushTrigger stamp of the own module differs from the stamp of the installed server under
// AppData, or when that server is missing. The installer runs with /VERYSILENT in its own folder.
// The status callback gets the installing text, then an empty text, and the process is polled
// while messages are pumped. A timeout or a failed start gives one error box through the scripted
// user. Each SetUp builds a fresh AppData folder and a fresh resource reader.
constexpr const char* ErrorText =
    "The Kavex Worldox Integration was not installed correctly. Installation file not\r\n"
    "found or timed out.";
constexpr const char* Installing = "Installing Kavex's Worldox Integration.";

class WDComInstallation : public ::testing::Test {
 protected:
  void SetUp() override {
    appData_ = fs::path(std::getenv("TMPDIR")) / "appdata";
    // Wiped so that a server left by an earlier test, or by an earlier loop pass, does not count
    // as installed.
    fs::remove_all(appData_);
    resources_ = FakeResourceReader();
    server_ = appData_ / "Kavex" / "KavexWorldoxIntegration" / "KavexWorldoxComServer.exe";
    // The own stamp that every check compares against; some tests swap the reader to remove it.
    resources_.AddResource(own_, "LastPushTrigger", "3/14/2026 10:15:00 AM");
    environment_.ProcessStarter = &starter_;
    environment_.Resources = &resources_;
    environment_.OwnModuleFile = own_;
    environment_.AppDataFolder = appData_;
    // Counts pump calls so a test can confirm messages flowed while it waited.
    environment_.Pump = [this] { ++pumps_; };
  }

  void InstallServer(const std::string& stamp) {
    fs::create_directories(server_.parent_path());
    std::ofstream(server_) << "image";
    // The installed stamp is stored against the server file's path, which is where the check looks
    // for it.
    resources_.AddResource(server_, "LastPushTrigger", stamp);
  }

  void Check(const std::string& path = "/opt/kavex/WorldoxSetup.exe") {
    TSYSWorldoxCOM::CheckWDComInstallation(
        path, [this](const std::string& text) { messages_.push_back(text); }, environment_);
  }

  const fs::path own_ = "/opt/kavex/KavexPlenwiseOutlookAddin.dll";
  fs::path appData_;
  fs::path server_;
  FakeResourceReader resources_;
  FakeProcessStarter starter_;
  platform::ui::ScriptedUser user_;
  platform::ui::ScopedPromptService prompts_{user_};
  platform::windows::ScopedFormatSettings usFormats_{platform::windows::TFormatSettings{}};
  TWDComInstallEnvironment environment_;
  std::vector<std::string> messages_;
  int pumps_ = 0;
};

TEST_F(WDComInstallation, EqualStampsRunNothing) {
  InstallServer("3/14/2026 10:15:00 AM");
  Check();
  EXPECT_TRUE(starter_.Started().empty());
  EXPECT_TRUE(messages_.empty());
  user_.verify();
}

TEST_F(WDComInstallation, BlankInstallerPathDoesNothing) {
  // An empty reader would make the own-stamp lookup throw EConvertError, so passing shows a blank
  // path returns before any reading.
  resources_ = FakeResourceReader();  // not even the own stamp is looked at
  Check("   ");
  EXPECT_TRUE(starter_.Started().empty());
  EXPECT_TRUE(messages_.empty());
}

TEST_F(WDComInstallation, DifferingOrMissingInstalledStampRunsTheInstaller) {
  // An installed stamp that is not a date triggers an install; an unreadable own stamp throws
  // instead.
  const std::function<void()> setups[] = {
      [] {},  // no folder yet
      [this] { InstallServer("1/1/2020 9:00:00 AM"); },
      [this] { InstallServer("no date"); },
      [this] {
        fs::create_directories(server_.parent_path());
        std::ofstream(server_) << "image";
        resources_.AddModule(server_);  // a file without the resource
      },
  };
  for (std::size_t i = 0; i < std::size(setups); ++i) {
    // Each pass resets AppData and the stamps, and a new starter makes Started() and Checks()
    // count this pass only.
    SetUp();
    starter_ = FakeProcessStarter();
    // This goes with the three checks expected below: the fake reports the installer done on the
    // third poll.
    starter_.SetBehaviour(3);
    environment_.ProcessStarter = &starter_;
    messages_.clear();
    setups[i]();
    Check();
    ASSERT_EQ(starter_.Started().size(), 1u) << i;
    const auto& started = starter_.Started()[0];
    EXPECT_EQ(started.Program, fs::path("/opt/kavex/WorldoxSetup.exe"));
    EXPECT_EQ(started.Arguments, std::vector<std::string>{"/VERYSILENT"});
    EXPECT_EQ(started.WorkingFolder, fs::path("/opt/kavex"));
    EXPECT_EQ(messages_, (std::vector<std::string>{Installing, ""})) << i;
    EXPECT_EQ(starter_.Checks(), 3) << i;
  }
  user_.verify();
}

TEST_F(WDComInstallation, InstallerStillRunningAfterTwentySecondsGivesTheErrorBox) {
  // With no behaviour set, the installer never finishes, so the wait runs until its limit.
  starter_.SetBehaviour(std::nullopt);
  platform::ui::ExpectedPrompt errorBox;
  errorBox.kind = PromptKind::Error;
  errorBox.text = ErrorText;
  errorBox.buttons = platform::ui::Buttons::OK;
  user_.expect(errorBox);
  Check();
  EXPECT_EQ(starter_.Checks(), 200);  // every 100 ms for 20 s
  EXPECT_GE(pumps_, 199);             // messages flowed between the checks
  EXPECT_EQ(messages_, (std::vector<std::string>{Installing, ""}));
  user_.verify();
}

TEST_F(WDComInstallation, InstallerThatCannotStartGivesTheErrorBox) {
  starter_.SetStartFailure("No such file or directory");
  // A start failure gives the same error box as a timeout.
  user_.answer(PromptKind::Error, ErrorText, ModalResult::OK);
  Check();
  user_.verify();
}

TEST_F(WDComInstallation, OwnStampMissingOrNoDateRaisesConversionError) {
  FakeResourceReader noStamp;
  noStamp.AddModule(own_);
  environment_.Resources = &noStamp;
  EXPECT_THROW(Check(), EConvertError);
  FakeResourceReader badStamp;
  badStamp.AddResource(own_, "LastPushTrigger", "last Tuesday");
  environment_.Resources = &badStamp;
  EXPECT_THROW(Check(), EConvertError);
  // Both throws happen before anything is started.
  EXPECT_TRUE(starter_.Started().empty());
}

// The real installer program, the real module stamps and real processes: the first check
// installs the server, the second finds equal stamps.
TEST(WDComInstallationReal, InstallerPutsTheServerInPlaceAndStampsThenMatch) {
  platform::ui::ScriptedUser user;
  platform::ui::ScopedPromptService prompts(user);
  platform::windows::ScopedFormatSettings usFormats{platform::windows::TFormatSettings{}};
  // Uses the real roaming AppData folder, cleared first so that the first check has to install.
  const fs::path installed = platform::automation::RoamingAppDataFolder() / "Kavex" /
                             "KavexWorldoxIntegration" / "KavexWorldoxComServer.exe";
  fs::remove(installed);
  std::vector<std::string> messages;
  const auto show = [&](const std::string& text) { messages.push_back(text); };

  // Called without an environment, so real processes and real module stamps are used.
  TSYSWorldoxCOM::CheckWDComInstallation(KAVEX_WORLDOX_INSTALLER, show);
  EXPECT_TRUE(fs::exists(installed));
  EXPECT_EQ(messages, (std::vector<std::string>{Installing, ""}));

  messages.clear();
  TSYSWorldoxCOM::CheckWDComInstallation(KAVEX_WORLDOX_INSTALLER, show);
  // The stamps now match, so no status text is shown.
  EXPECT_TRUE(messages.empty());
  user.verify();
}

}  // namespace
}  // namespace kavex
