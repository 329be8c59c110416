// TAddInModule's durable sent-email queue: kept on disk, tried again until the server has stored
// each journal's data, one item per tick.
#include <chrono>
#include <exception>
#include <string>

#include "platform/outlook/Application.h"
#include "platform/outlook/OutlookEnums.h"
#include "platform/outlook/OutlookItem.h"
#include "platform/windows/desktop/Timers.h"
#include "src/addin/KavexPlenwiseOutlookAddin_IMPL.h"
#include "src/addin/untAddinEmailControler.h"
#include "src/addin/untEmailJournalQue.h"
#include "src/addin/untEmailJournalStore.h"
#include "src/diagnostics/untLogger.h"
#include "src/itemdata/untSYSJournalInfo.h"
#include "src/itemdata/untSysOfficePropertyAccess.h"
#include "src/server/untAppServer.h"

namespace kavex {
namespace {

namespace outlook = platform::outlook;

// Title of every notification shown by the queue.
constexpr const char* kNoticeTitle = "Kavex Plenwise";

// Seconds on the timer clock: the retry schedule of this run.
std::int64_t ClockSeconds() {
  // This is the timer clock, not wall time, so NextTry values mean nothing in another run.
  // OpenQueStore therefore resets them to 0.
  return std::chrono::duration_cast<std::chrono::seconds>(platform::windows::GetTimerClock()->Now())
      .count();
}

// Wall-clock seconds since the epoch. They are stored as FirstQueued so an item's age survives
// restarts, unlike NextTry.
std::int64_t WallSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::string JournalText(const TQueEmailItem& item) {
  return "Journal OID = " + std::to_string(item.JournalOID());
}

}  // namespace

// Zero while there is no list.
int TAddInModule::WaitingUploadCount() const {
  return FQueEmailItemList ? FQueEmailItemList->WaitingCount() : 0;
}

void TAddInModule::OpenQueStore() {
  try {
    FQueStore = std::make_unique<TEmailJournalStore>(TEmailJournalStore::DefaultFile());
    // Load reports damage in its result instead of raising. If Load itself throws, FQueStore is
    // already set, so SaveQueStore still tries the store later.
    TEmailJournalStoreContents contents = FQueStore->Load();
    if (!contents.Damage.empty()) {
      // The log and the notice name where the bad file went, or its original path when the rename
      // failed.
      const std::string where = contents.SetAside.empty()
                                    ? FQueStore->File().string() + " (it could not be moved)"
                                    : contents.SetAside.string();
      FLog->Log("Sent email queue damaged (" + contents.Damage + "), set aside as " + where);
      TAppServer::ShowNotification(kNoticeTitle,
                                   "The list of sent emails waiting to be filed was damaged and "
                                   "has been set aside as " +
                                       where + ".");
    }
    for (TQueEmailItem& item : contents.Items) {
      // Due at once: the tick takes them one by one.
      item.SetNextTry(0);
      // The entry Add returns is overwritten whole by the loaded item, so attempts, first-queued
      // time, missed start-ups and the told flag carry over from the file.
      FQueEmailItemList->Add(item.EmailGuid(), item.JournalOID()) = std::move(item);
    }
    FLog->Log("Sent email queue: " + std::to_string(contents.Items.size()) + " waiting, from " +
              FQueStore->File().string());
  } catch (const std::exception& error) {
    // Filing goes on in memory; every later change tries the store again.
    FLog->Log(std::string("Sent email queue not read: ") + error.what());
  }
}

void TAddInModule::ShowWaitingCount() {
  // With the durable queue off, the button is hidden whatever the list holds.
  const int count = FDurableQueue ? WaitingUploadCount() : 0;
  platform::addinhost::TadxRibbonControl* button = FRibbonTab.FindControl(kRibbonWaitingID);
  if (button == nullptr) return;
  // For example, 1 gives "1 Email Waiting" and 3 gives "3 Emails Waiting".
  if (count > 0)
    button->SetCaption(std::to_string(count) + (count == 1 ? " Email" : " Emails") + " Waiting");
  button->SetVisible(count > 0);
}

// Every change of an item passes here: the ribbon's count follows it, stored or not.
void TAddInModule::SaveQueStore() {
  // Runs before the checks, so the ribbon follows the list even when there is no store or saving
  // fails.
  ShowWaitingCount();
  if (!FQueStore || !FQueEmailItemList) return;
  try {
    // Failures are only logged. The file lags behind the list until a later change saves again.
    FQueStore->Save(*FQueEmailItemList);
  } catch (const std::exception& error) {
    FLog->Log(std::string("Sent email queue not saved: ") + error.what());
  }
}

void TAddInModule::QueueJournal(const std::string& EmailGuid, std::int32_t JournalOID,
                                bool Durable) {
  TQueEmailItem& item = FQueEmailItemList->Add(EmailGuid, JournalOID);
  // A non-durable item, or any item while the durable queue is off, stays in memory only: it gets
  // no stamp, no schedule and no save here.
  if (!FDurableQueue || !Durable) return;
  item.SetDurable(true);
  item.SetFirstQueued(WallSeconds());
  // Only a start-up that reads it back counts as one at which its copy was missed.
  item.SetSearchedThisRun(true);
  // The sent copy normally arrives through the Sent Items hook first.
  item.SetNextTry(ClockSeconds() + QueRetryDelaySeconds(1, FRetrySeconds));
  // Saved before MakeWaitingItemsDue, so the new item is on disk even if the loop below throws.
  SaveQueStore();
  // The journal was just saved: the server answers, so what waited may go now.
  MakeWaitingItemsDue();
}

void TAddInModule::MakeWaitingItemsDue() {
  const std::int64_t now = ClockSeconds();
  for (int index = 0; index < FQueEmailItemList->Count(); ++index) {
    TQueEmailItem& item = FQueEmailItemList->Items(index);
    // Only items that have already failed (Attempts above 0) and are scheduled later are pulled
    // forward. A fresh item keeps its first delay.
    if (item.Waiting() && item.Attempts() > 0 && item.NextTry() > now) item.SetNextTry(now);
  }
}

void TAddInModule::UploadQueued(TQueEmailItem& Item,
                                const std::shared_ptr<outlook::MailItem>& Mail) {
  // Attempts is raised before the call, so the first failure computes its delay from 1.
  Item.SetUploading(true);
  Item.SetAttempts(Item.Attempts() + 1);
  // Starts as failed, so an exception while reading the mail or calling the server takes the retry
  // branch.
  TUpdateDataResult result = udrFailed;
  try {
    // The sent copy's data moves on: a message of many megabytes is never copied.
    result =
        FAppServer->JournalUpdateData(Item.JournalOID(), FEmailControler->GetDataFromEmail(Mail));
  } catch (const std::exception& error) {
    FLog->Log("Journal data not read from the sent email, " + JournalText(Item) + ": " +
              error.what());
    result = udrFailed;
  }
  // Cleared before the switch, so every outcome, an exception included, ends the uploading state.
  Item.SetUploading(false);
  switch (result) {
    case udrStored:
      // Handled items are not waiting, so the save below removes this one from disk.
      Item.SetHandled(true);
      FLog->Log("Journal data stored, " + JournalText(Item));
      // Only an item whose user was told about a delay gets the success notice.
      if (Item.Told())
        TAppServer::ShowNotification(kNoticeTitle, "The email filed with journal " +
                                                       std::to_string(Item.JournalOID()) +
                                                       " has been stored on the Kavex App Server.");
      SaveQueStore();
      // The server has just answered, so items already waiting after a failure are retried at
      // once.
      MakeWaitingItemsDue();
      break;
    // A refusal is final: the item is dropped with a notice and never retried.
    case udrRefused:
      DropQueued(Item,
                 "the Kavex App Server did not keep the data of journal " +
                     std::to_string(Item.JournalOID()),
                 true);
      break;
    case udrFailed: {
      // The delay comes from the attempt count, so each failure schedules the next try from the
      // count after that attempt.
      const std::int64_t delay = QueRetryDelaySeconds(Item.Attempts(), FRetrySeconds);
      Item.SetNextTry(ClockSeconds() + delay);
      FLog->Log("Journal data not stored, " + JournalText(Item) + ", tried again in " +
                std::to_string(delay) + " s");
      // The delay notice appears once per item. Told is saved, so it stays shown once across
      // restarts too.
      if (!Item.Told()) {
        Item.SetTold(true);
        TAppServer::ShowNotification(
            kNoticeTitle, "The email filed with journal " + std::to_string(Item.JournalOID()) +
                              " could not be stored on the Kavex App Server yet; it will be tried "
                              "again.");
      }
      SaveQueStore();
      break;
    }
  }
}

// Dropped items are not waiting, so the save below removes this one from disk.
void TAddInModule::DropQueued(TQueEmailItem& Item, const std::string& Why, bool Tell) {
  Item.SetDropped(true);
  FLog->Log("Sent email dropped from the queue, " + JournalText(Item) + ": " + Why);
  if (Tell)
    TAppServer::ShowNotification(kNoticeTitle, "The email filed with journal " +
                                                   std::to_string(Item.JournalOID()) +
                                                   " will not be uploaded: " + Why + ".");
  SaveQueStore();
}

std::shared_ptr<outlook::MailItem> TAddInModule::FindSentCopy(const std::string& EmailGuid) {
  const std::shared_ptr<outlook::Application>& app = HostApplication();
  if (!app || EmailGuid.empty()) return nullptr;
  const std::shared_ptr<outlook::Items> items =
      app->GetNamespace("MAPI")->GetDefaultFolder(outlook::olFolderSentMail)->Items();
  // The newest copies are last.
  for (int index = items->Count(); index >= 1; --index) {
    // The cast skips anything in Sent Items that is not a mail item.
    const auto mail = std::dynamic_pointer_cast<outlook::MailItem>(items->Item(index));
    // Scanning from the end returns the last matching copy in the folder.
    if (mail && FPropAccess->GetItemGuid(mail) == EmailGuid) return mail;
  }
  return nullptr;
}

void TAddInModule::RetryDueQueuedItem() {
  // The tick does nothing unless the durable queue is on and every collaborator is present.
  if (!FDurableQueue || !FLog || !FAppServer || !FPropAccess || !FEmailControler ||
      !FQueEmailItemList)
    return;
  // At most one due item is handled per call, so a long queue is spread over many ticks.
  TQueEmailItem* item = FQueEmailItemList->GetDueItem(ClockSeconds());
  if (item == nullptr) return;
  // No return lies between En and Ex, so the pair stays matched unless a call throws.
  FLog->En("RetryDueQueuedItem");
  const std::shared_ptr<outlook::MailItem> mail = FindSentCopy(item->EmailGuid());
  if (!mail) {
    // A missed start-up is counted only the first time an item is searched in a run. QueueJournal
    // sets the flag for items queued in this run, so they never count a miss.
    if (!item->SearchedThisRun()) {
      item->SetSearchedThisRun(true);
      item->SetMissedStartups(item->MissedStartups() + 1);
    }
    // Age is measured on the wall clock from FirstQueued, so time spent with the host closed
    // counts as well.
    const bool tooOld = WallSeconds() - item->FirstQueued() > kQueMaxAgeSeconds;
    // The item is dropped after kQueMaxMissedStartups runs without a copy, or once it is too old.
    // Otherwise it backs off like a failed upload.
    if (item->MissedStartups() >= kQueMaxMissedStartups || tooOld) {
      DropQueued(*item, "its sent copy was not found in Sent Items", true);
    } else {
      item->SetAttempts(item->Attempts() + 1);
      item->SetNextTry(ClockSeconds() + QueRetryDelaySeconds(item->Attempts(), FRetrySeconds));
      FLog->Log("Sent copy not found yet, " + JournalText(*item));
      SaveQueStore();
    }
  } else if (IsCollectionEmail(FPropAccess->GetJournalInfo(mail), FLog.get())) {
    DropQueued(*item, "it goes to the Kavex Email Manager", false);
  } else {
    item->SetSearchedThisRun(true);
    // Finding the copy clears the miss count, so later misses start again from zero.
    item->SetMissedStartups(0);
    UploadQueued(*item, mail);
  }
  FLog->Ex("RetryDueQueuedItem");
}

bool TAddInModule::IsCollectionEmail(const std::string& JournalInfo, TLogger* Log) {
  // Empty journal info has no parents, so it is not a collection.
  if (JournalInfo.empty()) return false;
  TSYSJournalInfoList parents;
  parents.SetState(JournalInfo);
  Log->Log(std::to_string(parents.Count()));
  bool collection = false;
  // The loop does not stop at the first match, so every collection parent is logged.
  for (int index = 0; index < parents.Count(); ++index) {
    switch (parents.GetItem(index).ParentType()) {
      case blCollection:
        Log->Log("**blCollection Email**");
        collection = true;
        break;
      case blCollContacts:
        Log->Log("**blCollContacts Email**");
        collection = true;
        break;
      case blCollCase:
        Log->Log("**blCollCase Email**");
        collection = true;
        break;
      case blCollEvent:
        Log->Log("**blCollEvent Email**");
        collection = true;
        break;
      default:
        break;
    }
  }
  return collection;
}

}  // namespace kavex
