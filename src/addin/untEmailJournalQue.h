// The sent emails whose journal waits for its data, and the hook on the Sent Items folder that
// brings the sent copies.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/outlook/Application.h"
#include "src/itemdata/TSYSObjectList.h"

namespace kavex {

class TQueEmailItem {
 public:
  TQueEmailItem() = default;
  TQueEmailItem(std::string aEmailGuid, std::int32_t aJournalOID)
      : FJournalOID(aJournalOID), FEmailGuid(std::move(aEmailGuid)) {}

  // The journal's data has been uploaded.
  bool Handled() const { return FHandled; }
  void SetHandled(bool Value) { FHandled = Value; }
  std::int32_t JournalOID() const { return FJournalOID; }
  void SetJournalOID(std::int32_t Value) { FJournalOID = Value; }
  const std::string& EmailGuid() const { return FEmailGuid; }
  void SetEmailGuid(std::string Value) { FEmailGuid = std::move(Value); }

 private:
  bool FHandled = false;
  std::int32_t FJournalOID = 0;
  std::string FEmailGuid;
};

// Owns its items; they are appended and stay, handled or not, while the add-in runs.
class TQueEmailItemList : public TSYSObjectList<TQueEmailItem> {
 public:
  // Appends an unhandled item and answers it.
  TQueEmailItem& Add(std::string EmailGuid, std::int32_t JournalOID);
  TQueEmailItem& Items(int Index) { return GetItem(Index); }
  // The last unhandled item whose GUID equals Guid exactly, or null.
  TQueEmailItem* GetUnHandledItemByEmailGuid(const std::string& Guid);
};

// Listens to ItemAdd of a folder's items for as long as it lives.
class TFolderHook {
 public:
  using TEvent_OnSentItemsAddEvent =
      std::function<void(const std::shared_ptr<platform::outlook::OutlookItem>& Item)>;

  // A null folder: the hook listens to nothing.
  explicit TFolderHook(const std::shared_ptr<platform::outlook::MAPIFolder>& pFolder);
  ~TFolderHook();
  TFolderHook(const TFolderHook&) = delete;
  TFolderHook& operator=(const TFolderHook&) = delete;

  void SetOnSentItemsAddEvent(TEvent_OnSentItemsAddEvent Value) {
    FOnSentItemsAddEvent = std::move(Value);
  }
  bool Listening() const { return FItems != nullptr; }

 private:
  void ItemAdd(const std::shared_ptr<platform::outlook::OutlookItem>& Item);

  TEvent_OnSentItemsAddEvent FOnSentItemsAddEvent;
  std::shared_ptr<platform::outlook::Items> FItems;
  platform::outlook::ItemAddEvent::Connection FConnection = 0;
};

}  // namespace kavex
