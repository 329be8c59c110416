// kavex-outlook and kavex-outlook-console as real processes: each loads an add-in only through its
// registration, in order.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/E2eProcess.h"

namespace kavex::e2e {
namespace {

// How the add-in's registration stands before the host starts: registered, registered and then
// undone with kavex-regsvr /u, or registered with its library file deleted afterwards, so the
// registration names a file that is gone.
enum class Setup { Registered, RegisteredThenUnregistered, LibraryRemoved };

// Windowed runs kavex-outlook headless with a fresh mailbox; Console runs kavex-outlook-console;
// both are given half a second of run time.
enum class Host { Windowed, Console };

// One row of the suite; Name serves as the scratch folder's name and the test's name.
struct HostCase {
  const char* Name;
  Host Program;
  Setup Before;
  std::vector<std::string> OutInOrder;  // what the host tells, in this order
  // A fragment that must not appear in stdout; left empty, the check is skipped.
  std::string NotInOut;
  // A fragment that must appear in stderr; left empty, the check is skipped.
  std::string InErr;
  // Lets gtest show the row by its name in failure messages instead of dumping its bytes.
  friend void PrintTo(const HostCase& row, std::ostream* os) { *os << row.Name; }
};

class HostProcessTest : public ::testing::TestWithParam<HostCase> {};

TEST_P(HostProcessTest, loadsOnlyWhatIsRegisteredAndStopsInOrder) {
  const HostCase& c = GetParam();
  // The folder comes back empty, so copy_file below finds no leftover library from an earlier run
  // in the way.
  const auto folder = ScratchFolder(c.Name);
  // A copy of its own, so removing it or its registration touches this case only.
  const auto library = folder / "libKavexTestAddin.so";
  std::filesystem::copy_file(KAVEX_TEST_ADDIN, library);
  // And a registry of its own.
  const std::vector<std::string> env{"KAVEX_REGISTRY_DIR=" + (folder / "registry").string()};

  // Every case registers first, so unregistered and removed differ from registered by one later
  // step; env keeps the writes in this case's registry.
  ASSERT_EQ(RunProgram({KAVEX_REGSVR, "/s", library.string()}, folder, env).ExitCode, 0);
  if (c.Before == Setup::RegisteredThenUnregistered) {
    ASSERT_EQ(RunProgram({KAVEX_REGSVR, "/u", "/s", library.string()}, folder, env).ExitCode, 0);
  }
  // The registration still names this path, so the host must find the file missing, skip the
  // add-in and say so on stderr.
  if (c.Before == Setup::LibraryRemoved) std::filesystem::remove(library);

  const std::vector<std::string> command =
      c.Program == Host::Windowed
          ? std::vector<std::string>{KAVEX_OUTLOOK, "--headless", "--fresh-mailbox",
                                     "--run-seconds", "0.5"}
          : std::vector<std::string>{KAVEX_OUTLOOK_CONSOLE, "--run-seconds", "0.5"};
  // The default 120-second limit applies; a host that ignores --run-seconds is killed and its exit
  // code becomes 128 plus the signal.
  const TRunResult run = RunProgram(command, folder, env);
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  // Empty means every fragment appeared, each after the one before; otherwise the first missing
  // fragment is shown beside the whole output.
  EXPECT_EQ(MissingInOrder(run.Out, c.OutInOrder), "") << run.Out;
  if (!c.NotInOut.empty()) {
    EXPECT_EQ(run.Out.find(c.NotInOut), std::string::npos) << run.Out;
  }
  if (!c.InErr.empty()) {
    EXPECT_NE(run.Err.find(c.InErr), std::string::npos) << run.Err;
  }
}

// The name generator uses Name, so a failing row reads as, for example,
// Registrations/HostProcessTest.loadsOnlyWhatIsRegisteredAndStopsInOrder/console_registered.
INSTANTIATE_TEST_SUITE_P(
    Registrations, HostProcessTest,
    ::testing::Values(
        HostCase{
            "registered",
            Host::Windowed,
            Setup::Registered,
            {"(headless)", "add-in KavexTestAddin.Test_Addin (\"Kavex Test Add-in\") loaded from ",
             "add-in KavexTestAddin.Test_Addin connected", "started with 1 add-in(s) connected",
             "ribbon tab \"Home\" (TabHome)", "button \"New Email\" (btnNewEmail)", "stopping",
             "add-in KavexTestAddin.Test_Addin disconnected",
             "add-in KavexTestAddin.Test_Addin unloaded", "stopped"},
            "",
            ""},
        HostCase{"unregistered",
                 Host::Windowed,
                 Setup::RegisteredThenUnregistered,
                 {"started with 0 add-in(s) connected", "stopped"},
                 "KavexTestAddin",
                 ""},
        HostCase{"library_removed",
                 Host::Windowed,
                 Setup::LibraryRemoved,
                 {"started with 0 add-in(s) connected", "stopped"},
                 "loaded from",
                 "add-in skipped: The add-in KavexTestAddin.Test_Addin could not be loaded"},
        // The console client: the same host without windows, so no ribbon to describe.
        HostCase{
            "console_registered",
            Host::Console,
            Setup::Registered,
            {"kavex-outlook-console: mailbox of ",
             "kavex-outlook-console: add-in KavexTestAddin.Test_Addin (\"Kavex Test Add-in\") "
             "loaded from ",
             "add-in KavexTestAddin.Test_Addin connected", "started with 1 add-in(s) connected",
             "run time is up", "stopping", "add-in KavexTestAddin.Test_Addin disconnected",
             "add-in KavexTestAddin.Test_Addin unloaded", "kavex-outlook-console: stopped"},
            "ribbon tab",
            ""},
        HostCase{
            "console_library_removed",
            Host::Console,
            Setup::LibraryRemoved,
            {"started with 0 add-in(s) connected", "stopped"},
            "loaded from",
            "kavex-outlook-console: add-in skipped: The add-in KavexTestAddin.Test_Addin could "
            "not be loaded"}),
    [](const ::testing::TestParamInfo<HostCase>& row) { return std::string(row.param.Name); });

}  // namespace
}  // namespace kavex::e2e
