// The in-memory Outlook, registry, recording logger and failing accessors of the item tests.
#include "itemdata/OfficeTestSupport.h"

#include "platform/windows/registry/Registry.h"
#include "platform/windows/system/Guid.h"
#include "src/itemdata/untSysOfficePropertyAccess.h"

namespace kavex::testing {

namespace {

// Wraps a real property accessor. Each of the four calls first consults the shared fault flag,
// then forwards unchanged. Because the flag is read on every call, a test can wrap an item while
// healthy, set Failing later, and the next accessor call raises.
class TFaultyAccessor final : public outlook::PropertyAccessor {
 public:
  // Both pointers are shared with the caller; the fault object must stay shared so that flipping
  // Failing after wrapping reaches this accessor.
  TFaultyAccessor(std::shared_ptr<outlook::PropertyAccessor> aInner,
                  std::shared_ptr<TAccessorFault> aFault)
      : FInner(std::move(aInner)), FFault(std::move(aFault)) {}

  outlook::Variant GetProperty(const std::string& SchemaName) override {
    Check();
    return FInner->GetProperty(SchemaName);
  }
  std::vector<outlook::Variant> GetProperties(const std::vector<std::string>& Names) override {
    Check();
    return FInner->GetProperties(Names);
  }
  void SetProperty(const std::string& SchemaName, const outlook::Variant& Value) override {
    Check();
    FInner->SetProperty(SchemaName, Value);
  }
  void DeleteProperty(const std::string& SchemaName) override {
    Check();
    FInner->DeleteProperty(SchemaName);
  }

 private:
  // Throws before the inner accessor is touched, so a failing SetProperty or DeleteProperty leaves
  // the stored properties exactly as they were.
  void Check() const {
    if (FFault->Failing) {
      throw outlook::EOleException("The operation failed.", outlook::hresult::Fail);
    }
  }
  std::shared_ptr<outlook::PropertyAccessor> FInner;
  std::shared_ptr<TAccessorFault> FFault;
};

// Forwards every member an item shares to the real item, but hands out the failing accessor.
template <class TBase>
class TFaultyItem : public TBase {
 public:
  // The wrapper is a TBase in its own right but holds no item state; every member reads or writes
  // FInner, so the wrapped item and the original see the same data.
  TFaultyItem(std::shared_ptr<TBase> aInner, std::shared_ptr<TAccessorFault> aFault)
      : FInner(std::move(aInner)), FFault(std::move(aFault)) {}

  int Class() override { return FInner->Class(); }
  std::string MessageClass() override { return FInner->MessageClass(); }
  void SetMessageClass(const std::string& V) override { FInner->SetMessageClass(V); }
  std::string EntryID() override { return FInner->EntryID(); }
  std::string Subject() override { return FInner->Subject(); }
  void SetSubject(const std::string& V) override { FInner->SetSubject(V); }
  std::string Body() override { return FInner->Body(); }
  void SetBody(const std::string& V) override { FInner->SetBody(V); }
  // User properties are forwarded untouched, so visible properties keep working while only the
  // hidden, accessor-based ones fail.
  std::shared_ptr<outlook::UserProperties> UserProperties() override {
    return FInner->UserProperties();
  }
  // Each call wraps a freshly fetched inner accessor. All of them share FFault, so setting Failing
  // affects accessors handed out before and after the switch alike.
  std::shared_ptr<outlook::PropertyAccessor> PropertyAccessor() override {
    return std::make_shared<TFaultyAccessor>(FInner->PropertyAccessor(), FFault);
  }
  // Saving goes to the inner item, so what gets stored is the real item and not this wrapper.
  void Save() override { FInner->Save(); }
  bool Saved() override { return FInner->Saved(); }
  std::shared_ptr<outlook::Inspector> GetInspector() override { return FInner->GetInspector(); }

 protected:
  std::shared_ptr<TBase> FInner;
  std::shared_ptr<TAccessorFault> FFault;
};

// Only PropertyAccessor differs from the inner mail; every mail-only member here just forwards.
class TFaultyMail final : public TFaultyItem<outlook::MailItem> {
 public:
  using TFaultyItem::TFaultyItem;
  std::string HTMLBody() override { return FInner->HTMLBody(); }
  void SetHTMLBody(const std::string& V) override { FInner->SetHTMLBody(V); }
  int BodyFormat() override { return FInner->BodyFormat(); }
  void SetBodyFormat(int V) override { FInner->SetBodyFormat(V); }
  TDateTime SentOn() override { return FInner->SentOn(); }
  TDateTime ReceivedTime() override { return FInner->ReceivedTime(); }
  std::string SenderName() override { return FInner->SenderName(); }
  std::string SenderEmailAddress() override { return FInner->SenderEmailAddress(); }
  std::string ReceivedByName() override { return FInner->ReceivedByName(); }
  bool Sent() override { return FInner->Sent(); }
  bool Submitted() override { return FInner->Submitted(); }
  bool UnRead() override { return FInner->UnRead(); }
  void SetUnRead(bool V) override { FInner->SetUnRead(V); }
  std::shared_ptr<outlook::Recipients> Recipients() override { return FInner->Recipients(); }
  std::string To() override { return FInner->To(); }
  void SetTo(const std::string& V) override { FInner->SetTo(V); }
  std::string CC() override { return FInner->CC(); }
  void SetCC(const std::string& V) override { FInner->SetCC(V); }
  std::string BCC() override { return FInner->BCC(); }
  void SetBCC(const std::string& V) override { FInner->SetBCC(V); }
  void Send() override { FInner->Send(); }
  void SaveAs(const std::string& Path, int Type) override { FInner->SaveAs(Path, Type); }
};

// Adds the appointment-only members as plain forwards.
class TFaultyAppointment final : public TFaultyItem<outlook::AppointmentItem> {
 public:
  using TFaultyItem::TFaultyItem;
  TDateTime Start() override { return FInner->Start(); }
  void SetStart(TDateTime V) override { FInner->SetStart(V); }
  TDateTime End() override { return FInner->End(); }
  void SetEnd(TDateTime V) override { FInner->SetEnd(V); }
  std::string Location() override { return FInner->Location(); }
  void SetLocation(const std::string& V) override { FInner->SetLocation(V); }
};

// Adds the task-only members as plain forwards.
class TFaultyTask final : public TFaultyItem<outlook::TaskItem> {
 public:
  using TFaultyItem::TFaultyItem;
  TDateTime StartDate() override { return FInner->StartDate(); }
  void SetStartDate(TDateTime V) override { FInner->SetStartDate(V); }
  TDateTime DueDate() override { return FInner->DueDate(); }
  void SetDueDate(TDateTime V) override { FInner->SetDueDate(V); }
  bool Complete() override { return FInner->Complete(); }
  void SetComplete(bool V) override { FInner->SetComplete(V); }
};

}  // namespace

// Ends every recorded line with CRLF, including the last. For example, {"Log|a", "En|b"} gives
// "Log|a\r\nEn|b\r\n". With no lines it returns an empty string.
std::string TRecordingLog::Contents() {
  std::string text;
  for (const std::string& line : Lines) text += line + "\r\n";
  return text;
}

// Keeps only lines with the "Log|" prefix and strips those four characters. So "Log|saved" becomes
// "saved", while En and Ex lines are dropped.
std::vector<std::string> TRecordingLog::Messages() const {
  std::vector<std::string> messages;
  for (const std::string& line : Lines) {
    if (line.starts_with("Log|")) messages.push_back(line.substr(4));
  }
  return messages;
}

// Returns a new wrapper, not aMail itself. Tests must work through the returned pointer to hit the
// failing path; the original item's accessor keeps working.
std::shared_ptr<outlook::MailItem> WithFaultyAccessor(std::shared_ptr<outlook::MailItem> aMail,
                                                      std::shared_ptr<TAccessorFault> aFault) {
  return std::make_shared<TFaultyMail>(std::move(aMail), std::move(aFault));
}
std::shared_ptr<outlook::AppointmentItem> WithFaultyAccessor(
    std::shared_ptr<outlook::AppointmentItem> aItem, std::shared_ptr<TAccessorFault> aFault) {
  return std::make_shared<TFaultyAppointment>(std::move(aItem), std::move(aFault));
}
std::shared_ptr<outlook::TaskItem> WithFaultyAccessor(std::shared_ptr<outlook::TaskItem> aItem,
                                                      std::shared_ptr<TAccessorFault> aFault) {
  return std::make_shared<TFaultyTask>(std::move(aItem), std::move(aFault));
}

// Registry store and logger are process-wide hooks pointing at this fixture's members. They are
// installed before the application is created, and the clock lambda reads FClock on each call, so
// a test may change FClock after SetUp.
void OfficeTest::SetUp() {
  platform::windows::SetDefaultRegistryStore(&FRegistry);
  TOfficePropertyAccess::SetLogger(&FLog);
  outlook::MailboxOptions options;
  options.OwnerName = "Ada Owner";
  options.OwnerAddress = "ada@kavex.test";
  options.Now = [this] { return FClock; };
  options.Guids = std::make_shared<platform::windows::FakeGuidGenerator>(0x5000);
  FApp = outlook::MemoryApplication::Create(options);
  const auto nameSpace = FApp->GetNamespace("MAPI");
  // Only these five default folders are watched. Both add and change events bump FSaves, so saving
  // a new item and re-saving a stored one each count.
  for (int folder : {outlook::olFolderDrafts, outlook::olFolderInbox, outlook::olFolderSentMail,
                     outlook::olFolderCalendar, outlook::olFolderTasks}) {
    const auto items = nameSpace->GetDefaultFolder(folder)->Items();
    items->ItemAdd().Connect([this](const std::shared_ptr<outlook::OutlookItem>&) { ++FSaves; });
    items->ItemChange().Connect([this](const std::shared_ptr<outlook::OutlookItem>&) { ++FSaves; });
  }
}

// Detaches both global hooks so no later code reaches FLog or FRegistry after this fixture is
// destroyed.
void OfficeTest::TearDown() {
  TOfficePropertyAccess::SetLogger(nullptr);
  platform::windows::SetDefaultRegistryStore(nullptr);
}

// TRegistry reaches FRegistry through the default store installed in SetUp, so this helper works
// only after SetUp. A failed OpenKey makes ASSERT_TRUE return from this helper alone; the calling
// test continues.
void OfficeTest::SetVisibleOfficeProps(bool aValue) {
  platform::windows::TRegistry registry;
  ASSERT_TRUE(registry.OpenKey("\\Software\\Kavex\\KavexHubMaint", true));
  registry.WriteInteger("VisibleOfficeProps", aValue ? 1 : 0);
}

std::shared_ptr<outlook::MailItem> OfficeTest::NewMail() {
  return std::dynamic_pointer_cast<outlook::MailItem>(FApp->CreateItem(outlook::olMailItem));
}

// Snapshots FSaves and restores it after delivery, so any add or change events fired by
// DeliverMail are not counted. For example, 2 before delivery and 3 after is reset to 2.
std::shared_ptr<outlook::MailItem> OfficeTest::ReceivedMail(bool aUnRead) {
  const int saves = FSaves;
  outlook::IncomingMail incoming;
  incoming.SenderName = "Ben Client";
  incoming.SenderEmailAddress = "ben@client.test";
  incoming.Recipients = {{"Ada Owner", "ada@kavex.test", outlook::olTo}};
  incoming.Subject = "Lease renewal";
  incoming.Body = "Please see the draft.";
  incoming.UnRead = aUnRead;
  auto mail = FApp->DeliverMail(incoming);
  FSaves = saves;
  return mail;
}

std::shared_ptr<outlook::AppointmentItem> OfficeTest::NewAppointment() {
  return std::dynamic_pointer_cast<outlook::AppointmentItem>(
      FApp->CreateItem(outlook::olAppointmentItem));
}

std::shared_ptr<outlook::TaskItem> OfficeTest::NewTask() {
  return std::dynamic_pointer_cast<outlook::TaskItem>(FApp->CreateItem(outlook::olTaskItem));
}

// Adds a text-typed user property through the item's UserProperties collection and assigns the
// value in one chain.
void OfficeTest::SetVisible(outlook::OutlookItem& aItem, const std::string& aName,
                            const std::string& aValue) {
  aItem.UserProperties()->Add(aName, outlook::olText, false, 1)->SetValue(outlook::Variant(aValue));
}

// Writes under the public string schema name built from aName. On a wrapped item with Failing set,
// this throws.
void OfficeTest::SetHidden(outlook::OutlookItem& aItem, const std::string& aName,
                           const std::string& aValue) {
  aItem.PropertyAccessor()->SetProperty(PublicStringSchemaName(aName), outlook::Variant(aValue));
}

// Reads through GetProperties with a one-element list and treats an error value in the first slot
// as absence. A stored text that is literally "<absent>" cannot be told apart from a missing
// property.
std::string OfficeTest::HiddenOf(outlook::OutlookItem& aItem, const std::string& aName) {
  const auto values = aItem.PropertyAccessor()->GetProperties({PublicStringSchemaName(aName)});
  return values.front().IsError() ? "<absent>" : values.front().ToText();
}

// A null result from Find means no such user property. As with HiddenOf, the "<absent>" marker
// shares its space with real values.
std::string OfficeTest::VisibleOf(outlook::OutlookItem& aItem, const std::string& aName) {
  const auto property = aItem.UserProperties()->Find(aName);
  return property ? property->Value().ToText() : "<absent>";
}

}  // namespace kavex::testing
