// Entry ids of the in-memory store, laid out as an Exchange message entry id in hexadecimal.
#pragma once

#include <cstdint>
#include <string>

#include "platform/windows/system/Guid.h"

namespace kavex::platform::outlook {

// What makes the next ids: kept with a stored mailbox, so ids stay unique and unchanged after a
// restart.
struct EntryIdState {
  std::string StoreId;  // 32 hexadecimal digits
  std::uint64_t Folders = 0;
  std::uint64_t Messages = 0;
};

// "00000000" + store id + "0700" + folder key + "0000" + store id + message counter + "0000":
// 140 upper-case hexadecimal digits, a new one for every item stored.
class EntryIdGenerator {
 public:
  explicit EntryIdGenerator(windows::IGuidGenerator& guids);
  // A folder's part of its items' entry ids (44 digits).
  std::string NewFolderKey();
  std::string NewEntryId(const std::string& folderKey);
  EntryIdState State() const { return {storeId_, folders_, messages_}; }
  void Restore(const EntryIdState& state);

 private:
  windows::IGuidGenerator& guids_;
  std::string storeId_;
  std::uint64_t folders_ = 0;
  std::uint64_t messages_ = 0;
};

}  // namespace kavex::platform::outlook
