// Making the in-memory store's entry ids.
#include "platform/outlook/EntryId.h"

#include <cstdio>

namespace kavex::platform::outlook {

namespace {
// A 48-bit counter as 12 hexadecimal digits, as Exchange writes its global counters.
std::string counterDigits(std::uint64_t value) {
  char digits[13];
  std::snprintf(digits, sizeof digits, "%012llX",
                static_cast<unsigned long long>(value & 0xFFFFFFFFFFFFULL));
  return digits;
}
}  // namespace

EntryIdGenerator::EntryIdGenerator(windows::IGuidGenerator& guids)
    : guids_(guids), storeId_(windows::GUIDToHexDigits(guids.NewGuid())) {}

std::string EntryIdGenerator::NewFolderKey() {
  return windows::GUIDToHexDigits(guids_.NewGuid()) + counterDigits(++folders_);
}

std::string EntryIdGenerator::NewEntryId(const std::string& folderKey) {
  return "00000000" + storeId_ + "0700" + folderKey + "0000" + storeId_ +
         counterDigits(++messages_) + "0000";
}

void EntryIdGenerator::Restore(const EntryIdState& state) {
  storeId_ = state.StoreId;
  folders_ = state.Folders;
  messages_ = state.Messages;
}

}  // namespace kavex::platform::outlook
