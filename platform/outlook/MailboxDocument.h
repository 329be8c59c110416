// The in-memory mailbox as a JSON document: every folder's stored items with all they hold, and
// what keeps entry ids unique, so a mailbox read back answers as the one written.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include "platform/outlook/MailboxOptions.h"

namespace kavex::platform::outlook {

class MemoryApplication;

// The document is not a mailbox this stand-in wrote: not JSON, a field missing or of the wrong
// kind, an unknown folder or item class, an entry id twice.
class EMailboxDocumentError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The items as last saved (changes not saved yet are not kept, as Outlook keeps none).
std::string WriteMailboxDocument(MemoryApplication& application);
// A new application over the mailbox of the document; options give the owner, clock and GUIDs.
// Raises EMailboxDocumentError.
std::shared_ptr<MemoryApplication> ReadMailboxDocument(const std::string& text,
                                                       MailboxOptions options = {});

}  // namespace kavex::platform::outlook
