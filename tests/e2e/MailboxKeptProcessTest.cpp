// kavex-outlook keeps its mailbox between runs: a mail sent in one run is found in Sent Items by
// the next, even when the first was killed; a damaged store is set aside and told; --fresh-mailbox
// leaves the kept mailbox alone.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/e2e/E2eProcess.h"

namespace kavex::e2e {
namespace {

const std::string kSubject = "Kept: Acme v. Widget Co.";

std::filesystem::path writeScript(const std::filesystem::path& folder, const std::string& name,
                                  const std::string& text) {
  const auto script = folder / name;
  std::ofstream(script) << text;
  return script;
}

std::string openSentScript() {
  return "open \"Sent Items\" \"" + kSubject + "\"\nexpect edtSubject \"" + kSubject +
         "\"\nexpect edtTo \"legal@acme.example\"\n";
}

// The first run is killed right after the send: nothing but the change itself kept the mail.
TEST(MailboxKeptProcessTest, ASentMailIsFoundAgainAfterTheHostWasKilled) {
  const auto folder = ScratchFolder("mailbox_kept_killed");
  // The test's own data folder (the host inherits it from the test's environment).
  const char* data = std::getenv("XDG_DATA_HOME");
  ASSERT_NE(data, nullptr);
  const auto store = std::filesystem::path(data) / "kavex-outlook" / "mailbox.json";
  std::filesystem::remove_all(store.parent_path());

  const auto send =
      writeScript(folder, "send.walk",
                  "compose\ntype edtTo \"legal@acme.example\"\ntype edtSubject \"" + kSubject +
                      "\"\ntype memBody \"Dear Counsel,\"\npress btnSend\n"
                      "say \"sent\"\nwait 600\n");
  {
    TBackgroundProcess host({KAVEX_OUTLOOK, "--headless", "--script", send.string()},
                            folder / "first.txt");
    ASSERT_TRUE(WaitUntil([&] {
      return ReadFile(folder / "first.txt").find("kavex-outlook: sent\n") != std::string::npos;
    })) << ReadFile(folder / "first.txt");
    ASSERT_TRUE(host.Signal(SIGKILL));
    host.Stop();
  }
  struct stat info {};
  ASSERT_EQ(::stat(store.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  const TRunResult again =
      RunProgram({KAVEX_OUTLOOK, "--headless", "--step-timeout", "5", "--script",
                  writeScript(folder, "open.walk", openSentScript()).string()},
                 folder);
  EXPECT_EQ(again.ExitCode, 0) << again.Out << again.Err;
  EXPECT_EQ(MissingInOrder(again.Out, {"mailbox read from " + store.string(),
                                       "step 1: open \"Sent Items\"", "walk-through done"}),
            "")
      << again.Out;

  // A fresh mailbox neither reads nor writes the kept one.
  const std::string kept = ReadFile(store);
  const TRunResult fresh =
      RunProgram({KAVEX_OUTLOOK, "--headless", "--fresh-mailbox", "--step-timeout", "0.5",
                  "--script", writeScript(folder, "fresh.walk", openSentScript()).string()},
                 folder);
  EXPECT_EQ(fresh.ExitCode, 2) << fresh.Out << fresh.Err;
  EXPECT_NE(fresh.Err.find("no item \"" + kSubject + "\" in Sent Items"), std::string::npos)
      << fresh.Err;
  EXPECT_EQ(ReadFile(store), kept);
}

TEST(MailboxKeptProcessTest, ADamagedStoreIsSetAsideAndTheSamplesAreUsed) {
  const auto folder = ScratchFolder("mailbox_kept_damaged");
  const auto store = folder / "data" / "kavex-outlook" / "mailbox.json";
  std::filesystem::create_directories(store.parent_path());
  std::ofstream(store) << "{\"format\": \"kavex-outlook mailbox\", \"folders\": [";

  const TRunResult run =
      RunProgram({KAVEX_OUTLOOK, "--headless", "--step-timeout", "5", "--script",
                  writeScript(folder, "open.walk",
                              "open \"Inbox\" \"Re: Lease dispute - draft settlement terms\"\n"
                              "expect edtSubject \"Re: Lease dispute - draft settlement terms\"\n")
                      .string()},
                 folder, {"XDG_DATA_HOME=" + (folder / "data").string()});
  EXPECT_EQ(run.ExitCode, 0) << run.Out << run.Err;
  EXPECT_NE(run.Err.find("kavex-outlook: the kept mailbox " + store.string() + " is damaged ("),
            std::string::npos)
      << run.Err;
  int setAside = 0;
  for (const auto& entry : std::filesystem::directory_iterator(store.parent_path())) {
    if (entry.path().filename().string().starts_with("mailbox.json.damaged-")) {
      ++setAside;
      EXPECT_EQ(ReadFile(entry.path()), "{\"format\": \"kavex-outlook mailbox\", \"folders\": [");
      EXPECT_NE(run.Err.find("set aside as " + entry.path().string()), std::string::npos);
    }
  }
  EXPECT_EQ(setAside, 1);
  // The samples the host started with are kept in a new store.
  EXPECT_NE(ReadFile(store).find("Re: Lease dispute - draft settlement terms"), std::string::npos);
}

}  // namespace
}  // namespace kavex::e2e
