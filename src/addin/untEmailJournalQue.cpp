// The sent-email queue and the Sent Items hook.
#include "src/addin/untEmailJournalQue.h"

namespace kavex {

TQueEmailItem& TQueEmailItemList::Add(std::string EmailGuid, std::int32_t JournalOID) {
  return GetItem(TSYSObjectList::Add(TQueEmailItem(std::move(EmailGuid), JournalOID)));
}

TQueEmailItem* TQueEmailItemList::GetUnHandledItemByEmailGuid(const std::string& Guid) {
  for (int index = Count() - 1; index >= 0; --index) {
    TQueEmailItem& item = GetItem(index);
    if (item.EmailGuid() == Guid && !item.Handled()) return &item;
  }
  return nullptr;
}

TFolderHook::TFolderHook(const std::shared_ptr<platform::outlook::MAPIFolder>& pFolder) {
  if (!pFolder) return;
  FItems = pFolder->Items();
  FConnection = FItems->ItemAdd().Connect(
      [this](const std::shared_ptr<platform::outlook::OutlookItem>& Item) { ItemAdd(Item); });
}

TFolderHook::~TFolderHook() {
  if (FItems) FItems->ItemAdd().Disconnect(FConnection);
}

void TFolderHook::ItemAdd(const std::shared_ptr<platform::outlook::OutlookItem>& Item) {
  if (FOnSentItemsAddEvent) FOnSentItemsAddEvent(Item);
}

}  // namespace kavex
