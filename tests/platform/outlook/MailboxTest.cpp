// The in-memory mailbox: entry ids, saving, body formats, sending, inspectors and COM add-ins.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OutlookTestSupport.h"

namespace kavex::platform::outlook::testing {
namespace {

// Fixture whose application reads the time through a pointer to clock_, so a test moves time by
// changing clock_; clock_ must be declared before app_ because members are built in declaration
// order and app_ takes its address.
class MailboxTest : public ::testing::Test {
 protected:
  // Goes through the "MAPI" namespace on every call; an unknown folder type throws InvalidArg, as
  // the folders test checks.
  std::shared_ptr<MAPIFolder> folder(int type) {
    return app_->GetNamespace("MAPI")->GetDefaultFolder(type);
  }

  TDateTime clock_ = EncodeDateTime(2024, 3, 5, 10, 30, 0, 0);
  std::shared_ptr<MemoryApplication> app_ = MakeTestApplication(&clock_);
};

// Only upper-case hex digits pass, and an empty string passes too, so callers check the length
// separately.
bool isUpperHex(const std::string& text) {
  return text.find_first_not_of("0123456789ABCDEF") == std::string::npos;
}

TEST_F(MailboxTest, EntryIdIsEmptyUntilStoredThenUniqueAndKept) {
  std::vector<std::string> added;
  int changed = 0;
  auto drafts = folder(olFolderDrafts)->Items();
  drafts->ItemAdd().Connect(
      [&](std::shared_ptr<OutlookItem> item) { added.push_back(item->EntryID()); });
  drafts->ItemChange().Connect([&](std::shared_ptr<OutlookItem>) { ++changed; });

  auto first = NewMail(*app_);
  auto second = NewMail(*app_);
  EXPECT_EQ(first->EntryID(), "");
  EXPECT_FALSE(first->Saved());
  first->Save();
  second->Save();
  // Each first Save assigns a distinct 140-character upper-case hex id.
  EXPECT_EQ(first->EntryID().size(), 140u);
  EXPECT_TRUE(isUpperHex(first->EntryID()));
  EXPECT_NE(first->EntryID(), second->EntryID());
  EXPECT_TRUE(first->Saved());

  const std::string id = first->EntryID();
  // Any change marks the item unsaved; saving again keeps the id and raises ItemChange instead of
  // ItemAdd, so changed ends at 1 and added holds each id once, in save order.
  first->SetSubject("changed");
  EXPECT_FALSE(first->Saved());
  first->Save();
  EXPECT_EQ(first->EntryID(), id);
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(added, (std::vector<std::string>{id, second->EntryID()}));
  EXPECT_EQ(folder(olFolderDrafts)->Items()->Count(), 2);
  // Items is 1-based and ordered by first save, so first sits at position 1.
  EXPECT_EQ(folder(olFolderDrafts)->Items()->Item(1), first);

  // Items land in the default folder of their kind: tasks in Tasks, appointments in Calendar.
  auto task = app_->CreateItem(olTaskItem);
  task->Save();
  EXPECT_EQ(task->Class(), olTask);
  EXPECT_EQ(folder(olFolderTasks)->Items()->Item(1)->EntryID(), task->EntryID());
  // Items()->Add creates an item of the folder's kind, but it is not counted until it is saved.
  auto appointment = folder(olFolderCalendar)->Items()->Add();
  EXPECT_EQ(appointment->MessageClass(), "IPM.Appointment");
  EXPECT_EQ(folder(olFolderCalendar)->Items()->Count(), 0);
  appointment->Save();
  EXPECT_EQ(folder(olFolderCalendar)->Items()->Count(), 1);
}

TEST_F(MailboxTest, DefaultFoldersHaveOutlooksNumbers) {
  const std::pair<int, const char*> folders[] = {
      {olFolderOutbox, "Outbox"},     {olFolderSentMail, "Sent Items"}, {olFolderInbox, "Inbox"},
      {olFolderCalendar, "Calendar"}, {olFolderTasks, "Tasks"},         {olFolderDrafts, "Drafts"}};
  for (const auto& [type, name] : folders) EXPECT_EQ(folder(type)->Name(), name);
  // The same Items collection object comes back on each call.
  EXPECT_EQ(folder(olFolderInbox)->Items(), folder(olFolderInbox)->Items());
  // 3 is not accepted as a default folder type, and "MAPI" is the only namespace name accepted.
  EXPECT_EQ(ErrorCodeOf([&] { folder(3); }), hresult::InvalidArg);
  EXPECT_EQ(ErrorCodeOf([&] { app_->GetNamespace("OTHER"); }), hresult::InvalidArg);
}

TEST_F(MailboxTest, ClosingWithoutSaveDropsChangesSinceTheLastSave) {
  auto mail = NewMail(*app_);
  mail->SetSubject("kept");
  mail->UserProperties()->Add("KAVEX", olText, false, 1)->SetValue(Variant("{GUID}"));
  mail->Save();
  mail->SetSubject("dropped");
  mail->UserProperties()->Find("KAVEX")->Delete();
  // Discarding restores the subject and the deleted user property from the last Save, and the item
  // counts as saved again.
  mail->GetInspector()->Close(olDiscard);
  EXPECT_EQ(mail->Subject(), "kept");
  EXPECT_EQ(mail->UserProperties()->Find("KAVEX")->Value(), Variant("{GUID}"));
  EXPECT_TRUE(mail->Saved());
}

TEST_F(MailboxTest, BodyFormatSwitchToPlainKeepsTheTextOfTheHtmlBody) {
  struct Case {
    const char* html;
    const char* text;
  };
  // Non-breaking spaces become plain spaces, style blocks are dropped, br and block boundaries
  // become CRLF and entities are decoded.
  const Case cases[] = {
      {"<p>Hello&nbsp;<b>world</b></p>", "Hello world"},
      {"<html><head><style>p{}</style></head><body>A<br>B</body></html>", "A\r\nB"},
      {"<div>x &amp; y</div><div>&lt;z&gt;</div>", "x & y\r\n<z>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.html);
    auto mail = NewMail(*app_);
    mail->SetHTMLBody(c.html);
    EXPECT_EQ(mail->BodyFormat(), olFormatHTML);
    mail->SetBodyFormat(olFormatPlain);
    EXPECT_EQ(mail->BodyFormat(), olFormatPlain);
    EXPECT_EQ(mail->Body(), c.text);
    // The switch also rewrites HTMLBody, so the old markup does not survive.
    EXPECT_EQ(mail->HTMLBody().find("<b>"), std::string::npos);
  }
  auto mail = NewMail(*app_);
  EXPECT_EQ(ErrorCodeOf([&] { mail->SetBodyFormat(4); }), hresult::InvalidArg);
}

TEST_F(MailboxTest, SendFilesACopyInSentItemsAfterItemSendReturned) {
  std::vector<std::string> events;
  // The cancel flag is left untouched, so sending goes ahead; sent=0 records that the mail is not
  // yet marked sent while the handler runs.
  app_->ItemSend().Connect([&](std::shared_ptr<OutlookItem> item, bool&) {
    auto mail = std::dynamic_pointer_cast<MailItem>(item);
    events.push_back("ItemSend sent=" + std::to_string(mail->Sent()));
  });
  std::shared_ptr<MailItem> copy;
  folder(olFolderSentMail)->Items()->ItemAdd().Connect([&](std::shared_ptr<OutlookItem> item) {
    copy = std::dynamic_pointer_cast<MailItem>(item);
    events.push_back("ItemAdd");
  });

  auto mail = NewMail(*app_);
  mail->SetTo("Ann Lee <ann@example.com>; bob@example.com");
  mail->SetCC("carl@example.com");
  mail->SetSubject("Report");
  mail->UserProperties()->Add("KAVEX", olText, false, 1)->SetValue(Variant("{ITEM}"));
  mail->PropertyAccessor()->SetProperty(PublicStringsSchemaName("KAVEXCASEOID"), Variant("9"));
  mail->Save();
  const std::string draftId = mail->EntryID();
  // TDateTime counts days, so this moves the clock one hour past the save; SentOn must show the
  // later time.
  clock_ += 1.0 / 24;
  mail->Send();

  // ItemSend fires first, and the Sent Items copy is added only after it returns.
  EXPECT_EQ(events, (std::vector<std::string>{"ItemSend sent=0", "ItemAdd"}));
  EXPECT_TRUE(mail->Sent());
  EXPECT_TRUE(mail->Submitted());
  // The sent original loses its entry id and leaves Drafts, so saving it again fails with
  // ObjectDeleted.
  EXPECT_EQ(mail->EntryID(), "");
  EXPECT_EQ(folder(olFolderDrafts)->Items()->Count(), 0);
  EXPECT_EQ(ErrorCodeOf([&] { mail->Save(); }), hresult::ObjectDeleted);

  ASSERT_TRUE(copy);
  // The copy is a separate object with a new id: sent, not submitted, already read and stamped
  // with the current clock.
  EXPECT_NE(copy, mail);
  EXPECT_EQ(folder(olFolderSentMail)->Items()->Count(), 1);
  EXPECT_FALSE(copy->EntryID().empty());
  EXPECT_NE(copy->EntryID(), draftId);
  EXPECT_TRUE(copy->Sent());
  EXPECT_FALSE(copy->Submitted());
  EXPECT_FALSE(copy->UnRead());
  EXPECT_EQ(copy->SentOn(), clock_);
  EXPECT_EQ(copy->SenderEmailAddress(), "ada@kavex.test");
  EXPECT_EQ(copy->Subject(), "Report");
  EXPECT_EQ(copy->To(), "Ann Lee; bob@example.com");
  EXPECT_EQ(copy->CC(), "carl@example.com");
  // User properties and named properties set through the PropertyAccessor travel with the copy.
  EXPECT_EQ(copy->UserProperties()->Find("KAVEX")->Value(), Variant("{ITEM}"));
  EXPECT_EQ(copy->PropertyAccessor()->GetProperty(PublicStringsSchemaName("KAVEXCASEOID")),
            Variant("9"));
  // A mail already sent cannot be sent again.
  EXPECT_EQ(ErrorCodeOf([&] { mail->Send(); }), hresult::Fail);
}

TEST_F(MailboxTest, CancelledSendLeavesTheMailUnsent) {
  // Setting cancel aborts every send in this test: the mail stays unsent and unsubmitted, and
  // nothing reaches Sent Items.
  app_->ItemSend().Connect([](std::shared_ptr<OutlookItem>, bool& cancel) { cancel = true; });
  int added = 0;
  folder(olFolderSentMail)->Items()->ItemAdd().Connect([&](std::shared_ptr<OutlookItem>) {
    ++added;
  });
  auto mail = NewMail(*app_);
  mail->Recipients()->Add("ann@example.com");
  mail->Send();
  EXPECT_FALSE(mail->Sent());
  EXPECT_FALSE(mail->Submitted());
  EXPECT_EQ(added, 0);
  EXPECT_EQ(folder(olFolderSentMail)->Items()->Count(), 0);

  auto empty = NewMail(*app_);
  // Even with the cancelling handler in place, a mail without recipients makes Send throw Fail.
  EXPECT_EQ(ErrorCodeOf([&] { empty->Send(); }), hresult::Fail);
}

TEST_F(MailboxTest, InspectorIsOnePerItemAndReportsItsWindowEvents) {
  std::vector<std::string> events;
  const auto record = [&](const char* name) {
    // name is copied into the inner lambda while events is captured by reference, so events must
    // outlive the connections; both live through the whole test.
    return [&events, name](std::shared_ptr<Inspector>) { events.push_back(name); };
  };
  app_->NewInspector().Connect(record("new"));
  app_->InspectorActivate().Connect(record("activate"));
  app_->InspectorClose().Connect(record("close"));

  auto mail = NewMail(*app_);
  auto inspector = mail->GetInspector();
  // While the window is open an item has one inspector, so GetInspector returns the same object.
  EXPECT_EQ(mail->GetInspector(), inspector);
  // An inspector becomes active only once it is displayed.
  EXPECT_EQ(app_->ActiveInspector(), nullptr);
  inspector->Display();
  EXPECT_EQ(app_->ActiveInspector(), inspector);
  EXPECT_EQ(inspector->CurrentItem(), mail);

  auto bars = inspector->CommandBars();
  bars->Add("Kavex");
  const int count = bars->Count();
  // Lookup by name ignores case, so "kavex" finds the bar added as "Kavex".
  bars->Item("kavex")->Delete();
  EXPECT_EQ(mail->GetInspector()->CommandBars()->Count(), count - 1);
  // Indexes are 1-based, so after the deletion count points one past the last bar.
  EXPECT_EQ(ErrorCodeOf([&] { bars->Item(count); }), hresult::BadIndex);

  // Closing with olSave stores the mail, giving it an entry id, fires "close" and disconnects the
  // inspector; a later GetInspector builds a new one.
  inspector->Close(olSave);
  EXPECT_EQ(events, (std::vector<std::string>{"new", "activate", "close"}));
  EXPECT_EQ(app_->ActiveInspector(), nullptr);
  EXPECT_FALSE(mail->EntryID().empty());
  EXPECT_EQ(ErrorCodeOf([&] { inspector->CurrentItem(); }), hresult::Disconnected);
  EXPECT_NE(mail->GetInspector(), inspector);
  EXPECT_EQ(ErrorCodeOf([&] { mail->GetInspector()->Close(olPromptForSave); }),
            hresult::InvalidArg);
}

TEST_F(MailboxTest, SendClosesTheComposeWindow) {
  auto mail = NewMail(*app_);
  mail->SetTo("ann@example.com");
  mail->GetInspector()->Display();
  int closed = 0;
  // Connected after Display, so only the close caused by Send is counted.
  app_->InspectorClose().Connect([&](std::shared_ptr<Inspector>) { ++closed; });
  mail->Send();
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(app_->ActiveInspector(), nullptr);
}

TEST_F(MailboxTest, ComAddInsListWhatTheHostRegistered) {
  app_->AddCOMAddIn("KavexPlenwiseOutlookAddin.Kavex_Plenwise", "Kavex Plenwise", true);
  app_->AddCOMAddIn("Other.AddIn", "Other", false);
  auto addIns = app_->COMAddIns();
  ASSERT_EQ(addIns->Count(), 2);
  EXPECT_EQ(addIns->Item(1)->ProgID(), "KavexPlenwiseOutlookAddin.Kavex_Plenwise");
  EXPECT_EQ(addIns->Item(1)->Description(), "Kavex Plenwise");
  // Connect reports the flag given at registration; lookup by ProgID ignores case.
  EXPECT_TRUE(addIns->Item(1)->Connect());
  EXPECT_FALSE(addIns->Item("other.addin")->Connect());
  // Index 0 lies below the 1-based range.
  EXPECT_EQ(ErrorCodeOf([&] { addIns->Item(0); }), hresult::BadIndex);
}

TEST_F(MailboxTest, DeliveredMailArrivesUnreadInTheInbox) {
  int added = 0;
  folder(olFolderInbox)->Items()->ItemAdd().Connect([&](std::shared_ptr<OutlookItem>) { ++added; });
  IncomingMail incoming;
  incoming.SenderName = "Ann Lee";
  incoming.SenderEmailAddress = "ann@example.com";
  incoming.Recipients = {{"Ada Owner", "ada@kavex.test", olTo}};
  incoming.Subject = "Hello";
  incoming.HTMLBody = "<p>Hi <i>Ada</i></p>";
  // Delivery adds the mail to the Inbox, raising ItemAdd once, and returns it unread, already sent
  // and with an entry id.
  auto mail = app_->DeliverMail(incoming);
  EXPECT_EQ(added, 1);
  EXPECT_TRUE(mail->UnRead());
  EXPECT_TRUE(mail->Sent());
  EXPECT_FALSE(mail->EntryID().empty());
  // The plain body is the HTML with its tags removed.
  EXPECT_EQ(mail->Body(), "Hi Ada");
  EXPECT_EQ(mail->ReceivedByName(), "Ada Owner");
  // Both times come from the fixture clock, and ReceivedByName comes from the name of the To
  // recipient.
  EXPECT_EQ(mail->ReceivedTime(), clock_);
  EXPECT_EQ(mail->SentOn(), clock_);
  auto unsent = NewMail(*app_);
  // An unsent mail reports kNoDate as its SentOn.
  EXPECT_EQ(unsent->SentOn(), kNoDate);
}

}  // namespace
}  // namespace kavex::platform::outlook::testing
