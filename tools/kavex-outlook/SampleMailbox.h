// The owner, mail, appointment and task a new mailbox of the stand-in mail client starts with.
#pragma once

#include "platform/outlook/MailboxOptions.h"

namespace kavex::platform::outlook {
class MemoryApplication;
}

namespace kavex::outlookhost {

// Delivers a few received mails of a law firm's day to the Inbox, stores two drafts the Kavex
// desktop made (with their journal parents) in Drafts, one appointment in the Calendar and one task
// in Tasks, dated from the mailbox's clock.
void SeedSampleMailbox(platform::outlook::MemoryApplication& application);

// A mailbox of the user logged on: their login as owner name and in the address.
platform::outlook::MailboxOptions OwnerMailboxOptions();

}  // namespace kavex::outlookhost
