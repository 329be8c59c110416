// The dialogs' wiring through the module's stages, and the unwiring at finalisation.
#include <QApplication>

#include "addin/AddinModuleFixture.h"
#include "platform/ui/PromptService.h"
#include "src/addin/untDialogWiring.h"
#include "src/ui/frmTCCaseLookup.h"
#include "src/ui/frmTCFeeEntry.h"
#include "src/ui/frmTCJournalEntry.h"
#include "src/ui/frmTCPhaseTaskLookup.h"

namespace kavex::test {
namespace {

using platform::ui::ModalDialog;
using platform::ui::ModalResult;

class DialogWiringTest : public AddinModuleFixture {
 protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "test_addin_dialogs";
    static char* argv[] = {name, nullptr};
    if (QApplication::instance() == nullptr) new QApplication(argc, argv);
  }
  void SetUp() override {
    AddinModuleFixture::SetUp();
    InitializeDialogWiring();
  }
};

TEST_F(DialogWiringTest, StagesHandTheFacadeToEveryDialogAndFinalisationTakesItBack) {
  Start();
  TAppServer* facade = module->AppServer();
  ASSERT_NE(facade, nullptr);
  EXPECT_EQ(TTCCaseLookup::AppServer(), facade);
  EXPECT_EQ(TTCTaskLookup::AppServer(), facade);
  EXPECT_EQ(TTCFeeEntry::AppServer(), facade);
  EXPECT_EQ(TTCJournalEntry::AppServer(), facade);
  EXPECT_EQ(TTCJournalEntry::Logger(), module->Log());

  // The shared Case Lookup made during the connection goes with it.
  user.drive("TTCCaseLookup", [](ModalDialog&) { return ModalResult::Cancel; });
  EXPECT_EQ(TTCCaseLookup::ChooseCaseOID(), 0);
  EXPECT_NE(TTCCaseLookup::SharedInstance(), nullptr);

  module->OnDisconnection(platform::addinhost::ext_dm_UserClosed);
  EXPECT_EQ(TTCCaseLookup::SharedInstance(), nullptr);
  EXPECT_EQ(TTCCaseLookup::AppServer(), nullptr);
  EXPECT_EQ(TTCTaskLookup::AppServer(), nullptr);
  EXPECT_EQ(TTCFeeEntry::AppServer(), nullptr);
  EXPECT_EQ(TTCJournalEntry::AppServer(), nullptr);
  EXPECT_EQ(TTCJournalEntry::Logger(), nullptr);

  // Reconnected at level 3: stage 2 wires the Case Lookup again, stage 4 does not run, so the
  // other dialogs have no facade rather than the freed one.
  WriteInteger("CodeLevel", 3);
  module->OnConnection(app, platform::addinhost::ext_cm_AfterStartup);
  EXPECT_EQ(TTCCaseLookup::AppServer(), module->AppServer());
  EXPECT_EQ(TTCFeeEntry::AppServer(), nullptr);
  EXPECT_EQ(TTCJournalEntry::AppServer(), nullptr);
}

}  // namespace
}  // namespace kavex::test
