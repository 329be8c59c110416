// The mailbox kept between runs: every kind of item and property read back as written, entry ids
// unchanged and never reused, the change signal before the folder's event, damaged stores set
// aside.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "OutlookTestSupport.h"
#include "platform/outlook/MailboxDocument.h"
#include "platform/outlook/MailboxFile.h"
#include "tests/support/PrivateEntry.h"

namespace kavex::platform::outlook::testing {
namespace {

// A default folder is reached through the MAPI namespace by its folder type.
std::shared_ptr<MAPIFolder> folderOf(Application& app, int type) {
  return app.GetNamespace("MAPI")->GetDefaultFolder(type);
}

// Everything a reader of the item sees, as one text to compare.
std::string describe(OutlookItem& item) {
  // The fields are joined with '|', so two descriptions match only if every field read matches,
  // EntryID included.
  std::string text = std::to_string(item.Class()) + "|" + item.MessageClass() + "|" +
                     item.EntryID() + "|" + item.Subject() + "|" + item.Body();
  if (auto* mail = dynamic_cast<MailItem*>(&item)) {
    text += "|" + mail->HTMLBody() + "|" + std::to_string(mail->BodyFormat()) + "|" +
            std::to_string(mail->SentOn()) + "|" + std::to_string(mail->ReceivedTime()) + "|" +
            mail->SenderName() + "|" + mail->SenderEmailAddress() + "|" + mail->ReceivedByName() +
            "|" + std::to_string(mail->Sent()) + std::to_string(mail->Submitted()) +
            std::to_string(mail->UnRead()) + "|" + mail->To() + "|" + mail->CC() + "|" +
            mail->BCC();
    auto recipients = mail->Recipients();
    for (int i = 1; i <= recipients->Count(); ++i) {
      text +=
          "|" + recipients->Item(i)->Address() + ":" + std::to_string(recipients->Item(i)->Type());
    }
  }
  if (auto* appointment = dynamic_cast<AppointmentItem*>(&item)) {
    text += "|" + std::to_string(appointment->Start()) + "|" + std::to_string(appointment->End()) +
            "|" + appointment->Location();
  }
  if (auto* task = dynamic_cast<TaskItem*>(&item)) {
    text += "|" + std::to_string(task->StartDate()) + "|" + std::to_string(task->DueDate()) + "|" +
            std::to_string(task->Complete());
  }
  auto properties = item.UserProperties();
  for (int i = 1; i <= properties->Count(); ++i) {
    auto property = properties->Item(i);
    // Each user property adds its type and the kind of its value, so a value reread as another
    // kind shows up as a difference.
    text += "|" + property->Name() + ":" + std::to_string(property->Type()) + "=" +
            std::string(ToString(property->Value().kind())) + ":" + property->Value().ToText();
  }
  return text;
}

std::map<int, std::vector<std::string>> describeAll(Application& app) {
  std::map<int, std::vector<std::string>> all;
  // A folder gets a key only when it holds an item. An empty folder such as the Outbox is missing
  // from the map, and .at() on it would throw.
  for (int type : {olFolderInbox, olFolderDrafts, olFolderOutbox, olFolderSentMail,
                   olFolderCalendar, olFolderTasks}) {
    auto items = folderOf(app, type)->Items();
    for (int i = 1; i <= items->Count(); ++i) all[type].push_back(describe(*items->Item(i)));
  }
  return all;
}

// Hidden properties of every kind a value can have, set through the property accessor.
struct HiddenCase {
  const char* Name;
  Variant Value;
};
// The values cover text, a negative integer, a double that is not exactly 0.3, a boolean, and text
// with non-ASCII letters, a backslash, a slash and a newline. Each must read back exactly.
const HiddenCase kHidden[] = {
    {"KAVEXGUID", Variant("{6B0E2C3A-1F44-4D7B-9E21-3C5A7D9F0B11}")},
    {"KAVEXCount", Variant(std::int32_t{-17})},
    {"KAVEXRate", Variant(0.1 + 0.2)},
    {"KAVEXFiled", Variant(true)},
    {"KAVEXText", Variant("Zoë – “quoted” \\ / \n line")},
};

// SetUp leaves one delivered mail in Inbox, one saved draft whose later subject edit is never
// saved, one sent mail, an appointment and a task.
class MailboxStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    IncomingMail incoming;
    incoming.SenderName = "Margaret Chen";
    incoming.SenderEmailAddress = "mchen@chen.example";
    incoming.Recipients = {{"Ada Owner", "ada@kavex.test", olTo},
                           {"Bo Partner", "bo@kavex.test", olCC},
                           {"Hidden", "audit@kavex.test", olBCC}};
    incoming.Subject = "Lease terms";
    incoming.HTMLBody = "<p>Our <b>board</b> agrees.</p>";
    incoming.SentOn = clock_ - 0.25;
    app_->DeliverMail(incoming);

    auto draft = NewMail(*app_);
    draft->SetTo("John Smith <john@example.com>; legal@acme.example");
    draft->SetSubject("Letter");
    draft->SetBodyFormat(olFormatPlain);
    draft->SetBody("Dear Mr. Smith,");
    draft->UserProperties()->Add("KAVEXCASEOID", olText, false, 1)->SetValue(Variant("1001"));
    draft->UserProperties()->Add("KAVEXHours", olNumber, false, 1)->SetValue(Variant(1.25));
    draft->UserProperties()->Add("KAVEXBill", olYesNo, false, 1)->SetValue(Variant(false));
    draft->UserProperties()->Add("KAVEXTask", olInteger, false, 1)->SetValue(Variant(7));
    for (const HiddenCase& hidden : kHidden) {
      draft->PropertyAccessor()->SetProperty(PublicStringsSchemaName(hidden.Name), hidden.Value);
    }
    draft->Save();
    // This edit stays in memory only. The draft as last saved keeps the subject "Letter".
    draft->SetSubject("an edit never saved");

    auto sent = NewMail(*app_);
    sent->SetTo("legal@acme.example");
    sent->SetSubject("Acme v. Widget Co.");
    sent->SetBody("Dear Counsel,");
    sent->PropertyAccessor()->SetProperty(PublicStringsSchemaName("KAVEXGUID"), Variant("{SENT}"));
    // Send moves the mail out of Drafts, and its copy is stored in Sent Items.
    sent->Send();

    auto appointment =
        std::dynamic_pointer_cast<AppointmentItem>(app_->CreateItem(olAppointmentItem));
    appointment->SetSubject("Deposition");
    appointment->SetStart(clock_ + 1.0);
    appointment->SetEnd(clock_ + 1.0625);
    appointment->SetLocation("Room B");
    appointment->Save();

    auto task = std::dynamic_pointer_cast<TaskItem>(app_->CreateItem(olTaskItem));
    task->SetSubject("Response");
    task->SetStartDate(clock_);
    task->SetDueDate(clock_ + 3.0);
    task->SetComplete(true);
    task->Save();
  }

  // The copy gets the same clock and a fake GUID generator, so rereading a document gives the same
  // results every time.
  std::shared_ptr<MemoryApplication> readBack(const std::string& document) {
    MailboxOptions options;
    options.Now = [this] { return clock_; };
    options.Guids = std::make_shared<windows::FakeGuidGenerator>();
    return ReadMailboxDocument(document, options);
  }

  // clock_ is declared before app_, which keeps a pointer to it.
  TDateTime clock_ = EncodeDateTime(2024, 3, 5, 10, 30, 0, 0);
  std::shared_ptr<MemoryApplication> app_ = MakeTestApplication(&clock_);
};

TEST_F(MailboxStoreTest, EveryItemAndPropertyReadsBackAsSaved) {
  const std::string document = WriteMailboxDocument(*app_);
  auto copy = readBack(document);

  const auto written = describeAll(*app_);
  ASSERT_EQ(written.at(olFolderInbox).size(), 1u);
  ASSERT_EQ(written.at(olFolderDrafts).size(), 1u);
  ASSERT_EQ(written.at(olFolderSentMail).size(), 1u);
  ASSERT_EQ(written.at(olFolderCalendar).size(), 1u);
  ASSERT_EQ(written.at(olFolderTasks).size(), 1u);
  auto read = describeAll(*copy);
  // The edit that was never saved is not kept; everything else is.
  ASSERT_NE(read.at(olFolderDrafts).at(0).find("|Letter|"), std::string::npos);
  // The in-memory draft still shows the unsaved subject, so the expected text swaps it for the
  // saved "Letter".
  auto expected = written;
  const std::string& draft = expected.at(olFolderDrafts).at(0);
  expected.at(olFolderDrafts)
      .at(0)
      .replace(draft.find("|an edit never saved|"), std::string("|an edit never saved|").size(),
               "|Letter|");
  EXPECT_EQ(read, expected);
  // Writing the copy gives the same bytes again, so nothing is lost or reordered on a round trip.
  EXPECT_EQ(WriteMailboxDocument(*copy), document);

  auto drafts = folderOf(*copy, olFolderDrafts)->Items();
  auto accessor = drafts->Item(1)->PropertyAccessor();
  for (const HiddenCase& hidden : kHidden) {
    EXPECT_EQ(accessor->GetProperty(PublicStringsSchemaName(hidden.Name)), hidden.Value)
        << hidden.Name;
  }
  auto sentCopy =
      std::dynamic_pointer_cast<MailItem>(folderOf(*copy, olFolderSentMail)->Items()->Item(1));
  EXPECT_TRUE(sentCopy->Sent());
  EXPECT_EQ(sentCopy->PropertyAccessor()->GetProperty(PublicStringsSchemaName("KAVEXGUID")),
            Variant("{SENT}"));
}

TEST_F(MailboxStoreTest, EntryIdsGoOnFromTheStoreAndAreNeverReused) {
  // The original and the reread copy each make one new id, starting from the same stored state.
  auto copy = readBack(WriteMailboxDocument(*app_));
  const std::string kept = folderOf(*copy, olFolderDrafts)->Items()->Item(1)->EntryID();
  auto before = NewMail(*app_);
  before->Save();
  auto after = NewMail(*copy);
  after->Save();
  // The same mailbox: the next id is the one the original would have made.
  EXPECT_EQ(after->EntryID(), before->EntryID());
  EXPECT_NE(after->EntryID(), kept);
  // Ids from one mailbox share their first 80 characters and differ after them.
  EXPECT_EQ(after->EntryID().substr(0, 80), kept.substr(0, 80));
}

TEST_F(MailboxStoreTest, StoreChangedComesBeforeTheFoldersEvent) {
  int changes = 0;
  std::vector<int> seenByEvents;
  // Each folder event records how many store changes came before it.
  app_->SetStoreChanged([&] { ++changes; });
  for (int type : {olFolderInbox, olFolderDrafts, olFolderSentMail}) {
    auto items = folderOf(*app_, type)->Items();
    items->ItemAdd().Connect(
        [&](std::shared_ptr<OutlookItem>) { seenByEvents.push_back(changes); });
    items->ItemChange().Connect(
        [&](std::shared_ptr<OutlookItem>) { seenByEvents.push_back(changes); });
  }
  auto mail = NewMail(*app_);
  mail->SetTo("a@b.example");
  mail->SetBody("draft");
  EXPECT_EQ(changes, 0);  // an edit alone stores nothing
  mail->Save();           // stored in Drafts
  mail->Save();           // saved again
  mail->Send();           // leaves Drafts, its copy stored in Sent Items
  app_->DeliverMail({});
  EXPECT_EQ(changes, 4);
  // The expected values trace as follows. The first Save adds to Drafts after change 1, and the
  // second Save changes it after 2. Send adds to Sent Items after 3, and leaving Drafts triggers
  // neither event. The delivery adds to Inbox after 4.
  EXPECT_EQ(seenByEvents, (std::vector<int>{1, 2, 3, 4}));
}

struct DamagedCase {
  const char* Name;
  std::string Text;
};

TEST_F(MailboxStoreTest, DamagedDocumentsAreRefused) {
  const std::string good = WriteMailboxDocument(*app_);
  // Only the first match is replaced. A missing anchor fails the test and returns the text
  // unchanged.
  auto edited = [&](const std::string& from, const std::string& to) {
    std::string text = good;
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
  };
  const std::string firstId = folderOf(*app_, olFolderInbox)->Items()->Item(1)->EntryID();
  const std::string draftId = folderOf(*app_, olFolderDrafts)->Items()->Item(1)->EntryID();
  const DamagedCase cases[] = {
      {"not JSON", "{\"format\": \"kavex-outlook mailbox\", "},
      {"empty", ""},
      {"another document", "{\"version\": 1}"},
      {"cut short", good.substr(0, good.size() / 2)},
      {"wrong kind of field", edited("\"subject\": \"Lease terms\"", "\"subject\": 12")},
      {"unknown folder", edited("\"type\": 6", "\"type\": 99")},
      {"unknown item class", edited("\"class\": 48", "\"class\": 5")},
      {"entry id twice", edited(draftId, firstId)},
      {"unknown value kind", edited("\"kind\": \"boolean\"", "\"kind\": \"date\"")},
      {"store id of the wrong form", edited("\"id\": \"", "\"id\": \"X")},
  };
  for (const DamagedCase& c : cases) {
    EXPECT_THROW(readBack(c.Text), EMailboxDocumentError) << c.Name;
  }
  // The unedited document still reads, so every refusal above comes from its edit.
  EXPECT_NO_THROW(readBack(good));
}

// The test folder is removed before each test and after it, so no earlier run's store is found.
class MailboxFileTest : public MailboxStoreTest {
 protected:
  void SetUp() override {
    MailboxStoreTest::SetUp();
    std::filesystem::remove_all(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::filesystem::path folder_ = std::filesystem::temp_directory_path() / "mailbox_file_test";
  // file_ is declared after folder_ and built from it.
  MailboxFile file_{folder_ / "kavex-outlook" / "mailbox.json"};
};

TEST_F(MailboxFileTest, SavedPrivatelyAndOpenedAgain) {
  // With no file on disk, Open gives a null Application instead of an error.
  EXPECT_EQ(file_.Open().Application, nullptr);  // nothing kept yet
  file_.Save(*app_);
  // Save creates both the file and its directory, and both must pass WhyNotPrivate with no
  // complaint.
  EXPECT_EQ(test_support::WhyNotPrivate(file_.Path()), "");
  EXPECT_EQ(test_support::WhyNotPrivate(file_.Path().parent_path()), "");

  const MailboxOpened opened = file_.Open();
  ASSERT_NE(opened.Application, nullptr);
  EXPECT_EQ(opened.Problem, "");
  EXPECT_EQ(describeAll(*opened.Application).at(olFolderSentMail),
            describeAll(*app_).at(olFolderSentMail));
  // Only the store is left in the folder: no temporary file stays behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(file_.Path().parent_path()),
                          std::filesystem::directory_iterator()),
            1);
}

TEST_F(MailboxFileTest, ADamagedStoreIsSetAsideWithItsBytes) {
  std::filesystem::create_directories(file_.Path().parent_path());
  // This is a store cut off in the middle of its JSON.
  std::ofstream(file_.Path()) << "{\"format\": \"kavex-outlook mailbox\", \"vers";
  const MailboxOpened first = file_.Open();
  EXPECT_EQ(first.Application, nullptr);
  EXPECT_NE(first.Problem, "");
  // The damaged file is moved away from its path. Its unchanged bytes are kept at SetAside.
  EXPECT_FALSE(std::filesystem::exists(file_.Path()));
  std::ifstream in(first.SetAside);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}),
            "{\"format\": \"kavex-outlook mailbox\", \"vers");

  // A second damaged store in the same second gets a name of its own.
  std::ofstream(file_.Path()) << "[]";
  const MailboxOpened second = file_.Open();
  EXPECT_NE(second.SetAside, first.SetAside);
  // Both set-aside files remain, so the second did not overwrite the first.
  EXPECT_TRUE(std::filesystem::exists(first.SetAside));
  EXPECT_TRUE(std::filesystem::exists(second.SetAside));
}

}  // namespace
}  // namespace kavex::platform::outlook::testing
