// The sent-email queue and the Sent Items hook.
#include "src/addin/untEmailJournalQue.h"

namespace kavex {

TQueEmailItem& TQueEmailItemList::Add(std::string EmailGuid, std::int32_t JournalOID) {
  return GetItem(TSYSObjectList::Add(TQueEmailItem(std::move(EmailGuid), JournalOID)));
}

// Scans from the end, so the newest matching entry for a GUID is found first.
TQueEmailItem* TQueEmailItemList::GetUnHandledItemByEmailGuid(const std::string& Guid) {
  for (int index = Count() - 1; index >= 0; --index) {
    TQueEmailItem& item = GetItem(index);
    if (item.EmailGuid() == Guid && !item.Handled() && !item.Dropped()) return &item;
  }
  return nullptr;
}

// Scans from the front, so the oldest due item goes first. Items mid-upload are skipped so a
// nested message loop cannot start a second upload of the same item.
TQueEmailItem* TQueEmailItemList::GetDueItem(std::int64_t Now) {
  for (int index = 0; index < Count(); ++index) {
    TQueEmailItem& item = GetItem(index);
    if (item.Waiting() && !item.Uploading() && item.NextTry() <= Now) return &item;
  }
  return nullptr;
}

int TQueEmailItemList::WaitingCount() {
  int waiting = 0;
  for (int index = 0; index < Count(); ++index) waiting += GetItem(index).Waiting() ? 1 : 0;
  return waiting;
}

// With a first wait of 30, 1 try gives 30, 3 tries give 120, and 7 tries give 1920, which is
// capped to 1800. A count of 0 or less gives the first wait.
std::int64_t QueRetryDelaySeconds(std::int32_t Attempts, std::int64_t FirstSeconds) {
  std::int64_t delay = FirstSeconds > 0 ? FirstSeconds : kQueFirstRetrySeconds;
  for (std::int32_t i = 1; i < Attempts && delay < kQueLongestRetrySeconds; ++i) delay *= 2;
  return delay < kQueLongestRetrySeconds ? delay : kQueLongestRetrySeconds;
}

// A null folder leaves FItems null, so Listening is false and the destructor disconnects nothing.
// The lambda holds this, which is why copying is deleted and the destructor disconnects.
TFolderHook::TFolderHook(const std::shared_ptr<platform::outlook::MAPIFolder>& pFolder) {
  if (!pFolder) return;
  FItems = pFolder->Items();
  FConnection = FItems->ItemAdd().Connect(
      [this](const std::shared_ptr<platform::outlook::OutlookItem>& Item) { ItemAdd(Item); });
}

TFolderHook::~TFolderHook() {
  if (FItems) FItems->ItemAdd().Disconnect(FConnection);
}

// With no handler set, the added item is ignored.
void TFolderHook::ItemAdd(const std::shared_ptr<platform::outlook::OutlookItem>& Item) {
  if (FOnSentItemsAddEvent) FOnSentItemsAddEvent(Item);
}

}  // namespace kavex
