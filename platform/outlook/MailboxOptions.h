// What the host tells the in-memory mailbox about itself: owner, version, clock and GUID source.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/windows/system/Guid.h"
#include "runtime/DateTime.h"

namespace kavex::platform::outlook {

struct MailboxOptions {
  // The mailbox owner: the sender of mail sent from it and the receiver of mail delivered to it.
  std::string OwnerName = "Outlook User";
  std::string OwnerAddress = "user@localhost";
  std::string Version = "16.0.0.17928";
  // The local time now; kavex::Now when empty (tests pass a clock of their own).
  std::function<TDateTime()> Now;
  // The source of the store's identity in entry ids; random GUIDs when empty.
  std::shared_ptr<windows::IGuidGenerator> Guids;
};

}  // namespace kavex::platform::outlook
