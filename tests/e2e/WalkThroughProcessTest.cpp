// kavex-outlook --script as a real process without add-ins: steps printed as they start, the exit
// code, the failing step named, nothing run for a script with an error, an orderly stop always.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e/E2eProcess.h"

namespace kavex::e2e {
namespace {

// Args follow the fixed arguments; OutInOrder must all appear in stdout in this order, with other
// lines allowed between them; InErr is a substring of stderr, and empty means stderr goes
// unchecked. PrintTo makes gtest print a row by its name alone.
struct WalkCase {
  const char* Name;
  const char* Script;
  std::vector<std::string> Args;
  int ExitCode;
  std::vector<std::string> OutInOrder;
  std::string InErr;
  friend void PrintTo(const WalkCase& row, std::ostream* os) { *os << row.Name; }
};

class WalkThroughProcessTest : public ::testing::TestWithParam<WalkCase> {};

TEST_P(WalkThroughProcessTest, RunsTheScriptAndStopsInOrder) {
  const WalkCase& c = GetParam();
  // Each case gets its own scratch folder named after it, so scripts and registries never clash
  // between cases.
  const auto folder = ScratchFolder(std::string("walk_") + c.Name);
  const auto script = folder / "walk.txt";
  // The temporary ofstream is closed at the end of this statement, so the script is flushed to
  // disk before the program starts.
  std::ofstream(script) << c.Script;
  std::vector<std::string> argv{KAVEX_OUTLOOK, "--headless", "--fresh-mailbox", "--script",
                                script.string()};
  argv.insert(argv.end(), c.Args.begin(), c.Args.end());
  // KAVEX_REGISTRY_DIR points into the case's own folder, so each run gets a separate registry.
  const TRunResult run =
      RunProgram(argv, folder, {"KAVEX_REGISTRY_DIR=" + (folder / "registry").string()});
  // On a wrong exit code both streams are printed, so the cause is visible.
  EXPECT_EQ(run.ExitCode, c.ExitCode) << run.Out << run.Err;
  EXPECT_EQ(MissingInOrder(run.Out, c.OutInOrder), "") << run.Out;
  // An empty InErr means the case has no stderr text to check.
  if (!c.InErr.empty()) {
    EXPECT_NE(run.Err.find(c.InErr), std::string::npos) << run.Err;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, WalkThroughProcessTest,
    ::testing::Values(
        WalkCase{"send_and_open_the_sent_copy",
                 "# a mail composed, sent and found again\n"
                 "compose\n"
                 "type edtTo \"legal@acme.example\"\n"
                 "type edtSubject \"Acme v. Widget Co.: \\\"late\\\" deliveries\"\n"
                 "type memBody \"Dear Counsel,\"\n"
                 "press btnSend\n"
                 "open \"Sent Items\" \"Acme v. Widget Co.: \\\"late\\\" deliveries\"\n"
                 "expect edtSubject \"Acme v. Widget Co.: \\\"late\\\" deliveries\"\n"
                 "expect edtTo \"legal@acme.example\"\n"
                 "expect memBody \"Dear Counsel,\"\n",
                 {},
                 0,
                 {"started with 0 add-in(s) connected", "step 1: compose",
                  "step 2: type edtTo \"legal@acme.example\"", "step 5: press btnSend",
                  "step 6: open \"Sent Items\" \"Acme v. Widget Co.: \\\"late\\\" deliveries\"",
                  "step 9: expect memBody \"Dear Counsel,\"", "walk-through done", "stopping",
                  "stopped"},
                 ""},
        WalkCase{"close_an_edited_mail_and_answer",
                 "compose\n"
                 "type edtSubject \"Draft terms\"\n"
                 "close\n"
                 "answer \"Do you want to save changes?\" Yes\n"
                 "open \"Drafts\" \"Draft terms\"\n"
                 "expect edtSubject \"Draft terms\"\n",
                 {},
                 0,
                 {"step 3: close", "step 4: answer \"Do you want to save changes?\" Yes",
                  "step 5: open \"Drafts\" \"Draft terms\"", "walk-through done", "stopped"},
                 ""},
        WalkCase{"failing_expect",
                 "compose\ntype edtSubject \"Terms\"\n\nexpect edtSubject \"Other terms\"\nclose\n",
                 {"--step-timeout", "0.5"},
                 2,
                 {"step 3: expect edtSubject \"Other terms\"", "stopping", "stopped"},
                 "kavex-outlook: step 3 (line 4) failed: edtSubject shows \"Terms\", not \"Other "
                 "terms\" (waited 0.5 s)"},
        WalkCase{"missing_control",
                 "compose\npress btnClientCaseLookup\n",
                 {"--step-timeout", "1"},
                 2,
                 {"step 2: press btnClientCaseLookup", "stopping", "stopped"},
                 "kavex-outlook: step 2 (line 2) failed: no control btnClientCaseLookup in the "
                 "window \"Untitled - Message\" (waited 1 s)"},
        WalkCase{"script_error_runs_nothing",
                 "compose\ntype edtTo \"a\"\npresss btnSend\n",
                 {},
                 2,
                 {},
                 "walk.txt: line 3: unknown step \"presss\""},
        WalkCase{"last_step_closes_the_main_window",
                 "say \"bye\"\nclose\n",
                 {},
                 0,
                 {"step 1: say \"bye\"", "bye", "step 2: close", "stopping", "stopped"},
                 ""}),
    [](const ::testing::TestParamInfo<WalkCase>& row) { return std::string(row.param.Name); });

// "wait soon" fails to parse, so stdout must be empty, not even the start line, while the exit
// code is 2 as for a failing step.
TEST(WalkThroughProcessTest, AScriptWithAnErrorStartsNoHost) {
  const auto folder = ScratchFolder("walk_error_nothing_runs");
  const auto script = folder / "walk.txt";
  std::ofstream(script) << "compose\nwait soon\n";
  const TRunResult run =
      RunProgram({KAVEX_OUTLOOK, "--headless", "--fresh-mailbox", "--script", script.string()},
                 folder, {"KAVEX_REGISTRY_DIR=" + (folder / "registry").string()});
  EXPECT_EQ(run.ExitCode, 2);
  EXPECT_EQ(run.Out, "");
  EXPECT_NE(run.Err.find("line 2: wait needs a number of seconds (0 to 3600), not \"soon\""),
            std::string::npos)
      << run.Err;
}

// The demo is built in; without the add-in it runs until the first step that needs its pane.
TEST(WalkThroughProcessTest, TheBuiltInDemoRunsUpToTheAddinsPane) {
  // --demo takes the place of --script; the step numbers and lines in the checks come from the
  // built-in script.
  const auto folder = ScratchFolder("walk_demo_without_addin");
  const TRunResult run = RunProgram(
      {KAVEX_OUTLOOK, "--headless", "--fresh-mailbox", "--demo", "--step-timeout", "0.5"}, folder,
      {"KAVEX_REGISTRY_DIR=" + (folder / "registry").string()});
  // Running out at a missing control gives the same exit code 2 as a failing scripted step, and
  // stdout still ends with stopped.
  EXPECT_EQ(run.ExitCode, 2);
  EXPECT_EQ(MissingInOrder(run.Out, {"step 2: compose", "step 5: type memBody",
                                     "step 7: press btnClientCaseLookup", "stopped"}),
            "")
      << run.Out;
  EXPECT_NE(run.Err.find("step 7 (line 9) failed: no control btnClientCaseLookup"),
            std::string::npos)
      << run.Err;
}

}  // namespace
}  // namespace kavex::e2e
