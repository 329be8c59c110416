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

  // ---- Kept on disk while the durable queue is on (DurableFilingQueue).
  // Waits for its sent copy and is kept until stored; false for what the one-try road queues
  // alone (an incoming mail's journal, which was saved with its data).
  bool Durable() const { return FDurable; }
  void SetDurable(bool Value) { FDurable = Value; }
  // Given up (the sent copy gone, or the journal refused): never tried again, not kept.
  bool Dropped() const { return FDropped; }
  void SetDropped(bool Value) { FDropped = Value; }
  // Tries made to find the sent copy and store its data.
  std::int32_t Attempts() const { return FAttempts; }
  void SetAttempts(std::int32_t Value) { FAttempts = Value; }
  // Seconds since 1970 (UTC) when the journal was queued.
  std::int64_t FirstQueued() const { return FFirstQueued; }
  void SetFirstQueued(std::int64_t Value) { FFirstQueued = Value; }
  // Start-ups at which the sent copy was looked for in Sent Items and not found.
  std::int32_t MissedStartups() const { return FMissedStartups; }
  void SetMissedStartups(std::int32_t Value) { FMissedStartups = Value; }
  // The user was told that the upload waits; they are told again only when it is stored.
  bool Told() const { return FTold; }
  void SetTold(bool Value) { FTold = Value; }
  // ---- Of this run only.
  // An upload of this item is under way (a nested message loop may tick meanwhile).
  bool Uploading() const { return FUploading; }
  void SetUploading(bool Value) { FUploading = Value; }
  // When the next try falls due, in seconds on the timer clock; every item read back at start-up
  // is due at once.
  std::int64_t NextTry() const { return FNextTry; }
  void SetNextTry(std::int64_t Value) { FNextTry = Value; }
  // Sent Items was searched for it since this start-up.
  bool SearchedThisRun() const { return FSearchedThisRun; }
  void SetSearchedThisRun(bool Value) { FSearchedThisRun = Value; }
  // Waits for an upload: durable, neither handled nor dropped.
  bool Waiting() const { return FDurable && !FHandled && !FDropped; }

 private:
  bool FHandled = false;
  std::int32_t FJournalOID = 0;
  std::string FEmailGuid;
  bool FDurable = false;
  bool FDropped = false;
  std::int32_t FAttempts = 0;
  std::int64_t FFirstQueued = 0;
  std::int64_t FNextTry = 0;
  std::int32_t FMissedStartups = 0;
  bool FTold = false;
  bool FUploading = false;
  bool FSearchedThisRun = false;
};

// The first wait between tries unless the user's DurableFilingRetrySeconds sets another, and the
// longest wait.
inline constexpr std::int64_t kQueFirstRetrySeconds = 30;
inline constexpr std::int64_t kQueLongestRetrySeconds = 30 * 60;
// The wait before the next try after the given number of tries: the first wait (the default when
// 0 or less), doubling, at most 30 min.
std::int64_t QueRetryDelaySeconds(std::int32_t Attempts,
                                  std::int64_t FirstSeconds = kQueFirstRetrySeconds);
// A waiting item whose sent copy was not found at this many start-ups, or that was queued this
// long ago and its copy is not found, is given up.
inline constexpr std::int32_t kQueMaxMissedStartups = 3;
inline constexpr std::int64_t kQueMaxAgeSeconds = 7 * 24 * 60 * 60;

// Owns its items; they are appended and stay, handled or not, while the add-in runs.
class TQueEmailItemList : public TSYSObjectList<TQueEmailItem> {
 public:
  // Appends an unhandled item and answers it.
  TQueEmailItem& Add(std::string EmailGuid, std::int32_t JournalOID);
  TQueEmailItem& Items(int Index) { return GetItem(Index); }
  // The last unhandled item whose GUID equals Guid exactly, or null. A dropped item counts as
  // handled.
  TQueEmailItem* GetUnHandledItemByEmailGuid(const std::string& Guid);
  // The first waiting item not being uploaded whose next try is due at Now, or null.
  TQueEmailItem* GetDueItem(std::int64_t Now);
  // How many wait for an upload.
  int WaitingCount();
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
