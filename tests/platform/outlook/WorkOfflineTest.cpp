// Work Offline in the in-memory mailbox: a sent mail waits in the Outbox until the mailbox goes
// online or is opened again online, and is then sent once, as Outlook sends its Outbox.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OutlookTestSupport.h"
#include "platform/outlook/MailboxDocument.h"

namespace kavex::platform::outlook::testing {
namespace {

// What happens after the mails were sent.
enum class Then {
  Nothing,
  GoOnline,
  GoOnlineTwice,
  ReopenOnline,      // kept, read back and started online: the Outbox is sent at start-up
  ReopenNotStarted,  // read back online, before the host's start-up sends the Outbox
  ReopenOffline,     // kept, read back and started offline
  ReopenOfflineThenGoOnline,
};

struct OfflineCase {
  const char* Name;
  bool OfflineAtSend;
  int Sends;
  Then After;
  int Outbox;        // mails waiting there in the end
  int SentItems;     // copies in Sent Items in the end
  int SentItemAdds;  // Sent Items' ItemAdd raised on the mailbox in use in the end
  friend void PrintTo(const OfflineCase& row, std::ostream* os) { *os << row.Name; }
};

class WorkOfflineTest : public ::testing::TestWithParam<OfflineCase> {
 protected:
  std::shared_ptr<MAPIFolder> folder(int type) {
    return app_->GetNamespace("MAPI")->GetDefaultFolder(type);
  }
  void listen() {
    folder(olFolderSentMail)->Items()->ItemAdd().Connect([this](std::shared_ptr<OutlookItem> item) {
      added_.push_back(item->Subject());
    });
  }
  void reopen(bool offline, bool started = true) {
    const std::string kept = WriteMailboxDocument(*app_);
    MailboxOptions options;
    options.Now = [this] { return clock_; };
    app_ = ReadMailboxDocument(kept, options);
    added_.clear();
    listen();
    app_->SetOffline(offline);
    // What the host does once its add-ins are connected.
    if (started) app_->SendOutbox();
  }

  TDateTime clock_ = EncodeDateTime(2024, 3, 5, 10, 30, 0, 0);
  std::shared_ptr<MemoryApplication> app_ = MakeTestApplication(&clock_);
  std::vector<std::string> added_;
};

TEST_P(WorkOfflineTest, ASentMailWaitsInTheOutboxUntilTheMailboxIsOnline) {
  const OfflineCase& row = GetParam();
  int itemSends = 0;
  app_->ItemSend().Connect([&](std::shared_ptr<OutlookItem>, bool&) { ++itemSends; });
  listen();
  app_->SetOffline(row.OfflineAtSend);
  EXPECT_EQ(app_->Offline(), row.OfflineAtSend);
  std::vector<std::string> subjects;
  for (int i = 1; i <= row.Sends; ++i) {
    auto mail = NewMail(*app_);
    mail->SetTo("ann@example.com");
    subjects.push_back("Report " + std::to_string(i));
    mail->SetSubject(subjects.back());
    mail->UserProperties()->Add("KAVEX", olText, false, 1)->SetValue(Variant(subjects.back()));
    mail->Send();
    EXPECT_TRUE(mail->Sent());
    EXPECT_EQ(mail->EntryID(), "");
  }
  EXPECT_EQ(itemSends, row.Sends) << "ItemSend fires whether online or not";
  if (row.OfflineAtSend) {
    auto outbox = folder(olFolderOutbox)->Items();
    ASSERT_EQ(outbox->Count(), row.Sends);
    auto waiting = std::dynamic_pointer_cast<MailItem>(outbox->Item(1));
    EXPECT_TRUE(waiting->Submitted());
    EXPECT_FALSE(waiting->Sent());
    EXPECT_FALSE(waiting->EntryID().empty());
  }

  clock_ += 1.0 / 24;
  switch (row.After) {
    case Then::Nothing:
      break;
    case Then::GoOnline:
      app_->SetOffline(false);
      break;
    case Then::GoOnlineTwice:
      app_->SetOffline(false);
      app_->SetOffline(true);
      app_->SetOffline(false);
      break;
    case Then::ReopenOnline:
      reopen(false);
      break;
    case Then::ReopenOffline:
      reopen(true);
      break;
    case Then::ReopenNotStarted:
      reopen(false, false);
      break;
    case Then::ReopenOfflineThenGoOnline:
      reopen(true);
      app_->SetOffline(false);
      break;
  }

  EXPECT_EQ(folder(olFolderOutbox)->Items()->Count(), row.Outbox);
  auto sent = folder(olFolderSentMail)->Items();
  ASSERT_EQ(sent->Count(), row.SentItems);
  std::vector<std::string> expectedAdds(subjects.end() - row.SentItemAdds, subjects.end());
  EXPECT_EQ(added_, expectedAdds) << "each copy arrives once, in the order sent";
  for (int i = 1; i <= sent->Count(); ++i) {
    auto copy = std::dynamic_pointer_cast<MailItem>(sent->Item(i));
    EXPECT_TRUE(copy->Sent());
    EXPECT_FALSE(copy->Submitted());
    EXPECT_EQ(copy->SenderEmailAddress(), "ada@kavex.test");
    // Found again by what the add-in wrote on the mail before it was sent.
    EXPECT_EQ(copy->UserProperties()->Find("KAVEX")->Value(), Variant(subjects.at(i - 1)));
    // Sent when it left the Outbox.
    const TDateTime sentAt = row.OfflineAtSend ? clock_ : clock_ - 1.0 / 24;
    EXPECT_DOUBLE_EQ(copy->SentOn(), sentAt);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WorkOfflineTest,
    ::testing::Values(
        OfflineCase{"online", false, 1, Then::Nothing, 0, 1, 1},
        OfflineCase{"offline", true, 2, Then::Nothing, 2, 0, 0},
        OfflineCase{"offline_then_online", true, 2, Then::GoOnline, 0, 2, 2},
        OfflineCase{"online_again_sends_nothing_more", true, 2, Then::GoOnlineTwice, 0, 2, 2},
        OfflineCase{"kept_and_started_online", true, 2, Then::ReopenOnline, 0, 2, 2},
        OfflineCase{"kept_and_started_offline", true, 1, Then::ReopenOffline, 1, 0, 0},
        OfflineCase{"started_offline_then_online", true, 1, Then::ReopenOfflineThenGoOnline, 0, 1,
                    1},
        OfflineCase{"online_reopened_sends_nothing", false, 1, Then::ReopenOnline, 0, 1, 0}),
    [](const ::testing::TestParamInfo<OfflineCase>& row) { return std::string(row.param.Name); });

}  // namespace
}  // namespace kavex::platform::outlook::testing
