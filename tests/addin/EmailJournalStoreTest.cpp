// The sent-email queue's store on disk: round trip, private atomic replacement, a damaged file set
// aside; and the retry policy's intervals.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/windows/files/FileText.h"
#include "src/addin/untEmailJournalQue.h"
#include "src/addin/untEmailJournalStore.h"
#include "tests/addin/EmailJournalStoreFixture.h"
#include "tests/support/PrivateEntry.h"

namespace kavex::test {
namespace {

namespace fs = std::filesystem;

// Only durable items that are neither handled nor dropped are written. Of the five added, {A} and
// {B} come back in their order, with every counter and flag they were saved with.
TEST_F(EmailJournalStoreTest, WaitingItemsComeBackAsTheyWereSaved) {
  TQueEmailItemList queue;
  TQueEmailItem& first = queue.Add("{A}", 11);
  first.SetDurable(true);
  first.SetAttempts(3);
  first.SetFirstQueued(1'700'000'000);
  first.SetMissedStartups(1);
  first.SetTold(true);
  queue.Add("{B}", 12).SetDurable(true);
  TQueEmailItem& handled = queue.Add("{C}", 13);
  handled.SetDurable(true);
  handled.SetHandled(true);
  TQueEmailItem& dropped = queue.Add("{D}", 14);
  dropped.SetDurable(true);
  dropped.SetDropped(true);
  queue.Add("{E}", 15);  // not durable: an incoming mail's journal

  TEmailJournalStore store(file);
  store.Save(queue);
  const TEmailJournalStoreContents back = TEmailJournalStore(file).Load();

  EXPECT_TRUE(back.Damage.empty());
  ASSERT_EQ(back.Items.size(), 2u);
  EXPECT_EQ(back.Items[0].EmailGuid(), "{A}");
  EXPECT_EQ(back.Items[0].JournalOID(), 11);
  EXPECT_EQ(back.Items[0].Attempts(), 3);
  EXPECT_EQ(back.Items[0].FirstQueued(), 1'700'000'000);
  EXPECT_EQ(back.Items[0].MissedStartups(), 1);
  EXPECT_TRUE(back.Items[0].Told());
  // Waiting holds here because the item was saved unhandled and undropped.
  EXPECT_TRUE(back.Items[0].Waiting());
  EXPECT_EQ(back.Items[1].EmailGuid(), "{B}");
  EXPECT_FALSE(back.Items[1].Told());
  // The user's alone, and no temporary file left beside it.
  EXPECT_EQ(test_support::WhyNotPrivate(file), "");
  EXPECT_EQ(test_support::WhyNotPrivate(file.parent_path()), "");
  // The fixture gives a fresh folder, so the one entry can only be the store file itself.
  int entries = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(file.parent_path())) ++entries;
  EXPECT_EQ(entries, 1);
}

// A missing file loads as an empty queue. A save whose only item has since been handled still
// writes the file, with no items in it.
TEST_F(EmailJournalStoreTest, NoFileIsAnEmptyQueueAndAnEmptyQueueIsWritten) {
  TEmailJournalStore store(file);
  EXPECT_TRUE(store.Load().Items.empty());
  TQueEmailItemList queue;
  queue.Add("{A}", 1).SetDurable(true);
  store.Save(queue);
  queue.Items(0).SetHandled(true);
  store.Save(queue);
  EXPECT_TRUE(store.Load().Items.empty());
  EXPECT_TRUE(fs::exists(file));
}

// Each row is damage of its own kind: text cut short, bytes that are not JSON, a field of the
// wrong type, a zero journal OID, or a version other than 1.
TEST_F(EmailJournalStoreTest, ADamagedFileIsSetAsideAndReadsAsEmpty) {
  const struct {
    const char* name;
    std::string text;
  } rows[] = {
      {"cut short", R"({"version": 1, "items": [{"guid": "{A}", "journ)"},
      {"not JSON", "\x01\x02garbage"},
      {"a number as text", R"({"version": 1, "items": [{"guid": "{A}", "journalOID": "x",
        "handled": false, "attempts": 0, "firstQueued": 0, "missedStartups": 0, "told": false}]})"},
      {"no journal", R"({"version": 1, "items": [{"guid": "{A}", "journalOID": 0,
        "handled": false, "attempts": 0, "firstQueued": 0, "missedStartups": 0, "told": false}]})"},
      {"another version", R"({"version": 9, "items": []})"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // The folder is emptied for each row, so the set-aside file checked below is this row's own.
    fs::remove_all(folder);
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << row.text;

    const TEmailJournalStoreContents contents = TEmailJournalStore(file).Load();

    EXPECT_TRUE(contents.Items.empty());
    EXPECT_FALSE(contents.Damage.empty());
    // The damaged file is moved, not copied. Its path is gone, and the set-aside copy in the same
    // folder holds exactly the bytes written.
    EXPECT_FALSE(fs::exists(file));
    ASSERT_FALSE(contents.SetAside.empty());
    EXPECT_EQ(contents.SetAside.parent_path(), file.parent_path());
    EXPECT_TRUE(contents.SetAside.filename().string().starts_with("SentEmailQueue.json.damaged-"))
        << contents.SetAside;
    EXPECT_EQ(platform::windows::ReadFileText(contents.SetAside).value_or(""), row.text);
  }
}

// The default wait is 30 s for 0 and 1 attempts and doubles with each attempt after that: 2 gives
// 60, 3 gives 120, 6 gives 960. 7 would give 1920, which is capped at 1800.
TEST(EmailJournalQueRetry, TheWaitDoublesFromHalfAMinuteToHalfAnHour) {
  const struct {
    int attempts;
    std::int64_t seconds;
  } rows[] = {{0, 30}, {1, 30}, {2, 60}, {3, 120}, {6, 960}, {7, 1800}, {8, 1800}, {100, 1800}};
  for (const auto& row : rows)
    EXPECT_EQ(QueRetryDelaySeconds(row.attempts), row.seconds) << row.attempts;
}

// With a first wait given, the wait is first times 2 to the power of (attempts minus 1), capped at
// 1800. For example, 3 attempts from 2 gives 8. A first wait of zero or less falls back to 30 s,
// so 2 attempts with -5 gives 60.
TEST(EmailJournalQueRetry, ASetFirstWaitDoublesUpToHalfAnHour) {
  const struct {
    int attempts;
    std::int64_t first;
    std::int64_t seconds;
  } rows[] = {{1, 2, 2},  {2, 2, 4},   {3, 2, 8},       {12, 2, 1800},
              {1, 0, 30}, {2, -5, 60}, {1, 1800, 1800}, {2, 1000, 1800}};
  for (const auto& row : rows)
    EXPECT_EQ(QueRetryDelaySeconds(row.attempts, row.first), row.seconds)
        << row.attempts << " " << row.first;
}

// GetDueItem returns the earliest-added durable, waiting item that is not uploading and whose next
// try is at or before the given time.
TEST(EmailJournalQueRetry, TheDueItemIsTheFirstWaitingOneNotUnderWay) {
  TQueEmailItemList queue;
  queue.Add("{seed}", 1);  // not durable: never retried
  TQueEmailItem& uploading = queue.Add("{A}", 2);
  uploading.SetDurable(true);
  uploading.SetUploading(true);
  TQueEmailItem& later = queue.Add("{B}", 3);
  later.SetDurable(true);
  later.SetNextTry(100);
  TQueEmailItem& due = queue.Add("{C}", 4);
  due.SetDurable(true);
  due.SetNextTry(50);
  EXPECT_EQ(queue.GetDueItem(99), &due);
  // At 100 both {B} and {C} are due, and {B} wins because it was added first.
  EXPECT_EQ(queue.GetDueItem(100), &later);
  EXPECT_EQ(queue.GetDueItem(49), nullptr);
  // WaitingCount includes the item under way, so it is 3 here.
  EXPECT_EQ(queue.WaitingCount(), 3);
  due.SetHandled(true);
  later.SetDropped(true);
  // With {C} handled and {B} dropped, only {A} waits, and it is uploading, so nothing is due even
  // at 1000.
  EXPECT_EQ(queue.GetDueItem(1000), nullptr);
  EXPECT_EQ(queue.WaitingCount(), 1);
}

}  // namespace
}  // namespace kavex::test
