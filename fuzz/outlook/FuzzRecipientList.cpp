// Fuzzes the reading of a recipient line (To, Cc, Bcc) as the host takes it from its user: every
// recipient read has a name, and plain names and addresses written back as "Name <Address>; ..."
// read as the same recipients.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/outlook/MemoryModel.h"

using namespace kavex::platform::outlook;
using namespace kavex::platform::outlook::memory;

namespace {

// Printable ASCII without the characters that quote, group or separate recipients.
bool Plain(const std::string& text) {
  if (text.empty() || text.front() == ' ' || text.back() == ' ') return false;
  for (const char c : text) {
    if (c < 0x20 || c > 0x7E || c == '"' || c == '<' || c == '>' || c == ';' || c == ',')
      return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::vector<RecipientData> recipients = ParseRecipientList(text, olCC);
  std::string written;
  bool plain = true;
  for (const RecipientData& recipient : recipients) {
    if (recipient.Name.empty() || recipient.Type != olCC) std::abort();
    plain =
        plain && Plain(recipient.Name) && (recipient.Address.empty() || Plain(recipient.Address));
    written += (written.empty() ? "" : "; ") + recipient.Name + " <" + recipient.Address + ">";
  }
  if (!plain) return 0;
  const std::vector<RecipientData> again = ParseRecipientList(written, olCC);
  if (again.size() != recipients.size()) std::abort();
  for (std::size_t i = 0; i < again.size(); ++i) {
    if (again[i].Name != recipients[i].Name || again[i].Address != recipients[i].Address)
      std::abort();
  }
  return 0;
}
