// A store file of the test's own, in a folder not yet made.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>

namespace kavex::test {

class EmailJournalStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = std::filesystem::temp_directory_path() / "store" /
             ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::remove_all(folder);
    file = folder / "Kavex" / "SentEmailQueue.json";
  }
  std::filesystem::path folder, file;
};

}  // namespace kavex::test
