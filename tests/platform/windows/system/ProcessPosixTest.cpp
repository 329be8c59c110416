// Process start and wait on Linux: a signal's end, descriptors kept from the child, reaping.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include "SystemTestSupport.h"
#include "platform/windows/system/Process.h"

namespace kavex::platform::windows {
namespace {

using testing::FreshFolder;
using testing::ReadFile;
using testing::WriteFile;
namespace fs = std::filesystem;

constexpr std::chrono::milliseconds kLongWait = std::chrono::minutes(2);

// The working folder is left empty in these tests.
std::unique_ptr<IProcess> StartChild(std::vector<std::string> arguments) {
  return SpawnProcessStarter().Start({KAVEX_TEST_CHILD, std::move(arguments), {}});
}

TEST(ProcessPosixTest, aChildEndedBySignalGives128PlusTheSignal) {
  auto process = StartChild({"signal"});
  ASSERT_TRUE(process->WaitForExit(kLongWait, {}));
  // An end by signal is reported as 128 plus the signal number; SIGTERM is 15, so this gives 143.
  EXPECT_EQ(process->ExitCode(), 128 + SIGTERM);
  // Signal 0 only checks whether the pid exists. -1 shows the ended child was waited for and no
  // zombie is left.
  EXPECT_EQ(kill(process->ProcessId(), 0), -1) << "the ended child was not reaped";
}

TEST(ProcessPosixTest, childGetsNoOtherDescriptorOfTheCaller) {
  const auto folder = FreshFolder();
  // The descriptor is opened without O_CLOEXEC, so only the starter can keep it away from the
  // child. Its number is passed so the child can check it.
  const int inherited = open((folder / "open.txt").c_str(), O_WRONLY | O_CREAT, 0600);
  ASSERT_GE(inherited, 0);
  auto process = StartChild({"fd", (folder / "fd.txt").string(), std::to_string(inherited)});
  const bool ended = process->WaitForExit(kLongWait, {});
  // It is closed before the asserts so that an early return from ASSERT_TRUE cannot leave it open.
  close(inherited);
  ASSERT_TRUE(ended);
  // The child must report the passed descriptor number as closed.
  EXPECT_EQ(ReadFile(folder / "fd.txt"), "closed");
}

}  // namespace
}  // namespace kavex::platform::windows
