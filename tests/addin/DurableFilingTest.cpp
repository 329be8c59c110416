// The durable sent-email queue through the add-in module on the in-memory Outlook and a real
// kavex-appserver: an upload that did not reach the server is tried again on the tick until it is
// stored once, the queue is read back at start-up from the user's data folder, a sent copy that is
// gone is given up, a damaged store is set aside, the ribbon counts what waits; and with
// DurableFilingQueue = 0 the one-try road.
#include <QDialog>
#include <QToolButton>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "SentEmailFixture.h"
#include "platform/addinhost/qt/RibbonBar.h"
#include "platform/outlook/Outlook.h"
#include "platform/windows/files/FileText.h"
#include "platform/windows/registry/Registry.h"
#include "server/filing/FilingFixture.h"
#include "src/addin/untEmailJournalQue.h"
#include "src/addin/untEmailJournalStore.h"
#include "ui/UiTestSupport.h"

namespace kavex::test {
namespace {

namespace fs = std::filesystem;
namespace outlook = platform::outlook;
using namespace std::chrono_literals;
using platform::ui::PromptKind;

constexpr std::int32_t kCase = 1001;
constexpr const char* kWaiting =
    " could not be stored on the Kavex App Server yet; it will be tried again.";
constexpr const char* kStored = " has been stored on the Kavex App Server.";

class DurableFilingTest : public SentEmailFixture {
 protected:
  static void SetUpTestSuite() { ui_test::EnsureApplication(); }

  void SetUp() override {
    SentEmailFixture::SetUp();
    server = std::make_unique<filing_test::TFilingServer>(
        std::string("durable-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    server->Exec("UPDATE firm_settings SET uses_worldox = 0");
    // Heard before the add-in's hook, which is connected later: the server stops as the sent copy
    // arrives, when asked to.
    app->GetNamespace("MAPI")
        ->GetDefaultFolder(outlook::olFolderSentMail)
        ->Items()
        ->ItemAdd()
        .Connect([this](const std::shared_ptr<outlook::OutlookItem>&) {
          if (killOnSentCopy) server->Kill();
          killOnSentCopy = false;
        });
  }

  void SetDurable(bool on) {
    platform::windows::TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\Software\\Kavex\\KavexOffice", true));
    reg.WriteInteger("DurableFilingQueue", on ? 1 : 0);
  }
  void StartFiling() { StartFilingAt(server->Port()); }
  // Outlook closed and started again.
  void RestartHost() {
    module->OnDisconnection(platform::addinhost::ext_dm_HostShutdown);
    module.reset();
    StartFiling();
  }

  // A mail filed on the case and sent; the saved journal's OID.
  std::int32_t SendFiledMail() {
    const auto mail = ComposedMail(kCase, 0, 120);
    ConfirmJournal();
    mail->Send();
    return static_cast<std::int32_t>(server->Scalar("SELECT MAX(oid) FROM journals"));
  }
  std::int64_t WithData(std::int32_t oid) const {
    return server->Scalar("SELECT COUNT(*) FROM journals WHERE data_file <> '' AND oid = " +
                          std::to_string(oid));
  }
  std::vector<std::string> Notifications() const {
    std::vector<std::string> texts;
    for (const platform::ui::ShownPrompt& shown : user.shown())
      if (shown.kind == PromptKind::Notification) texts.push_back(shown.text);
    return texts;
  }
  int CountRecords(const std::string& record) const {
    const std::vector<std::string> all = Records();
    return static_cast<int>(std::count(all.begin(), all.end(), record));
  }
  fs::path StoreFile() const { return TEmailJournalStore::DefaultFile(); }
  // The ribbon's count of waiting uploads, as the module keeps it.
  const platform::addinhost::TadxRibbonControl& WaitingButton() {
    return *module->RibbonTabKavex().FindControl(kRibbonWaitingID);
  }
  std::size_t Stored() { return TEmailJournalStore(StoreFile()).Load().Items.size(); }

  std::unique_ptr<filing_test::TFilingServer> server;
  bool killOnSentCopy = false;
};

TEST_F(DurableFilingTest, AFailedUploadIsTriedAgainUntilTheServerIsBackAndStoredOnce) {
  StartFiling();
  ASSERT_TRUE(module->DurableFilingQueue());
  killOnSentCopy = true;
  const std::int32_t oid = SendFiledMail();
  const std::string journal = std::to_string(oid);

  ASSERT_TRUE(errors.empty()) << errors.front();
  EXPECT_EQ(WithData(oid), 0);
  TQueEmailItem& item = module->QueEmailItemList()->Items(0);
  EXPECT_FALSE(item.Handled());
  EXPECT_EQ(item.Attempts(), 1);
  EXPECT_EQ(module->WaitingUploadCount(), 1);
  EXPECT_EQ(Stored(), 1u) << "kept on disk";
  EXPECT_TRUE(HasRecord("message|OA-Journal data not stored, Journal OID = " + journal +
                        ", tried again in 30 s"));

  // Still down when it falls due: tried, not told again, the wait doubles.
  TickAfter(29s);
  EXPECT_EQ(item.Attempts(), 1);
  TickAfter(1s);
  EXPECT_EQ(item.Attempts(), 2);
  EXPECT_TRUE(HasRecord("message|OA-Journal data not stored, Journal OID = " + journal +
                        ", tried again in 60 s"));

  server->Restart();
  TickAfter(59s);
  EXPECT_EQ(WithData(oid), 0);
  TickAfter(1s);
  ASSERT_TRUE(errors.empty()) << errors.front();
  EXPECT_EQ(WithData(oid), 1);
  EXPECT_TRUE(item.Handled());
  EXPECT_EQ(module->WaitingUploadCount(), 0);
  EXPECT_EQ(Stored(), 0u);
  // Nothing more is sent for it, however long the host runs.
  for (int i = 0; i < 5; ++i) TickAfter(31min);
  EXPECT_EQ(CountRecords("message|OA-Journal data stored, Journal OID = " + journal), 1);
  EXPECT_EQ(Notifications(),
            (std::vector<std::string>{"The email filed with journal " + journal + kWaiting,
                                      "The email filed with journal " + journal + kStored}));
}

TEST_F(DurableFilingTest, TheRibbonCountsTheWaitingEmailsAndAClickTriesThemAgainNow) {
  StartFiling();
  platform::addinhost::TadxRibbonBar bar;
  ASSERT_TRUE(bar.AddRibbonTab(module->RibbonTabKavex(), *module));
  auto* shown = bar.findChild<QToolButton*>(kRibbonWaitingID);
  ASSERT_NE(shown, nullptr);
  EXPECT_TRUE(shown->isHidden()) << "nothing waits";

  killOnSentCopy = true;
  const std::int32_t first = SendFiledMail();
  EXPECT_FALSE(shown->isHidden());
  EXPECT_EQ(shown->text(), "1 Email Waiting");
  EXPECT_EQ(shown->toolTip().toStdString(), kRibbonWaitingTip);
  server->Restart();
  killOnSentCopy = true;
  const std::int32_t second = SendFiledMail();
  ASSERT_TRUE(errors.empty()) << errors.front();
  EXPECT_EQ(shown->text(), "2 Emails Waiting");
  // The new journal made the first due; tried while the server is down, it waits 60 s more, and
  // the second 30 s.
  TickAfter(1s);
  EXPECT_EQ(module->QueEmailItemList()->Items(0).Attempts(), 2);

  server->Restart();
  TickAfter(1s);
  EXPECT_EQ(WithData(first) + WithData(second), 0) << "neither is due yet";
  shown->click();
  // One upload per tick.
  TickAfter(1s);
  EXPECT_EQ(WithData(first) + WithData(second), 1);
  EXPECT_EQ(shown->text(), "1 Email Waiting");
  TickAfter(1s);
  ASSERT_TRUE(errors.empty()) << errors.front();
  EXPECT_EQ(WithData(first) + WithData(second), 2);
  EXPECT_TRUE(shown->isHidden()) << "hidden again once stored";
  EXPECT_TRUE(HasRecord("message|OA-Waiting uploads tried again now: 2"));
  bar.RemoveRibbonTab(module->RibbonTabKavex());
}

TEST_F(DurableFilingTest, AtTheNextStartUpTheWaitingJournalGetsItsSentCopyFromSentItems) {
  StartFiling();
  killOnSentCopy = true;
  const std::int32_t oid = SendFiledMail();
  EXPECT_EQ(WithData(oid), 0);
  module->OnDisconnection(platform::addinhost::ext_dm_HostShutdown);
  module.reset();
  server->Restart();

  StartFiling();
  ASSERT_EQ(module->WaitingUploadCount(), 1) << "read back from the store";
  EXPECT_TRUE(WaitingButton().Visible());
  EXPECT_EQ(WaitingButton().Caption(), "1 Email Waiting");
  // One item per tick, the first tick after the start-up.
  TickAfter(1s);

  ASSERT_TRUE(errors.empty()) << errors.front();
  EXPECT_EQ(WithData(oid), 1);
  EXPECT_EQ(module->WaitingUploadCount(), 0);
  EXPECT_EQ(Stored(), 0u);
  RestartHost();
  EXPECT_EQ(module->QueEmailItemList()->Count(), 0) << "a stored journal is not read back";
}

TEST_F(DurableFilingTest, ASentCopyNotFoundAtThreeStartUpsIsGivenUpWithANotice) {
  {
    // Queued by an earlier run; its sent copy is not in Sent Items.
    TQueEmailItemList queue;
    TQueEmailItem& item = queue.Add("{0D1B2C3A-0000-4000-8000-000000000001}", 4242);
    item.SetDurable(true);
    item.SetFirstQueued(
        static_cast<std::int64_t>(std::chrono::duration_cast<std::chrono::seconds>(
                                      std::chrono::system_clock::now().time_since_epoch())
                                      .count()));
    TEmailJournalStore(StoreFile()).Save(queue);
  }
  StartFiling();
  for (int startUp = 1; startUp <= 3; ++startUp) {
    SCOPED_TRACE(startUp);
    if (startUp > 1) RestartHost();
    ASSERT_EQ(module->WaitingUploadCount(), 1);
    TickAfter(1s);
    // Searched again later in the same run: still one missed start-up.
    TickAfter(31s);
    if (startUp < 3) {
      EXPECT_EQ(module->QueEmailItemList()->Items(0).MissedStartups(), startUp);
      EXPECT_TRUE(Notifications().empty());
    }
  }
  ASSERT_TRUE(errors.empty()) << errors.front();
  EXPECT_EQ(module->WaitingUploadCount(), 0);
  EXPECT_EQ(Stored(), 0u);
  EXPECT_TRUE(HasRecord(
      "message|OA-Sent email dropped from the queue, Journal OID = 4242: its sent copy was not "
      "found in Sent Items"));
  EXPECT_EQ(Notifications(),
            std::vector<std::string>{"The email filed with journal 4242 will not be uploaded: its "
                                     "sent copy was not found in Sent Items."});
}

TEST_F(DurableFilingTest, ADamagedStoreIsSetAsideAndToldOnceAndFilingGoesOn) {
  fs::create_directories(StoreFile().parent_path());
  std::ofstream(StoreFile()) << "{\"version\": 1, \"items\": [";
  StartFiling();
  ASSERT_TRUE(errors.empty()) << errors.front();
  ASSERT_EQ(Notifications().size(), 1u);
  EXPECT_TRUE(Notifications()[0].starts_with(
      "The list of sent emails waiting to be filed was damaged and has been set aside as " +
      StoreFile().string() + ".damaged-"))
      << Notifications()[0];
  int asides = 0;
  for (const auto& entry : fs::directory_iterator(StoreFile().parent_path()))
    asides += entry.path().filename().string().starts_with("SentEmailQueue.json.damaged-");
  EXPECT_EQ(asides, 1);

  killOnSentCopy = true;
  SendFiledMail();
  EXPECT_EQ(Stored(), 1u) << "a new store holds the waiting journal";
  server->Restart();
  RestartHost();
  EXPECT_EQ(module->WaitingUploadCount(), 1);
  EXPECT_EQ(Notifications().size(), 2u) << "the damage is told once; then the waiting upload";
}

TEST_F(DurableFilingTest, WithTheSettingOffAFailedUploadIsHandledAndNothingIsKept) {
  SetDurable(false);
  StartFiling();
  ASSERT_FALSE(module->DurableFilingQueue());
  killOnSentCopy = true;
  const std::int32_t oid = SendFiledMail();
  ASSERT_EQ(module->QueEmailItemList()->Count(), 1);
  EXPECT_TRUE(module->QueEmailItemList()->Items(0).Handled()) << "whatever the outcome";
  EXPECT_FALSE(WaitingButton().Visible()) << "nothing is counted with the queue off";
  server->Restart();
  for (int i = 0; i < 3; ++i) TickAfter(31min);
  RestartHost();
  TickAfter(1s);

  ASSERT_TRUE(errors.empty()) << errors.front();
  EXPECT_EQ(WithData(oid), 0) << "tried once only";
  EXPECT_EQ(module->QueEmailItemList()->Count(), 0);
  EXPECT_FALSE(fs::exists(StoreFile()));
  EXPECT_TRUE(Notifications().empty());
  EXPECT_EQ(CountRecords("message|OA-Journal data stored, Journal OID = " + std::to_string(oid)),
            0);
}

}  // namespace
}  // namespace kavex::test
