// The in-memory Outlook: an application over one mailbox with Inbox, Drafts, Outbox, Sent Items,
// Calendar and Tasks, plus what its host (the stand-in mail client, or a test) needs to drive it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/outlook/Application.h"
#include "platform/outlook/MailboxOptions.h"
#include "platform/outlook/OutlookEnums.h"

namespace kavex::platform::outlook {

namespace memory {
class Mailbox;
}

struct IncomingRecipient {
  std::string Name;
  std::string Address;
  int Type = olTo;
};

// A mail arriving in the Inbox. An HTML body makes it an HTML mail (Body is then its text).
struct IncomingMail {
  std::string SenderName;
  std::string SenderEmailAddress;
  std::vector<IncomingRecipient> Recipients;
  std::string Subject;
  std::string Body;
  std::string HTMLBody;
  TDateTime SentOn = kNoDate;        // the mailbox's now when not set
  TDateTime ReceivedTime = kNoDate;  // the mailbox's now when not set
  bool UnRead = true;
};

// Everything runs on one thread, as Outlook's object model does; there are no locks.
class MemoryApplication final : public Application {
 public:
  static std::shared_ptr<MemoryApplication> Create(MailboxOptions options = {});

  std::shared_ptr<outlook::NameSpace> GetNamespace(const std::string& Type) override;
  std::shared_ptr<Inspector> ActiveInspector() override;
  std::shared_ptr<outlook::COMAddIns> COMAddIns() override;
  std::shared_ptr<OutlookItem> CreateItem(int ItemType) override;
  std::string Version() override;
  ItemSendEvent& ItemSend() override;
  InspectorEvent& NewInspector() override;
  InspectorEvent& InspectorActivate() override;
  InspectorEvent& InspectorClose() override;

  // The host's side. The add-ins registered for Outlook, as its COMAddIns lists them (the
  // registration itself lives in the registry, which the host reads).
  void AddCOMAddIn(const std::string& ProgID, const std::string& Description, bool Connect);
  // Files a received mail in the Inbox (raising its ItemAdd) and answers it.
  std::shared_ptr<MailItem> DeliverMail(const IncomingMail& mail);
  // The inspectors shown, in activation order (the last one is active).
  std::vector<std::shared_ptr<Inspector>> ShownInspectors();
  const MailboxOptions& Options() const;
  // Work Offline, as Outlook's: while on, a sent mail raises ItemSend as always but waits in the
  // Outbox (submitted, not yet sent); going online from offline sends what waits there.
  bool Offline() const;
  void SetOffline(bool Offline);
  // Sends every mail waiting in the Outbox, as Outlook does once connected at start-up: its copy
  // arrives in Sent Items (raising ItemAdd) and it leaves the Outbox. Nothing while offline.
  // Answers how many were sent.
  int SendOutbox();
  // Called when what the mailbox stores changed (an item stored, saved or sent), before the
  // folder's event is raised; must not raise. Empty: nobody is told.
  void SetStoreChanged(std::function<void()> handler);
  // Inside the stand-in: the mailbox itself, for reading and writing its store.
  memory::Mailbox& Model() { return *mailbox_; }

  explicit MemoryApplication(std::shared_ptr<memory::Mailbox> mailbox);

 private:
  std::shared_ptr<memory::Mailbox> mailbox_;
  std::shared_ptr<outlook::NameSpace> nameSpace_;
  std::shared_ptr<outlook::COMAddIns> comAddIns_;
};

}  // namespace kavex::platform::outlook
