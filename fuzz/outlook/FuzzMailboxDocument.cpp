// Fuzzes the reading of the kept mailbox: any bytes are refused with EMailboxDocumentError or read
// as a mailbox, and a mailbox read writes a document that reads back to the same document.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/outlook/MailboxDocument.h"
#include "platform/windows/system/Guid.h"

namespace outlook = kavex::platform::outlook;

namespace {
outlook::MailboxOptions fixedOptions() {
  outlook::MailboxOptions options;
  options.Now = [] { return 45000.5; };
  options.Guids = std::make_shared<kavex::platform::windows::FakeGuidGenerator>();
  return options;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::shared_ptr<outlook::MemoryApplication> mailbox;
  try {
    mailbox = outlook::ReadMailboxDocument(text, fixedOptions());
  } catch (const outlook::EMailboxDocumentError&) {
    return 0;
  }
  const std::string written = outlook::WriteMailboxDocument(*mailbox);
  if (outlook::WriteMailboxDocument(*outlook::ReadMailboxDocument(written, fixedOptions())) !=
      written) {
    std::abort();
  }
  return 0;
}
