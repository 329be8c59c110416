// The Settings dialog of the real add-in, opened from the ribbon of kavex-outlook and walked
// through by script against kavex-appserver: log in at once, the log view, a port refused with the
// typing kept, then OK saving everything and asking for a restart.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "appserver/AppServerWorld.h"
#include "src/server/untAppServer.h"
#include "tests/e2e/E2eProcess.h"

namespace kavex::e2e {
namespace {

// The test registers a copy of the add-in library with kavex-regsvr, then runs kavex-outlook
// headless on a script that drives the Settings dialog. The dialog's connection comes from the
// saved settings that MakeFacade writes, which point at the world's server. Nothing is read from
// the dialog during the run, so the outcome is judged afterwards in two ways: the order of the
// host's printed lines, and the connection settings a fresh facade reads back.
constexpr char kPassword[] = "settings 7";

TEST(SettingsProcessTest, TheRibbonsSettingsLogsInRefusesABadPortAndSaves) {
  // The world and the saved settings share kPassword, which is what lets btnAuthenticate log in
  // with no password typed in the dialog.
  appserver_test::TAppServerWorld world("e2e-settings", KAVEX_TOOLS_BUILD_DIR, kPassword);
  const std::filesystem::path folder = ScratchFolder("settings");
  appserver_test::MakeFacade("localhost", world.Port(), "jdoe", kPassword);
  const auto library = folder / "libKavexPlenwiseOutlookAddin.so";
  // overwrite_existing keeps copy_file from failing when a copy is already in the scratch folder.
  std::filesystem::copy_file(KAVEX_ADDIN_LIBRARY, library,
                             std::filesystem::copy_options::overwrite_existing);
  const TRunResult registered = RunProgram({KAVEX_REGSVR, "/s", library.string()}, folder);
  ASSERT_EQ(registered.ExitCode, 0) << registered.Err;

  const std::string port = std::to_string(world.Port());
  const auto script = folder / "walk.txt";
  // tglTrustedAuth is pressed twice so the login runs with the toggle as it started. The second
  // edtServerPort entry is the world's real port, so the final OK saves a working port, which is
  // the value checked below.
  std::ofstream(script) << "choose ribbon \"KAVEX\"\n"
                           "press adxRibbonButton4BA8078C192546AC92D2F535620D1CDA\n"
                           "expect-dialog TTCConnectionSettings\n"
                           "expect edtServerIP \"localhost\"\n"
                           "expect edtKavexUser \"jdoe\"\n"
                           "press tglTrustedAuth\n"
                           "press tglTrustedAuth\n"
                           "press btnAuthenticate\n"
                           "answer \"You are logged in!\" OK\n"
                           "expect rdgOnNewMailSend \"On New Mail Send\"\n"
                           "press lblDebugTrace\n"
                           "press btnClose\n"
                           "type edtKavexUser \"rroe\"\n"
                           "type edtServerPort \"80a\"\n"
                           "press btnOK\n"
                           "answer \"Server Port must be a number from 1 to 65535, or empty for "
                           "the standard port.\" OK\n"
                           "expect edtKavexUser \"rroe\"\n"
                           "type edtServerPort \"" +
                               port +
                               "\"\n"
                               "press btnOK\n"
                               "answer \"You will need to restart this application for these "
                               "settings to take effect.\" OK\n";
  const TRunResult run = RunProgram({KAVEX_OUTLOOK, "--headless", "--fresh-mailbox",
                                     "--step-timeout", "10", "--script", script.string()},
                                    folder);
  EXPECT_EQ(run.ExitCode, 0) << run.Out << run.Err;
  // An empty result means every fragment appeared in run.Out, in this order.
  EXPECT_EQ(MissingInOrder(
                run.Out, {"started with 1 add-in(s) connected", "answer \"You are logged in!\" OK",
                          "press lblDebugTrace", "walk-through done", "stopped"}),
            "")
      << run.Out;
  // A new TAppServer reads what OK saved. "rroe" here shows that the user name typed before the
  // refused port was kept through to the save.
  const RConnectionInfo stored = TAppServer().ConnectionInfo();
  EXPECT_EQ(stored.ServerIpAddress, "localhost");
  EXPECT_EQ(stored.ServerPort, port);
  EXPECT_EQ(stored.KavexUser, "rroe");
}

}  // namespace
}  // namespace kavex::e2e
