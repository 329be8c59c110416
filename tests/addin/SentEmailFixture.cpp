// The sent-email fixture's steps.
#include "SentEmailFixture.h"

#include <QDialog>
#include <QLineEdit>
#include <filesystem>
#include <stdexcept>

#include "platform/windows/registry/Registry.h"
#include "platform/windows/system/TempPath.h"
#include "server/filing/FilingFixture.h"
#include "src/addin/untAddinEmailControler.h"
#include "src/addin/untDialogWiring.h"
#include "src/itemdata/untSysOfficePropertyAccess.h"
#include "src/server/untEndPointSettings.h"
#include "ui/DialogControls.h"
#include "ui/UiTestSupport.h"

namespace kavex::test {

namespace fs = std::filesystem;
namespace outlook = platform::outlook;
namespace windows = platform::windows;
using platform::ui::ModalDialog;

// Only names that IsTemporaryMsgFileName accepts are listed. TearDown expects none, so every
// controller call that writes a message file must remove it, even when it fails.
std::vector<std::string> LeftoverMsgFiles() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(windows::GetTempPath())) {
    const std::string name = entry.path().filename().string();
    if (IsTemporaryMsgFileName(name)) names.push_back(name);
  }
  return names;
}

// The base set-up runs first so the module fixture exists before the registry and endpoint state
// are reset.
void SentEmailFixture::SetUp() {
  AddinModuleFixture::SetUp();
  // The facade reads its settings and the secrets the server made from the registry on disk.
  windows::SetDefaultRegistryStore(nullptr);
  // Forgets any endpoint found in an earlier test.
  TEndPointHelper::ResetForTesting();
  InitializeDialogWiring();
}

// The base tear-down runs first. Then the scripted user's expectations are checked, and the
// temporary folder must hold no message file.
void SentEmailFixture::TearDown() {
  AddinModuleFixture::TearDown();
  EXPECT_NO_THROW(user.verify());
  EXPECT_EQ(LeftoverMsgFiles(), std::vector<std::string>());
}

// A fatal assertion here returns only from this helper, not from the test. The test then goes on,
// and the later checks of errors show the failure.
void SentEmailFixture::StartFilingAt(int port, bool wantFees, std::optional<int> level) {
  filing_test::MakeFacade("localhost", port, "jdoe", wantFees);
  windows::TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("\\Software\\Kavex\\KavexOffice", true));
  // Tracing on is what lets tests find their records with HasRecord.
  reg.WriteBool("TraceOn", true);
  // The registry stays from test to test: a level is this test's or none.
  if (level) {
    reg.WriteInteger("CodeLevel", *level);
  } else if (reg.ValueExists("CodeLevel")) {
    reg.DeleteValue("CodeLevel");
  }
  // The endpoint is probed afresh for this server, as at Outlook's start.
  TEndPointHelper::ResetForTesting();
  // Start comes after the facade, the registry and the endpoint reset, so the module connects with
  // this test's settings.
  Start();
  ASSERT_TRUE(errors.empty()) << errors.front();
}

std::shared_ptr<outlook::MailItem> SentEmailFixture::ComposedMail(std::int32_t caseOID,
                                                                  std::int32_t contactOID,
                                                                  std::int32_t seconds) {
  auto mail = std::dynamic_pointer_cast<outlook::MailItem>(app->CreateItem(outlook::olMailItem));
  mail->SetSubject("Settlement draft");
  mail->SetBody("Please find the draft below.");
  mail->Recipients()->Add("Ann Lee <ann@acme.example>");
  TOfficePropertyAccess& access = *module->PropAccess();
  // TouchItem gives the guid the timer is keyed by. TimerOf finds the timer through that same
  // guid.
  const std::string guid = access.TouchItem(mail);
  // Case and contact are stored on the mail only when positive. The timer always takes both, with
  // 0 meaning none.
  if (caseOID > 0) access.SetCaseOID(mail, caseOID);
  if (contactOID > 0) access.SetContactOID(mail, contactOID);
  auto timer = std::make_unique<TTimerObj>();
  timer->SetItemGuid(guid);
  timer->SetCaseOID(caseOID);
  timer->SetContactOID(contactOID);
  timer->SetAccumulatedSeconds(seconds);
  module->TimerObjList()->Add(timer);
  return mail;
}

TTimerObj& SentEmailFixture::TimerOf(const std::shared_ptr<outlook::MailItem>& mail) {
  // Throws rather than returning a null timer, so a test never reads seconds from a timer that is
  // not there.
  TTimerObj* timer = module->TimerObjList()->GetTimer(module->PropAccess()->GetItemGuid(mail));
  if (timer == nullptr) throw std::runtime_error("the mail has no timer");
  return *timer;
}

void SentEmailFixture::ConfirmJournal(std::string* party) {
  user.drive("TTCJournalEntry", [party](ModalDialog& d) {
    QDialog& dialog = ui_test::AsDialog(d);
    // The party is read only when the caller asks for it.
    if (party != nullptr)
      *party = ui_test::Find<QLineEdit>(dialog, "edtParty").text().toStdString();
    return ui_test::Press(dialog, "btnOK");
  });
}

}  // namespace kavex::test
