// The host process's command-line parameters with Windows' ParamCount/ParamStr meaning.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "SystemTestSupport.h"
#include "platform/windows/system/CommandLine.h"
#include "platform/windows/system/ModuleFile.h"
#include "platform/windows/system/Process.h"

namespace kavex::platform::windows {
namespace {

using testing::FreshFolder;
using testing::ReadFile;

// The child is started with five parameters, including an empty one and one with a space. It
// writes ParamCount and then ParamStr(0) through ParamStr(5), one per line, so the expected text
// shows that both odd parameters survive intact and are counted.
TEST(CommandLineTest, readsTheProcessParametersWithoutTheProgramName) {
  const auto out = FreshFolder() / "cmdline.txt";
  auto child = SpawnProcessStarter().Start(
      {KAVEX_TEST_CHILD, {"cmdline", out.string(), "-TA|trace.csl", "", "two words"}, {}});
  // The assertion is fatal, so a child that never exits stops the test before it reads a file that
  // may not exist.
  ASSERT_TRUE(child->WaitForExit(std::chrono::minutes(2), {}));

  // ParamStr(0) is compared with the canonical program path, so relative parts or links in
  // KAVEX_TEST_CHILD are resolved first.
  const std::string program = std::filesystem::canonical(KAVEX_TEST_CHILD).string();
  EXPECT_EQ(ReadFile(out),
            "5\n" + program + "\ncmdline\n" + out.string() + "\n-TA|trace.csl\n\ntwo words\n");
}

// Index 0 is the program, 1 to ParamCount are the parameters, and any other index, negative ones
// included, gives an empty string.
TEST(CommandLineTest, paramStrOutsideTheParametersIsEmpty) {
  const CommandLine commandLine("/opt/host", {"/DONOTDECRYPT"});
  EXPECT_EQ(commandLine.ParamCount(), 1);
  EXPECT_EQ(commandLine.ParamStr(0), "/opt/host");
  EXPECT_EQ(commandLine.ParamStr(1), "/DONOTDECRYPT");
  EXPECT_EQ(commandLine.ParamStr(2), "");
  EXPECT_EQ(commandLine.ParamStr(-1), "");
}

// SetHostCommandLine replaces what HostCommandLine returns for the whole process.
// ResetHostCommandLine must run afterwards so that later tests again see the real command line and
// program file name.
TEST(CommandLineTest, testsCanSetTheHostCommandLine) {
  SetHostCommandLine(CommandLine("/opt/host", {"-DONOTDECRYPT=yes"}));
  EXPECT_THAT(HostCommandLine().Parameters(), ::testing::ElementsAre("-DONOTDECRYPT=yes"));

  ResetHostCommandLine();
  EXPECT_EQ(HostCommandLine().Parameters(), ReadProcessCommandLine().Parameters());
  EXPECT_EQ(HostCommandLine().ParamStr(0), ProgramFileName().string());
}

}  // namespace
}  // namespace kavex::platform::windows
