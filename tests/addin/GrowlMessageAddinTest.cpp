// The module's message window: made at stage 8, fed by the facade's login notifications over the
// bus when no system toast can show them, freed at finalisation.
#include <QApplication>
#include <QPlainTextEdit>
#include <memory>
#include <string>

#include "AddinModuleFixture.h"
#include "appserver/AppServerWorld.h"
#include "server/filing/FilingFixture.h"
#include "src/server/untAppServer.h"
#include "src/server/untEndPointSettings.h"
#include "src/ui/frmUIGrowlMessage.h"

namespace kavex::test {
namespace {

using platform::ui::PromptKind;
using platform::ui::ShownPrompt;

class GrowlMessageAddinTest : public AddinModuleFixture {
 protected:
  static void SetUpTestSuite() {
    // The host's one application object, which shows windows.
    static int argc = 1;
    static char name[] = "test_addin_growl_message";
    static char* argv[] = {name, nullptr};
    if (QApplication::instance() == nullptr) new QApplication(argc, argv);
    server = new filing_test::TFilingServer("growl-message");
  }
  static void TearDownTestSuite() {
    delete server;
    server = nullptr;
  }

  void SetUp() override {
    AddinModuleFixture::SetUp();
    // The facade reads its settings from the registry on disk.
    platform::windows::SetDefaultRegistryStore(nullptr);
  }

  void TearDown() override {
    AddinModuleFixture::TearDown();
    EXPECT_EQ(UIGrowlMessage(), nullptr) << "finalisation frees the message window";
    EXPECT_NO_THROW(user.verify());
  }

  // The module started on settings whose password the server refuses.
  void StartRefused(std::optional<int> level = std::nullopt) {
    appserver_test::MakeFacade("localhost", server->Port(), "jdoe", "not the password", false);
    platform::windows::TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\Software\\Kavex\\KavexOffice", true));
    reg.WriteBool("TraceOn", true);
    if (level) {
      reg.WriteInteger("CodeLevel", *level);
    } else if (reg.ValueExists("CodeLevel")) {
      reg.DeleteValue("CodeLevel");
    }
    TEndPointHelper::ResetForTesting();
    Start();
    ASSERT_TRUE(errors.empty()) << errors.front();
  }

  static inline filing_test::TFilingServer* server = nullptr;
};

TEST_F(GrowlMessageAddinTest, LoginFailureWithoutNotificationServiceEndsInTheWindow) {
  StartRefused();
  TUIGrowlMessage* window = UIGrowlMessage();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->parent(), nullptr);
  EXPECT_FALSE(window->isVisible()) << "made hidden at start-up";

  EXPECT_FALSE(module->AppServer()->Connect(false));
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->Messages(), "Login Failed");
  EXPECT_EQ(
      user.shown(),
      (std::vector<ShownPrompt>{{PromptKind::Notification, "Kavex Plenwise", "Login Failed"}}))
      << "the system toast was tried first";
  EXPECT_TRUE(HasRecord("enter|OA-MsgTransceiverReceiveMessage"));

  // A second failure is a second line in the same window.
  EXPECT_FALSE(module->AppServer()->Connect(true));
  EXPECT_EQ(window, UIGrowlMessage());
  EXPECT_EQ(window->Messages(), "Login Failed\nLogin Failed");
}

TEST_F(GrowlMessageAddinTest, ToastShownLeavesTheWindowHidden) {
  user.setNotificationsAvailable(true);
  StartRefused();
  EXPECT_FALSE(module->AppServer()->Connect(false));
  ASSERT_NE(UIGrowlMessage(), nullptr);
  EXPECT_FALSE(UIGrowlMessage()->isVisible());
  EXPECT_EQ(UIGrowlMessage()->Messages(), "");
  EXPECT_EQ(user.shown().size(), 1u);
}

TEST_F(GrowlMessageAddinTest, NoWindowBelowStageEight) {
  StartRefused(8);
  EXPECT_EQ(UIGrowlMessage(), nullptr);
  // Without the module's bus endpoint the notification reaches no one, and nothing fails.
  EXPECT_FALSE(module->AppServer()->Connect(false));
  EXPECT_TRUE(errors.empty());
}

}  // namespace
}  // namespace kavex::test
