// The sent-email queue kept on disk: one small JSON document in the user's data folder, replaced
// whole and atomically at every change, readable by the user alone, read back at start-up.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "src/addin/untEmailJournalQue.h"

namespace kavex {

// What a start-up found in the store.
struct TEmailJournalStoreContents {
  // The waiting items, in queue order (handled and dropped ones are not kept).
  std::vector<TQueEmailItem> Items;
  // Set when the file could not be read as a queue: where it was moved to (empty when it could not
  // be moved) and why.
  std::filesystem::path SetAside;
  std::string Damage;
};

class TEmailJournalStore {
 public:
  explicit TEmailJournalStore(std::filesystem::path aFile) : FFile(std::move(aFile)) {}

  // "<the user's data folder>/Kavex/KavexOffice/SentEmailQueue.json".
  static std::filesystem::path DefaultFile();
  const std::filesystem::path& File() const { return FFile; }

  // The items kept; nothing when there is no file. A damaged file is renamed with the suffix
  // ".damaged-<yyyymmdd-hhnnss>" and reported in the answer, never raised. Raises
  // platform::windows::EFileTextError when the file cannot be read at all.
  TEmailJournalStoreContents Load();
  // Replaces the file with the list's waiting items; the folder is made the user's alone when
  // missing. Raises platform::windows::EFileTextError.
  void Save(TQueEmailItemList& aList);

 private:
  std::filesystem::path FFile;
};

}  // namespace kavex
