// Process start and wait: arguments without a shell, folder, exit codes, time-outs, reaping.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "SystemTestSupport.h"
#include "platform/windows/system/FakeProcessStarter.h"
#include "platform/windows/system/Process.h"

namespace kavex::platform::windows {
namespace {

using testing::FreshFolder;
using testing::ReadFile;
using testing::WriteFile;
namespace fs = std::filesystem;
using std::chrono::milliseconds;

constexpr milliseconds kLongWait = std::chrono::minutes(2);

// An empty folder is the default for tests that do not care about the working folder.
std::unique_ptr<IProcess> StartChild(std::vector<std::string> arguments, fs::path folder = {}) {
  return SpawnProcessStarter().Start({KAVEX_TEST_CHILD, std::move(arguments), std::move(folder)});
}

// Polls a condition of another process with a deadline.
template <typename Condition>
bool Eventually(Condition condition) {
  // This polls every 10 ms until the condition holds or kLongWait passes. The deadline is only
  // checked after a failed check.
  const auto deadline = std::chrono::steady_clock::now() + kLongWait;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(milliseconds(10));
  }
  return true;
}

struct ExitCase {
  const char* Label;
  std::vector<std::string> Arguments;
  int ExitCode;
  friend void PrintTo(const ExitCase& row, std::ostream* os) { *os << row.Label; }
};

class ProcessExitTest : public ::testing::TestWithParam<ExitCase> {};

TEST_P(ProcessExitTest, reportsTheExitCode) {
  auto process = StartChild(GetParam().Arguments);
  ASSERT_TRUE(process->WaitForExit(kLongWait, {}));
  EXPECT_EQ(process->ExitCode(), GetParam().ExitCode);
}

// Exit code 200 checks that codes above 127 come back unchanged.
INSTANTIATE_TEST_SUITE_P(Cases, ProcessExitTest,
                         ::testing::Values(ExitCase{"success", {"exit", "0"}, 0},
                                           ExitCase{"failure_code", {"exit", "3"}, 3},
                                           ExitCase{"large_code", {"exit", "200"}, 200}),
                         [](const auto& row) { return std::string(row.param.Label); });

TEST(ProcessTest, passesArgumentsUnchangedWithoutAShell) {
  const auto out = FreshFolder() / "args.txt";
  const std::vector<std::string> arguments = {
      "/VERYSILENT", "two words", "\"quoted\"", "$HOME",   "a;b|c",    "*",     "",
      "ends\\",      "a\\\"b",    "tab\there",  "x\\\\ y", "Zo\u00EB", "%PATH%"};
  std::vector<std::string> childArguments = {"args", out.string()};
  childArguments.insert(childArguments.end(), arguments.begin(), arguments.end());

  auto process = StartChild(childArguments);
  ASSERT_TRUE(process->WaitForExit(kLongWait, {}));

  std::string expected;
  // The child writes one argument per line, so the empty argument still adds its own "\n".
  for (const auto& argument : arguments) expected += argument + "\n";
  EXPECT_EQ(ReadFile(out), expected);
}

TEST(ProcessTest, runsInTheWorkingFolder) {
  const auto folder = FreshFolder();
  auto process = StartChild({"cwd", (folder / "cwd.txt").string()}, folder);
  ASSERT_TRUE(process->WaitForExit(kLongWait, {}));
  // The child writes its working folder. equivalent accepts any spelling of the same folder.
  EXPECT_TRUE(fs::equivalent(ReadFile(folder / "cwd.txt"), folder));
}

TEST(ProcessTest, startFailuresAreErrors) {
  const auto folder = FreshFolder();
  // Both a missing program and an existing program with a missing working folder fail inside Start
  // and throw, rather than giving an exit code.
  EXPECT_THROW(SpawnProcessStarter().Start({folder / "missing.exe", {}, {}}), ProcessStartError);
  EXPECT_THROW(SpawnProcessStarter().Start({KAVEX_TEST_CHILD, {"exit", "0"}, folder / "missing"}),
               ProcessStartError);
}

TEST(ProcessTest, timeOutLeavesItRunningWhileMessagesFlow) {
  const auto release = FreshFolder() / "release";
  auto process = StartChild({"wait-for", release.string()});
  int pumped = 0;

  // Waiting 300 ms with a check every 100 ms gives three checks, each followed by one pump call.
  // The wait returns false because the child is still waiting for the release file.
  EXPECT_FALSE(process->WaitForExit(
      milliseconds(300), [&] { ++pumped; }, milliseconds(100)));
  EXPECT_EQ(pumped, 3) << "one pump step after each of the three checks";
  EXPECT_FALSE(process->HasExited());
  // There is no exit code while the child runs.
  EXPECT_EQ(process->ExitCode(), std::nullopt);

  // Creating the release file lets the child end. The test expects it to end with code 7.
  WriteFile(release, "");
  ASSERT_TRUE(process->WaitForExit(kLongWait, [&] { ++pumped; }));
  EXPECT_EQ(process->ExitCode(), 7);
}

TEST(ProcessTest, droppedChildIsLeftRunningAndReapedOnceItEnds) {
  const auto release = FreshFolder() / "release";
  auto process = StartChild({"wait-for", release.string()});
  // Destroying the handle does not stop the child. ReapAbandonedProcesses reports one abandoned
  // child still running.
  process.reset();
  EXPECT_EQ(ReapAbandonedProcesses(), 1) << "dropping the handle must not stop the process";

  WriteFile(release, "");
  // After the release, polling until the count reaches 0 shows the ended child was reaped.
  EXPECT_TRUE(Eventually([] { return ReapAbandonedProcesses() == 0; }));
}

TEST(FakeProcessStarterTest, recordsStartsAndCountsChecksWithoutSleeping) {
  FakeProcessStarter starter;
  // With nullopt, the fake process never ends.
  starter.SetBehaviour(std::nullopt);
  int pumped = 0;

  auto process = starter.Start({"/opt/setup.exe", {"/VERYSILENT"}, "/opt"});

  // A 20 s wait gives 200 checks, so the default interval is 100 ms. The fake only counts these
  // checks and returns at once.
  EXPECT_FALSE(process->WaitForExit(std::chrono::seconds(20), [&] { ++pumped; }));
  EXPECT_EQ(starter.Checks(), 200);
  EXPECT_EQ(pumped, 200);
  ASSERT_EQ(starter.Started().size(), 1u);
  EXPECT_EQ(starter.Started()[0].Program, "/opt/setup.exe");
  EXPECT_THAT(starter.Started()[0].Arguments, ::testing::ElementsAre("/VERYSILENT"));
  EXPECT_EQ(starter.Started()[0].WorkingFolder, "/opt");
}

TEST(FakeProcessStarterTest, endsAfterTheScriptedChecksOrFailsToStart) {
  FakeProcessStarter starter;
  // SetBehaviour(3, 5) makes the process end after 3 checks with exit code 5.
  starter.SetBehaviour(3, 5);
  auto process = starter.Start({"/opt/setup.exe", {}, {}});
  EXPECT_TRUE(process->WaitForExit(std::chrono::seconds(20), {}));
  EXPECT_EQ(starter.Checks(), 3);
  EXPECT_EQ(process->ExitCode(), 5);

  // After SetStartFailure, Start throws ProcessStartError.
  starter.SetStartFailure("No such file or directory");
  EXPECT_THROW(starter.Start({"/opt/setup.exe", {}, {}}), ProcessStartError);
}

}  // namespace
}  // namespace kavex::platform::windows
