// The in-memory mail, appointment and task items.
#include <algorithm>

#include "platform/outlook/FileTime.h"
#include "platform/outlook/HtmlText.h"
#include "platform/outlook/MemoryModel.h"
#include "platform/outlook/MsgWriter.h"
#include "platform/outlook/OleError.h"
#include "platform/outlook/OutlookItem.h"

namespace kavex::platform::outlook::memory {

namespace {

// Builds the message-file form of an item's current data for SaveAs: text fields and recipients
// are copied, each date goes through LocalDateTimeToFileTime, and three state flags become
// MessageFlags bits. HTMLBody is copied only for an HTML item, so a plain or rich text item writes
// Body alone.
MsgMessage toMsgMessage(const ItemData& data) {
  MsgMessage message;
  message.MessageClass = data.MessageClass;
  message.Subject = data.Subject;
  message.Body = data.Body;
  if (data.BodyFormat == olFormatHTML) message.HTMLBody = data.HTMLBody;
  message.SenderName = data.SenderName;
  message.SenderEmailAddress = data.SenderEmailAddress;
  for (const RecipientData& recipient : data.Recipients) {
    message.Recipients.push_back({recipient.Name, recipient.Address, recipient.Type});
  }
  message.ClientSubmitTime = LocalDateTimeToFileTime(data.SentOn);
  message.DeliveryTime = LocalDateTimeToFileTime(data.ReceivedTime);
  message.CreationTime = LocalDateTimeToFileTime(data.CreationTime);
  message.LastModificationTime = LocalDateTimeToFileTime(data.LastModificationTime);
  // Each bit is the inverse of the item's state: a fresh draft (UnRead, Submitted and Sent all
  // false) gets the read and unsent bits but not the submit bit.
  if (!data.UnRead) message.MessageFlags |= MSGFLAG_READ_BIT;
  if (data.Submitted) message.MessageFlags |= MSGFLAG_SUBMIT_BIT;
  if (!data.Sent) message.MessageFlags |= MSGFLAG_UNSENT_BIT;
  // The map key splits into property set and name. The value goes over unconverted.
  for (const auto& [name, value] : data.NamedProperties) {
    message.NamedProperties.push_back({name.PropertySet, name.Name, value});
  }
  return message;
}

// Joins only the names, not the addresses, of recipients of one type with "; ", in stored order.
// For example, To "Ann" and "Bob" plus CC "Cy" gives "Ann; Bob" for olTo, and an empty string for
// a type with no recipients.
std::string joinNames(const ItemData& data, int type) {
  std::string names;
  for (const RecipientData& recipient : data.Recipients) {
    if (recipient.Type != type) continue;
    if (!names.empty()) names += "; ";
    names += recipient.Name;
  }
  return names;
}

// What every item answers, over its shared state.
template <class Interface>
class MemoryItemBase : public Interface {
 public:
  // Each item object only points at the shared ItemCore, so every object and accessor reached from
  // one item reads and writes the same data.
  explicit MemoryItemBase(std::shared_ptr<ItemCore> core) : core_(std::move(core)) {}

  int Class() override { return core_->ObjectClass; }
  std::string MessageClass() override { return core_->Data.MessageClass; }
  void SetMessageClass(const std::string& MessageClass) override {
    if (MessageClass.empty()) {
      throw EOleException("The message class cannot be empty.", hresult::InvalidArg);
    }
    // Going through Edit sets Changed, so Saved answers false until the next Save; every setter
    // below does the same.
    core_->Edit().MessageClass = MessageClass;
  }
  std::string EntryID() override { return core_->EntryID; }
  std::string Subject() override { return core_->Data.Subject; }
  void SetSubject(const std::string& Subject) override { core_->Edit().Subject = Subject; }
  std::string Body() override { return core_->Data.Body; }
  // Unless the item is plain, HTMLBody is rebuilt from the new text, so any earlier markup is
  // replaced by TextToHtml of that text.
  void SetBody(const std::string& Body) override {
    ItemData& data = core_->Edit();
    data.Body = Body;
    if (data.BodyFormat != olFormatPlain) data.HTMLBody = TextToHtml(Body);
  }
  std::shared_ptr<outlook::UserProperties> UserProperties() override {
    return MakeUserProperties(core_);
  }
  std::shared_ptr<outlook::PropertyAccessor> PropertyAccessor() override {
    return MakeItemPropertyAccessor(core_);
  }
  // The mailbox either updates the stored copy or, for a never-stored item, stores it in its Home
  // folder. It raises Disconnected once the mailbox is gone.
  void Save() override { core_->LockMailbox()->Save(core_); }
  // Only the Changed flag is read. A new item starts with Changed true, so it counts as unsaved
  // until its first Save.
  bool Saved() override { return !core_->Changed; }
  std::shared_ptr<outlook::Inspector> GetInspector() override {
    // The inspector is made on first request and kept on the core, so later calls reuse it.
    if (!core_->Inspector) core_->Inspector = MakeInspector(core_, core_->LockMailbox());
    return AsInspector(core_->Inspector);
  }

 protected:
  std::shared_ptr<ItemCore> core_;
};

class MemoryMailItem final : public MemoryItemBase<MailItem> {
 public:
  using MemoryItemBase::MemoryItemBase;

  std::string HTMLBody() override {
    const ItemData& data = core_->Data;
    // A plain item keeps no HTMLBody (SetBodyFormat clears it), so the markup is built from the
    // text on each read.
    return data.BodyFormat == olFormatPlain ? TextToHtml(data.Body) : data.HTMLBody;
  }
  void SetHTMLBody(const std::string& HTMLBody) override {
    ItemData& data = core_->Edit();
    data.HTMLBody = HTMLBody;
    // Setting markup forces the HTML format and derives Body as its text, keeping the two bodies
    // in step.
    data.BodyFormat = olFormatHTML;
    data.Body = HtmlToText(HTMLBody);
  }
  int BodyFormat() override { return core_->Data.BodyFormat; }
  void SetBodyFormat(int BodyFormat) override {
    if (BodyFormat != olFormatPlain && BodyFormat != olFormatHTML &&
        BodyFormat != olFormatRichText) {
      throw EOleException("The body format " + std::to_string(BodyFormat) + " is not valid.",
                          hresult::InvalidArg);
    }
    // Returning before Edit keeps an unchanged format from marking the item as changed.
    if (BodyFormat == core_->Data.BodyFormat) return;
    ItemData& data = core_->Edit();
    // Body already is the text of the formatted body; plain text keeps just that text.
    data.HTMLBody = BodyFormat == olFormatPlain ? std::string() : TextToHtml(data.Body);
    data.BodyFormat = BodyFormat;
  }
  TDateTime SentOn() override { return core_->Data.SentOn; }
  TDateTime ReceivedTime() override { return core_->Data.ReceivedTime; }
  std::string SenderName() override { return core_->Data.SenderName; }
  std::string SenderEmailAddress() override { return core_->Data.SenderEmailAddress; }
  std::string ReceivedByName() override { return core_->Data.ReceivedByName; }
  bool Sent() override { return core_->Data.Sent; }
  bool Submitted() override { return core_->Data.Submitted; }
  bool UnRead() override { return core_->Data.UnRead; }
  void SetUnRead(bool UnRead) override { core_->Edit().UnRead = UnRead; }
  std::shared_ptr<outlook::Recipients> Recipients() override { return MakeRecipients(core_); }
  std::string To() override { return joinNames(core_->Data, olTo); }
  // Replaces only the recipients of that type; the other types stay as they are.
  void SetTo(const std::string& To) override { replaceRecipients(To, olTo); }
  std::string CC() override { return joinNames(core_->Data, olCC); }
  void SetCC(const std::string& CC) override { replaceRecipients(CC, olCC); }
  std::string BCC() override { return joinNames(core_->Data, olBCC); }
  void SetBCC(const std::string& BCC) override { replaceRecipients(BCC, olBCC); }
  void Send() override { core_->LockMailbox()->Send(core_); }
  // Only the two message-file types are accepted; any other type raises InvalidArg before anything
  // is written. Current Data is written, unsaved edits included.
  void SaveAs(const std::string& Path, int Type) override {
    if (Type != olMSG && Type != olMSGUnicode) {
      throw EOleException("The stand-in saves Outlook message files only (type 3 or 9), not type " +
                              std::to_string(Type) + ".",
                          hresult::InvalidArg);
    }
    WriteMsgFile(Path, toMsgMessage(core_->Data),
                 Type == olMSGUnicode ? MsgStrings::Unicode : MsgStrings::Ansi);
  }

 private:
  void replaceRecipients(const std::string& text, int type) {
    std::vector<RecipientData> parsed = ParseRecipientList(text, type);
    ItemData& data = core_->Edit();
    std::erase_if(data.Recipients, [type](const RecipientData& r) { return r.Type == type; });
    for (RecipientData& recipient : parsed) {
      recipient.Id = data.NextRecipientId++;
      data.Recipients.push_back(std::move(recipient));
    }
  }
};

class MemoryAppointmentItem final : public MemoryItemBase<AppointmentItem> {
 public:
  using MemoryItemBase::MemoryItemBase;
  TDateTime Start() override { return core_->Data.Start; }
  void SetStart(TDateTime Start) override { core_->Edit().Start = Start; }
  TDateTime End() override { return core_->Data.End; }
  void SetEnd(TDateTime End) override { core_->Edit().End = End; }
  std::string Location() override { return core_->Data.Location; }
  void SetLocation(const std::string& Location) override { core_->Edit().Location = Location; }
};

class MemoryTaskItem final : public MemoryItemBase<TaskItem> {
 public:
  using MemoryItemBase::MemoryItemBase;
  TDateTime StartDate() override { return core_->Data.StartDate; }
  void SetStartDate(TDateTime StartDate) override { core_->Edit().StartDate = StartDate; }
  TDateTime DueDate() override { return core_->Data.DueDate; }
  void SetDueDate(TDateTime DueDate) override { core_->Edit().DueDate = DueDate; }
  bool Complete() override { return core_->Data.Complete; }
  void SetComplete(bool Complete) override { core_->Edit().Complete = Complete; }
};

}  // namespace

// While a handed-out object is alive it is returned again, so callers see the same object for one
// item. Otherwise a new one is made by ObjectClass, and any class other than appointment or task
// becomes a mail item. Only a weak pointer is kept: the object owns the core, not the reverse.
std::shared_ptr<OutlookItem> ItemObject(const std::shared_ptr<ItemCore>& core) {
  if (auto live = core->Object.lock()) return live;
  std::shared_ptr<OutlookItem> object;
  switch (core->ObjectClass) {
    case olAppointment:
      object = std::make_shared<MemoryAppointmentItem>(core);
      break;
    case olTask:
      object = std::make_shared<MemoryTaskItem>(core);
      break;
    default:
      object = std::make_shared<MemoryMailItem>(core);
      break;
  }
  core->Object = object;
  return object;
}

}  // namespace kavex::platform::outlook::memory
