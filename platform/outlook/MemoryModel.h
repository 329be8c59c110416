// Inside the in-memory mailbox: the state of items, folders and windows that the objects handed to
// callers share. Not for use outside platform/outlook.
#pragma once

#include <compare>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/outlook/Application.h"
#include "platform/outlook/EntryId.h"
#include "platform/outlook/MailboxOptions.h"
#include "platform/outlook/OutlookEnums.h"
#include "platform/outlook/Variant.h"

namespace kavex::platform::outlook::memory {

struct UserPropertyDefinition {
  std::string Name;
  int Type = olText;
  int DisplayFormat = 0;
  bool AddToFolderFields = false;
  std::int32_t Flags = kUserPropertyFlagCustom | kUserPropertyFlagPrintSaveAs;
};

struct RecipientData {
  std::uint64_t Id = 0;  // stays with the recipient while others come and go
  std::string Name;
  std::string Address;
  int Type = olTo;
};

// A named property: property set as a braced upper-case GUID, and the string name.
struct NamedPropertyName {
  std::string PropertySet;
  std::string Name;
  auto operator<=>(const NamedPropertyName&) const = default;
};

// Everything an item holds; copied whole for the last-saved state and for a sent copy.
struct ItemData {
  std::string MessageClass;
  std::string Subject;
  std::string Body;
  std::string HTMLBody;
  int BodyFormat = olFormatPlain;
  std::string SenderName;
  std::string SenderEmailAddress;
  std::string ReceivedByName;
  TDateTime SentOn = kNoDate;
  TDateTime ReceivedTime = kNoDate;
  TDateTime CreationTime = kNoDate;
  TDateTime LastModificationTime = kNoDate;
  bool Sent = false;
  bool Submitted = false;
  bool UnRead = false;
  std::vector<RecipientData> Recipients;
  std::uint64_t NextRecipientId = 1;
  // User properties are definitions; their values live with the named properties, in
  // PS_PUBLIC_STRINGS under the same name, as Outlook stores them.
  std::vector<UserPropertyDefinition> UserProperties;
  std::map<NamedPropertyName, Variant> NamedProperties;
  TDateTime Start = kNoDate;  // appointment
  TDateTime End = kNoDate;
  std::string Location;
  TDateTime StartDate = kNoDate;  // task
  TDateTime DueDate = kNoDate;
  bool Complete = false;
};

class Mailbox;
class MemoryFolder;
class MemoryInspector;

// One item's state, shared by the item object and the objects reached from it.
class ItemCore {
 public:
  ItemCore(int objectClass, std::weak_ptr<Mailbox> mailbox, std::weak_ptr<MemoryFolder> home);

  const int ObjectClass;
  ItemData Data;
  std::optional<ItemData> StoredData;  // as of the last Save; nullopt while never stored
  std::string EntryID;                 // empty while not stored
  std::weak_ptr<MemoryFolder> Folder;  // where it is stored
  std::weak_ptr<MemoryFolder> Home;    // where its first Save stores it
  bool Changed = true;
  bool LeftStore = false;  // a sent mail taken out of its folder
  std::shared_ptr<MemoryInspector> Inspector;
  std::weak_ptr<OutlookItem> Object;  // the item object handed out, while anyone holds it

  // The data, marked as changed since the last Save.
  ItemData& Edit() {
    Changed = true;
    return Data;
  }
  // Raises hresult::Disconnected when the application is gone.
  std::shared_ptr<Mailbox> LockMailbox() const;

 private:
  std::weak_ptr<Mailbox> mailbox_;
};

// The object handed out for an item: the live one while anyone holds it, else a new one.
std::shared_ptr<OutlookItem> ItemObject(const std::shared_ptr<ItemCore>& core);

std::shared_ptr<UserProperties> MakeUserProperties(std::shared_ptr<ItemCore> core);
std::shared_ptr<PropertyAccessor> MakeItemPropertyAccessor(std::shared_ptr<ItemCore> core);
std::shared_ptr<Recipients> MakeRecipients(std::shared_ptr<ItemCore> core);
std::shared_ptr<PropertyAccessor> MakeRecipientPropertyAccessor(std::shared_ptr<ItemCore> core,
                                                                std::uint64_t recipientId);
std::shared_ptr<MemoryInspector> MakeInspector(const std::shared_ptr<ItemCore>& core,
                                               std::weak_ptr<Mailbox> mailbox);
std::shared_ptr<Inspector> AsInspector(const std::shared_ptr<MemoryInspector>& inspector);
// Closes without saving or discarding anything (the window of a mail that was sent).
void CloseInspector(const std::shared_ptr<MemoryInspector>& inspector);

// Splits "a@x.com; Name <b@y.com>, ..." into recipients at ";" and "," outside quotes and angle
// brackets; empty entries are left out.
std::vector<RecipientData> ParseRecipientList(const std::string& text, int type);
RecipientData ParseRecipient(const std::string& text, int type);

class MemoryFolder {
 public:
  MemoryFolder(std::string name, int itemClass, std::string key, std::weak_ptr<Mailbox> mailbox);

  const std::string Name;
  const int ItemClass;    // the kind of item Items.Add makes
  const std::string Key;  // its part of its items' entry ids
  std::vector<std::shared_ptr<ItemCore>> Contents;
  std::shared_ptr<outlook::Items> ItemsObject;
  ItemAddEvent ItemAdd;
  ItemAddEvent ItemChange;
  std::weak_ptr<Mailbox> Owner;
};

// The mailbox behind one application: folders, identity, events and the windows shown.
class Mailbox : public std::enable_shared_from_this<Mailbox> {
 public:
  explicit Mailbox(MailboxOptions options);
  // Makes the default folders; called once right after construction. A folder of a type in keys
  // gets that key (a stored mailbox read back), the others a new one.
  void CreateFolders(const std::map<int, std::string>& keys = {});

  const MailboxOptions& Options() const { return options_; }
  TDateTime Now() const { return options_.Now(); }
  std::shared_ptr<MemoryFolder> Folder(int folderType) const;
  // The default folders' types, in ascending order.
  std::vector<int> FolderTypes() const;
  EntryIdGenerator& EntryIds() { return entryIds_; }
  std::shared_ptr<MAPIFolder> FolderObject(int folderType);

  std::shared_ptr<ItemCore> NewItem(int objectClass, std::weak_ptr<MemoryFolder> home);
  // Stores a new item in the folder (EntryID, last-saved state) and raises the folder's ItemAdd.
  void Store(const std::shared_ptr<ItemCore>& core, const std::shared_ptr<MemoryFolder>& folder);
  // Puts an item read back from a stored mailbox into its folder as it was: its EntryID and data
  // are set, no event is raised.
  void Restore(const std::shared_ptr<ItemCore>& core, const std::shared_ptr<MemoryFolder>& folder);
  void Save(const std::shared_ptr<ItemCore>& core);
  void Discard(const std::shared_ptr<ItemCore>& core);
  void Send(const std::shared_ptr<ItemCore>& core);
  // Work Offline: while on, a sent mail waits in the Outbox, submitted and not yet sent.
  bool Offline() const { return offline_; }
  // Going online (from offline) sends what waits in the Outbox.
  void SetOffline(bool offline);
  // Sends every mail waiting in the Outbox (its copy arrives in Sent Items and it leaves the
  // Outbox); nothing while offline. Answers how many were sent.
  int SendOutbox();

  // The inspectors shown, in activation order (the last one is active).
  struct ShownInspector {
    std::shared_ptr<MemoryInspector> Window;
    std::shared_ptr<ItemCore> Item;
  };
  std::vector<ShownInspector> Shown;

  ItemSendEvent ItemSend;
  InspectorEvent NewInspector;
  InspectorEvent InspectorActivate;
  InspectorEvent InspectorClose;
  // Called when what the mailbox stores changed (an item stored, saved, or sent), before the
  // folder's event is raised, so the change can be kept before an add-in acts on it. Must not
  // raise.
  std::function<void()> StoreChanged;

 private:
  void storeChanged() const {
    if (StoreChanged) StoreChanged();
  }

  // The copy of a sent mail that arrives in Sent Items.
  void deliverSent(const ItemData& data);

  MailboxOptions options_;
  bool offline_ = false;
  EntryIdGenerator entryIds_;  // after options_, whose GUID source it uses
  std::map<int, std::shared_ptr<MemoryFolder>> folders_;
  std::map<int, std::shared_ptr<MAPIFolder>> folderObjects_;
};

}  // namespace kavex::platform::outlook::memory
