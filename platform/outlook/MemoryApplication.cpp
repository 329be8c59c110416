// The in-memory Outlook application, its namespace and its list of COM add-ins.
#include "platform/outlook/MemoryApplication.h"

#include <algorithm>
#include <cctype>

#include "platform/outlook/HtmlText.h"
#include "platform/outlook/MemoryModel.h"
#include "platform/outlook/OleError.h"
#include "platform/outlook/OutlookItem.h"

namespace kavex::platform::outlook {

namespace {

// The namespace holds the mailbox weakly, so a namespace kept longer than its application does not
// keep the mailbox alive. Once the mailbox is gone, every call raises Disconnected.
class MemoryNameSpace final : public NameSpace {
 public:
  explicit MemoryNameSpace(std::weak_ptr<memory::Mailbox> mailbox) : mailbox_(std::move(mailbox)) {}
  std::shared_ptr<MAPIFolder> GetDefaultFolder(int FolderType) override {
    auto mailbox = mailbox_.lock();
    if (!mailbox) ThrowDisconnected();
    return mailbox->FolderObject(FolderType);
  }

 private:
  std::weak_ptr<memory::Mailbox> mailbox_;
};

// SetConnect changes the flag on this shared object, so every holder of the add-in sees the
// change.
class MemoryCOMAddIn final : public COMAddIn {
 public:
  MemoryCOMAddIn(std::string progId, std::string description, bool connect)
      : progId_(std::move(progId)), description_(std::move(description)), connect_(connect) {}
  std::string Description() override { return description_; }
  bool Connect() override { return connect_; }
  void SetConnect(bool Connect) override { connect_ = Connect; }
  std::string ProgID() override { return progId_; }

 private:
  std::string progId_;
  std::string description_;
  bool connect_;
};

class MemoryCOMAddIns final : public COMAddIns {
 public:
  int Count() override { return static_cast<int>(addIns_.size()); }
  // Index counts from 1: Index 1 is addIns_[0], and both 0 and Count()+1 raise BadIndex.
  std::shared_ptr<COMAddIn> Item(int Index) override {
    if (Index < 1 || Index > Count()) ThrowBadIndex();
    return addIns_[static_cast<std::size_t>(Index - 1)];
  }
  // The search compares ignoring ASCII letter case. The four-iterator std::equal also requires
  // equal lengths. The first match in registration order wins, and no match raises BadIndex.
  std::shared_ptr<COMAddIn> Item(const std::string& ProgID) override {
    for (const auto& addIn : addIns_) {
      const std::string id = addIn->ProgID();
      if (std::equal(id.begin(), id.end(), ProgID.begin(), ProgID.end(), [](char a, char b) {
            return std::tolower(static_cast<unsigned char>(a)) ==
                   std::tolower(static_cast<unsigned char>(b));
          })) {
        return addIn;
      }
    }
    ThrowBadIndex();
  }
  void Add(std::shared_ptr<COMAddIn> addIn) { addIns_.push_back(std::move(addIn)); }

 private:
  std::vector<std::shared_ptr<COMAddIn>> addIns_;
};

}  // namespace

// Create makes the default folders, but the constructor alone does not. readDocument relies on
// this when it creates the folders from their stored keys.
std::shared_ptr<MemoryApplication> MemoryApplication::Create(MailboxOptions options) {
  auto mailbox = std::make_shared<memory::Mailbox>(std::move(options));
  mailbox->CreateFolders();
  return std::make_shared<MemoryApplication>(std::move(mailbox));
}

// mailbox_ is declared first, so it is already set when nameSpace_ takes its weak reference from
// it.
MemoryApplication::MemoryApplication(std::shared_ptr<memory::Mailbox> mailbox)
    : mailbox_(std::move(mailbox)),
      nameSpace_(std::make_shared<MemoryNameSpace>(mailbox_)),
      comAddIns_(std::make_shared<MemoryCOMAddIns>()) {}

std::shared_ptr<NameSpace> MemoryApplication::GetNamespace(const std::string& Type) {
  if (Type != "MAPI") {
    throw EOleException("The namespace \"" + Type + "\" is not supported; use \"MAPI\".",
                        hresult::InvalidArg);
  }
  return nameSpace_;
}

// Shown is kept in activation order, so its last entry is the active inspector. When no window is
// shown, the answer is nullptr.
std::shared_ptr<Inspector> MemoryApplication::ActiveInspector() {
  if (mailbox_->Shown.empty()) return nullptr;
  return memory::AsInspector(mailbox_->Shown.back().Window);
}

std::shared_ptr<COMAddIns> MemoryApplication::COMAddIns() { return comAddIns_; }

// Item types (olMailItem) are mapped to object classes (olMail) and to each kind's default folder.
// NewItem only makes the item; unlike DeliverMail, nothing is stored here.
std::shared_ptr<OutlookItem> MemoryApplication::CreateItem(int ItemType) {
  switch (ItemType) {
    case olMailItem:
      return memory::ItemObject(mailbox_->NewItem(olMail, mailbox_->Folder(olFolderDrafts)));
    case olAppointmentItem:
      return memory::ItemObject(
          mailbox_->NewItem(olAppointment, mailbox_->Folder(olFolderCalendar)));
    case olTaskItem:
      return memory::ItemObject(mailbox_->NewItem(olTask, mailbox_->Folder(olFolderTasks)));
    default:
      throw EOleException("The item type " + std::to_string(ItemType) + " is not supported.",
                          hresult::InvalidArg);
  }
}

std::string MemoryApplication::Version() { return mailbox_->Options().Version; }
ItemSendEvent& MemoryApplication::ItemSend() { return mailbox_->ItemSend; }
InspectorEvent& MemoryApplication::NewInspector() { return mailbox_->NewInspector; }
InspectorEvent& MemoryApplication::InspectorActivate() { return mailbox_->InspectorActivate; }
InspectorEvent& MemoryApplication::InspectorClose() { return mailbox_->InspectorClose; }

void MemoryApplication::AddCOMAddIn(const std::string& ProgID, const std::string& Description,
                                    bool Connect) {
  // A duplicate ProgID is not refused, but Item(ProgID) only ever finds the first add-in with that
  // id.
  if (ProgID.empty()) {
    throw EOleException("A COM add-in needs a programmatic id.", hresult::InvalidArg);
  }
  // This cast holds because the constructor is the only place comAddIns_ is created, always as a
  // MemoryCOMAddIns.
  static_cast<MemoryCOMAddIns&>(*comAddIns_)
      .Add(std::make_shared<MemoryCOMAddIn>(ProgID, Description, Connect));
}

std::shared_ptr<MailItem> MemoryApplication::DeliverMail(const IncomingMail& mail) {
  // Every field is filled before Store, so whatever Store triggers sees the complete mail.
  auto inbox = mailbox_->Folder(olFolderInbox);
  auto core = mailbox_->NewItem(olMail, inbox);
  const TDateTime now = mailbox_->Now();
  memory::ItemData& data = core->Data;
  data.SenderName = mail.SenderName;
  data.SenderEmailAddress = mail.SenderEmailAddress;
  data.ReceivedByName = mailbox_->Options().OwnerName;
  for (const IncomingRecipient& recipient : mail.Recipients) {
    // Each recipient takes the next id from the counter. For example, with the counter at n, two
    // recipients get n and n+1, and the counter is left at n+2.
    data.Recipients.push_back(
        {data.NextRecipientId++, recipient.Name, recipient.Address, recipient.Type});
  }
  data.Subject = mail.Subject;
  // A non-empty HTML body makes an HTML mail. When no text Body is given, it is derived with
  // HtmlToText. Otherwise the mail is plain text and HTMLBody is not set.
  if (!mail.HTMLBody.empty()) {
    data.BodyFormat = olFormatHTML;
    data.HTMLBody = mail.HTMLBody;
    data.Body = mail.Body.empty() ? HtmlToText(mail.HTMLBody) : mail.Body;
  } else {
    data.BodyFormat = olFormatPlain;
    data.Body = mail.Body;
  }
  // Both dates fall back to the same now, read once, so an unset sent time and received time
  // agree.
  data.SentOn = mail.SentOn == kNoDate ? now : mail.SentOn;
  data.ReceivedTime = mail.ReceivedTime == kNoDate ? now : mail.ReceivedTime;
  data.Sent = true;
  data.UnRead = mail.UnRead;
  // The MailItem answered is the object for this core. It is taken before Store files the core in
  // the Inbox.
  auto item = std::dynamic_pointer_cast<MailItem>(memory::ItemObject(core));
  mailbox_->Store(core, inbox);
  return item;
}

// The entries are wrapped as the public Inspector interface, keeping Shown's order with the active
// window last.
std::vector<std::shared_ptr<Inspector>> MemoryApplication::ShownInspectors() {
  std::vector<std::shared_ptr<Inspector>> shown;
  for (const auto& entry : mailbox_->Shown) shown.push_back(memory::AsInspector(entry.Window));
  return shown;
}

const MailboxOptions& MemoryApplication::Options() const { return mailbox_->Options(); }

bool MemoryApplication::Offline() const { return mailbox_->Offline(); }
void MemoryApplication::SetOffline(bool Offline) { mailbox_->SetOffline(Offline); }
int MemoryApplication::SendOutbox() { return mailbox_->SendOutbox(); }

// A new handler replaces any earlier one, and an empty function stops all notification.
void MemoryApplication::SetStoreChanged(std::function<void()> handler) {
  mailbox_->StoreChanged = std::move(handler);
}

}  // namespace kavex::platform::outlook
