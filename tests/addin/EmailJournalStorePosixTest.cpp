// The queue's store where an earlier file and folder let others read: narrowed to the user again.
// Linux only: Wine keeps no access list set on an existing folder (the README's table of Wine's
// differences); a new file and folder are private in both builds (EmailJournalStoreTest.cpp).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "src/addin/untEmailJournalQue.h"
#include "src/addin/untEmailJournalStore.h"
#include "tests/addin/EmailJournalStoreFixture.h"
#include "tests/support/PrivateEntry.h"

namespace kavex::test {
namespace {

namespace fs = std::filesystem;

TEST_F(EmailJournalStoreTest, ASavedFileIsReplacedWholeEvenWhereOthersCouldRead) {
  fs::create_directories(file.parent_path());
  std::ofstream(file) << "old";
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                            fs::perms::others_read);
  fs::permissions(file.parent_path(), fs::perms::owner_all | fs::perms::group_read |
                                          fs::perms::group_exec | fs::perms::others_read |
                                          fs::perms::others_exec);
  TQueEmailItemList queue;
  queue.Add("{A}", 1).SetDurable(true);
  TEmailJournalStore(file).Save(queue);
  EXPECT_EQ(test_support::WhyNotPrivate(file), "");
  EXPECT_EQ(test_support::WhyNotPrivate(file.parent_path()), "");
  EXPECT_EQ(TEmailJournalStore(file).Load().Items.size(), 1u);
}

}  // namespace
}  // namespace kavex::test
