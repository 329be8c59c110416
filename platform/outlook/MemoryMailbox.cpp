// The in-memory mailbox: default folders, storing and saving items, and sending mail.
#include <algorithm>

#include "platform/outlook/MemoryModel.h"
#include "platform/outlook/OleError.h"

namespace kavex::platform::outlook::memory {

namespace {

// Holds its folder weakly. Each call locks it and raises Disconnected once the folder is gone.
class MemoryItems final : public Items {
 public:
  explicit MemoryItems(std::weak_ptr<MemoryFolder> folder) : folder_(std::move(folder)) {}

  int Count() override { return static_cast<int>(folder()->Contents.size()); }

  std::shared_ptr<OutlookItem> Item(int Index) override {
    auto f = folder();
    // Indexes are 1-based: Index 1 is Contents[0], and 0 or anything above Count raises.
    if (Index < 1 || Index > static_cast<int>(f->Contents.size())) ThrowBadIndex();
    return ItemObject(f->Contents[static_cast<std::size_t>(Index - 1)]);
  }

  // The new item gets the folder's ItemClass and the folder as Home but is not stored. It joins
  // Contents, gets an EntryID and raises ItemAdd only on its first Save.
  std::shared_ptr<OutlookItem> Add() override {
    auto f = folder();
    auto mailbox = f->Owner.lock();
    if (!mailbox) ThrowDisconnected();
    return ItemObject(mailbox->NewItem(f->ItemClass, f));
  }

  // The events live on the folder, so handlers added through any Items of that folder share them.
  ItemAddEvent& ItemAdd() override { return folder()->ItemAdd; }
  ItemAddEvent& ItemChange() override { return folder()->ItemChange; }

 private:
  std::shared_ptr<MemoryFolder> folder() const {
    auto f = folder_.lock();
    if (!f) ThrowDisconnected();
    return f;
  }
  std::weak_ptr<MemoryFolder> folder_;
};

class MemoryMAPIFolder final : public MAPIFolder {
 public:
  explicit MemoryMAPIFolder(std::weak_ptr<MemoryFolder> folder) : folder_(std::move(folder)) {}
  std::string Name() override { return folder()->Name; }
  // Hands back the folder's single ItemsObject rather than a new collection.
  std::shared_ptr<outlook::Items> Items() override { return folder()->ItemsObject; }

 private:
  std::shared_ptr<MemoryFolder> folder() const {
    auto f = folder_.lock();
    if (!f) ThrowDisconnected();
    return f;
  }
  std::weak_ptr<MemoryFolder> folder_;
};

std::string messageClassOf(int objectClass) {
  switch (objectClass) {
    case olAppointment:
      return "IPM.Appointment";
    case olTask:
      return "IPM.Task";
    default:
      return "IPM.Note";
  }
}

// Supplies a clock and a GUID source when the caller left them unset.
MailboxOptions withDefaults(MailboxOptions options) {
  if (!options.Now) options.Now = [] { return kavex::Now(); };
  if (!options.Guids) options.Guids = std::make_shared<windows::SystemGuidGenerator>();
  return options;
}

}  // namespace

ItemCore::ItemCore(int objectClass, std::weak_ptr<Mailbox> mailbox,
                   std::weak_ptr<MemoryFolder> home)
    : ObjectClass(objectClass), Home(std::move(home)), mailbox_(std::move(mailbox)) {}

std::shared_ptr<Mailbox> ItemCore::LockMailbox() const {
  auto mailbox = mailbox_.lock();
  if (!mailbox) ThrowDisconnected();
  return mailbox;
}

MemoryFolder::MemoryFolder(std::string name, int itemClass, std::string key,
                           std::weak_ptr<Mailbox> mailbox)
    : Name(std::move(name)), ItemClass(itemClass), Key(std::move(key)), Owner(std::move(mailbox)) {}

// entryIds_ is built from *options_.Guids. This relies on options_ being initialized first and on
// withDefaults having filled Guids.
Mailbox::Mailbox(MailboxOptions options)
    : options_(withDefaults(std::move(options))), entryIds_(*options_.Guids) {}

// Separate from the constructor because weak_from_this needs the mailbox to be owned by a
// shared_ptr already. A folder type found in keys keeps that key; the others get a new one.
void Mailbox::CreateFolders(const std::map<int, std::string>& keys) {
  const struct {
    int type;
    const char* name;
    int itemClass;
  } defaults[] = {
      {olFolderInbox, "Inbox", olMail},
      {olFolderDrafts, "Drafts", olMail},
      {olFolderOutbox, "Outbox", olMail},
      {olFolderSentMail, "Sent Items", olMail},
      {olFolderCalendar, "Calendar", olAppointment},
      {olFolderTasks, "Tasks", olTask},
  };
  for (const auto& folder : defaults) {
    const auto stored = keys.find(folder.type);
    auto created = std::make_shared<MemoryFolder>(
        folder.name, folder.itemClass,
        stored != keys.end() ? stored->second : entryIds_.NewFolderKey(), weak_from_this());
    // MemoryItems holds the folder weakly, so the folder owning its ItemsObject makes no ownership
    // cycle.
    created->ItemsObject = std::make_shared<MemoryItems>(created);
    folderObjects_[folder.type] = std::make_shared<MemoryMAPIFolder>(created);
    folders_[folder.type] = std::move(created);
  }
}

std::shared_ptr<MemoryFolder> Mailbox::Folder(int folderType) const {
  const auto found = folders_.find(folderType);
  if (found == folders_.end()) {
    throw EOleException("There is no default folder of type " + std::to_string(folderType) + ".",
                        hresult::InvalidArg);
  }
  return found->second;
}

std::vector<int> Mailbox::FolderTypes() const {
  std::vector<int> types;
  for (const auto& [type, folder] : folders_) types.push_back(type);
  return types;
}

std::shared_ptr<MAPIFolder> Mailbox::FolderObject(int folderType) {
  // Both maps are filled together in CreateFolders, so once Folder has accepted the type, at()
  // finds it.
  Folder(folderType);  // raises for an unknown type
  return folderObjects_.at(folderType);
}

// The core is not put in any folder, and Changed keeps its initial true.
std::shared_ptr<ItemCore> Mailbox::NewItem(int objectClass, std::weak_ptr<MemoryFolder> home) {
  auto core = std::make_shared<ItemCore>(objectClass, weak_from_this(), std::move(home));
  ItemData& data = core->Data;
  data.MessageClass = messageClassOf(objectClass);
  data.CreationTime = data.LastModificationTime = Now();
  // New mail is written in HTML, as Outlook's default is.
  if (objectClass == olMail) data.BodyFormat = olFormatHTML;
  return core;
}

// State is set first, then StoreChanged, then ItemAdd, so the store hook sees the stored item
// before any handler does.
void Mailbox::Store(const std::shared_ptr<ItemCore>& core,
                    const std::shared_ptr<MemoryFolder>& folder) {
  core->EntryID = entryIds_.NewEntryId(folder->Key);
  core->Folder = folder;
  core->StoredData = core->Data;
  core->Changed = false;
  folder->Contents.push_back(core);
  storeChanged();
  folder->ItemAdd.Raise(ItemObject(core));
}

void Mailbox::Restore(const std::shared_ptr<ItemCore>& core,
                      const std::shared_ptr<MemoryFolder>& folder) {
  core->Folder = folder;
  core->StoredData = core->Data;
  core->Changed = false;
  folder->Contents.push_back(core);
}

// A sent item (LeftStore) raises ObjectDeleted. A stored item has its snapshot refreshed and
// raises ItemChange. A never-stored one goes to its Home folder through Store, which raises
// ItemAdd instead.
void Mailbox::Save(const std::shared_ptr<ItemCore>& core) {
  if (core->LeftStore) {
    throw EOleException("The item has been moved or deleted.", hresult::ObjectDeleted);
  }
  core->Data.LastModificationTime = Now();
  if (auto folder = core->Folder.lock()) {
    core->StoredData = core->Data;
    core->Changed = false;
    storeChanged();
    folder->ItemChange.Raise(ItemObject(core));
    return;
  }
  auto home = core->Home.lock();
  if (!home) ThrowDisconnected();
  Store(core, home);
}

void Mailbox::Discard(const std::shared_ptr<ItemCore>& core) {
  // A never-stored item keeps its data but still counts as saved afterwards.
  if (core->StoredData) core->Data = *core->StoredData;
  core->Changed = false;
}

void Mailbox::Send(const std::shared_ptr<ItemCore>& core) {
  if (core->Data.Sent || core->Data.Submitted) {
    throw EOleException("The item has already been sent.", hresult::Fail);
  }
  if (core->Data.Recipients.empty()) {
    throw EOleException(
        "There must be at least one name or contact group in the To, Cc, or Bcc box.",
        hresult::Fail);
  }
  bool cancel = false;
  // A handler can set cancel, which leaves the item exactly as it was.
  ItemSend.Raise(ItemObject(core), cancel);
  if (cancel) return;

  // One timestamp serves as SentOn here and as LastModificationTime of any Outbox copy.
  const TDateTime now = Now();
  ItemData& sent = core->Edit();
  sent.Sent = true;
  sent.Submitted = true;
  sent.UnRead = false;
  sent.SentOn = now;
  sent.SenderName = options_.OwnerName;
  sent.SenderEmailAddress = options_.OwnerAddress;
  if (core->Inspector) CloseInspector(core->Inspector);
  // The mail leaves Drafts (or Outbox): what stays of it is the copy in Sent Items, or, while
  // offline, the one waiting in the Outbox.
  if (auto folder = core->Folder.lock()) {
    std::erase(folder->Contents, core);
  }
  core->Folder.reset();
  core->EntryID.clear();
  core->LeftStore = true;
  core->Changed = false;

  // Online, the sent copy lands in Sent Items; the original core stays out of every folder.
  if (!offline_) {
    deliverSent(core->Data);
    return;
  }
  // Offline, the Outbox copy keeps Submitted true and Sent false, which is what SendOutbox selects
  // on.
  auto waiting = NewItem(olMail, {});
  waiting->Data = core->Data;
  waiting->Data.Sent = false;
  waiting->Data.SentOn = kNoDate;
  waiting->Data.LastModificationTime = now;
  Store(waiting, Folder(olFolderOutbox));
}

void Mailbox::SetOffline(bool offline) {
  // Only a change from offline to online sends; setting false while already online does nothing.
  const bool goingOnline = offline_ && !offline;
  offline_ = offline;
  if (goingOnline) SendOutbox();
}

int Mailbox::SendOutbox() {
  if (offline_) return 0;
  const auto outbox = Folder(olFolderOutbox);
  std::vector<std::shared_ptr<ItemCore>> waiting;
  // Selection uses the last-saved state, so unsaved edits are neither considered nor sent. Items
  // are collected first and removed in a second loop, since erasing from Contents while iterating
  // over it would invalidate the loop.
  for (const auto& core : outbox->Contents) {
    if (core->StoredData && core->StoredData->Submitted) waiting.push_back(core);
  }
  for (const auto& core : waiting) {
    if (core->Inspector) CloseInspector(core->Inspector);
    // Taken out before its copy is stored: the one change kept then holds both.
    std::erase(outbox->Contents, core);
    core->Folder.reset();
    core->EntryID.clear();
    core->LeftStore = true;
    ItemData data = *core->StoredData;
    data.Sent = true;
    data.SentOn = Now();
    deliverSent(data);
  }
  return static_cast<int>(waiting.size());
}

// The copy in Sent Items is unsubmitted, received now and new to the store, so Store gives it an
// EntryID and raises ItemAdd on Sent Items.
void Mailbox::deliverSent(const ItemData& data) {
  const TDateTime now = Now();
  auto copy = NewItem(olMail, {});
  copy->Data = data;
  copy->Data.Submitted = false;
  copy->Data.ReceivedTime = now;
  copy->Data.LastModificationTime = now;
  Store(copy, Folder(olFolderSentMail));
}

}  // namespace kavex::platform::outlook::memory
