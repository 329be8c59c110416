// TCodeSiteManager's switches and trace files, the module-level set-up from the host's command
// line, and the shared wrapper's records.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "DiagnosticsTestSupport.h"
#include "platform/logkit/LogKit.h"
#include "platform/windows/system/CommandLine.h"
#include "runtime/Exceptions.h"
#include "src/diagnostics/untSYSCodeSite.h"

namespace kavex {
namespace {

namespace logkit = platform::logkit;

// "$" in the text stands for the test's folder.
std::string InFolder(std::string text, const std::filesystem::path& folder) {
  // Replaces each '$' in turn, e.g. "-TA|$/a" with folder /t/f becomes "-TA|/t/f/a".
  for (std::size_t at; (at = text.find('$')) != std::string::npos;)
    text.replace(at, 1, folder.string());
  return text;
}

void WriteFile(const std::filesystem::path& file, const std::string& text) {
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // test reads it.
  std::ofstream(file, std::ios::binary) << text;
}

struct SwitchCase {
  const char* name;
  const char* param;
  const char* existing;   // a file holding "old" before the switch, or none
  const char* traceFile;  // the file traced to afterwards, or none
  // Whether the trace file still starts with the "old" line written before the switch.
  bool keepsOld;
  // Lets gtest show a failing row by its name.
  friend void PrintTo(const SwitchCase& row, std::ostream* os) { *os << row.name; }
};

class CheckParamTable : public ::testing::TestWithParam<SwitchCase> {};

TEST_P(CheckParamTable, TracesToTheNamedFile) {
  const SwitchCase& c = GetParam();
  const std::filesystem::path folder = testing::FreshTestFolder();
  if (c.existing != nullptr) WriteFile(folder / c.existing, "old\n");
  logkit::Manager kit;
  TCodeSiteManager manager(kit);
  manager.CheckParam(InFolder(c.param, folder));

  logkit::Destination& destination = kit.DefaultDestination();
  // A switch that names no trace file leaves the kit disabled, with no log path and the viewer
  // still active.
  if (c.traceFile == nullptr) {
    EXPECT_FALSE(kit.Enabled());
    EXPECT_TRUE(destination.LogFileFullPath().empty());
    EXPECT_TRUE(destination.ViewerActive());
    return;
  }
  EXPECT_TRUE(kit.Enabled());
  EXPECT_FALSE(destination.ViewerActive());
  // A name without an extension gets ".csl", a three-letter one is kept (c.log, e.txt) and a
  // four-letter one counts as none, so i.log1 becomes i.log1.csl.
  ASSERT_EQ(destination.LogFileFullPath(), folder / c.traceFile);
  kit.CodeSite().Send("new");
  const std::string text = testing::ReadFile(folder / c.traceFile);
  // Per the table, TA keeps what was there and TO starts the file over; both '|' and '=' separate
  // the switch from the name, and letter case does not matter.
  EXPECT_EQ(text.starts_with("old\n"), c.keepsOld) << text;
  // The new record ends with its type, two empty fields and the text, all tab-separated.
  EXPECT_TRUE(text.ends_with("\tmessage\t\t\tnew\n")) << text;
}

// The generator at the end turns each row's name into its test name, so a failure names the switch
// form that broke.
INSTANTIATE_TEST_SUITE_P(
    Switches, CheckParamTable,
    ::testing::Values(
        SwitchCase{"DashTaPipeAppends", "-TA|$/a", "a.csl", "a.csl", true},
        SwitchCase{"DashTaEqualsAppends", "-TA=$/b", "b.csl", "b.csl", true},
        SwitchCase{"SlashTaEqualsAppends", "/TA=$/c.log", "c.log", "c.log", true},
        SwitchCase{"SlashTaPipeLowerCase", "/ta|$/d", nullptr, "d.csl", false},
        SwitchCase{"DashToPipeDeletes", "-TO|$/e.txt", "e.txt", "e.txt", false},
        SwitchCase{"SlashToEqualsDeletes", "/TO=$/f", "f.csl", "f.csl", false},
        SwitchCase{"SlashToPipeDeletes", "/to|$/g", "g.csl", "g.csl", false},
        SwitchCase{"DashToEqualsDeletes", "-TO=$/h", "h.csl", "h.csl", false},
        SwitchCase{"FourLetterExtensionGetsCsl", "-TA|$/i.log1", nullptr, "i.log1.csl", false},
        SwitchCase{"OtherSwitchDoesNothing", "-TX|$/j", nullptr, nullptr, false},
        SwitchCase{"ShortParameterDoesNothing", "-T", nullptr, nullptr, false},
        SwitchCase{"SpecialOperationTracesNothing", "-TS=ABC|$/k", nullptr, nullptr, false}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(CodeSiteManager, SpecialOperationTakesFixedCharacterRanges) {
  logkit::Manager kit;
  TCodeSiteManager manager(kit);
  // Lower-case "-ts=" is accepted; the code comes back as all three non-ASCII letters, and the
  // name is cut to 250 of its 300 characters.
  manager.CheckParam("-ts=ÄÖÜ|" + std::string(300, 'n'));
  EXPECT_EQ(manager.SpecialOpCode(), "ÄÖÜ");
  EXPECT_EQ(manager.SpecialOpFileName(), std::string(250, 'n'));
}

TEST(CodeSiteManager, SpecialOperationTraceStartsOnlyWhileTheSwitchIsOff) {
  const std::filesystem::path folder = testing::FreshTestFolder();
  WriteFile(folder / "special.csl", "old\n");
  logkit::Manager kit;
  TCodeSiteManager manager(kit);
  // Before any -TS= switch there is nothing to start.
  manager.BeginSpecialOpTrace();
  EXPECT_TRUE(kit.DefaultDestination().LogFileFullPath().empty()) << "no -TS= switch yet";

  manager.CheckParam(InFolder("-TS=ABC|$/special", folder));
  manager.SetTraceActive(true);
  // With tracing already on, the special trace does not take over the log.
  manager.BeginSpecialOpTrace();
  EXPECT_TRUE(kit.DefaultDestination().LogFileFullPath().empty()) << "the switch is on";

  manager.SetTraceActive(false);
  // With the switch off it turns tracing on and appends to the named file with ".csl" added,
  // keeping the old line.
  manager.BeginSpecialOpTrace();
  EXPECT_TRUE(manager.TraceActive());
  EXPECT_EQ(kit.DefaultDestination().LogFileFullPath(), folder / "special.csl");
  kit.CodeSite().Send("new");
  EXPECT_TRUE(testing::ReadFile(folder / "special.csl").starts_with("old\n"));
}

TEST(CodeSiteManager, StartingANewFileNeverDeletesAFolder) {
  const std::filesystem::path folder = testing::FreshTestFolder();
  std::filesystem::create_directory(folder / "logs.csl");
  logkit::Manager kit;
  TCodeSiteManager manager(kit);
  // The false argument starts a new file; since logs.csl is a folder the call throws, and it
  // neither removes the folder nor sets a log path.
  EXPECT_THROW(manager.TraceToFile((folder / "logs").string(), false), std::runtime_error);
  EXPECT_TRUE(std::filesystem::is_directory(folder / "logs.csl"));
  EXPECT_TRUE(kit.DefaultDestination().LogFileFullPath().empty());
}

TEST(CodeSiteManager, NewFileTwiceStartsEmptyAgain) {
  const std::filesystem::path folder = testing::FreshTestFolder();
  logkit::Manager kit;
  TCodeSiteManager manager(kit);
  manager.TraceToFile((folder / "run").string(), false);
  kit.CodeSite().Send("first");
  // Starting the same file again empties it, so only the second record survives.
  manager.TraceToFile((folder / "run").string(), false);
  kit.CodeSite().Send("second");
  EXPECT_EQ(testing::KitRecords(folder / "run.csl"),
            std::vector<std::string>{"message\t\t\tsecond"});
}

// The module-level objects work on the process's kit; each test puts it back as it was.
class CodeSiteUnit : public ::testing::Test {
 protected:
  // The kit is process-wide, so each test removes the module objects and restores the log file,
  // viewer and switch to keep later tests unaffected.
  void TearDown() override {
    FinalizeCodeSiteUnit();
    logkit::CodeSiteManager().DefaultDestination().SetLogFile({});
    logkit::CodeSiteManager().DefaultDestination().SetViewerActive(true);
    logkit::CodeSiteManager().SetEnabled(false);
  }
};

TEST_F(CodeSiteUnit, LoadingChecksEveryParameterOfTheHost) {
  const std::filesystem::path folder = testing::FreshTestFolder();
  // A folder named busy.csl makes the later -TA parameter for busy fail.
  std::filesystem::create_directory(folder / "busy.csl");
  logkit::CodeSiteManager().SetEnabled(true);
  // "/profile" is not a trace switch, so only the manager is made.
  InitializeCodeSiteUnit(platform::windows::CommandLine("outlook", {"/profile"}));
  ASSERT_NE(GetCodeSiteManager(), nullptr);
  // The test enabled the kit first, so this shows loading switches it off.
  EXPECT_FALSE(logkit::CodeSiteManager().Enabled()) << "loading turns the trace switch off";

  ::testing::internal::CaptureStderr();
  // This second load reads every parameter: -TO opens trace.csl, -TA fails on the busy.csl folder
  // and is reported on stderr, and -TS after it is still read.
  InitializeCodeSiteUnit(platform::windows::CommandLine(
      "outlook", {InFolder("-TO|$/trace", folder), InFolder("-TA|$/busy", folder), "-TS=XYZ|f"}));
  const std::string errors = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(errors.find(InFolder("\"-TA|$/busy\" was not applied", folder)), std::string::npos)
      << errors;
  EXPECT_TRUE(logkit::CodeSiteManager().Enabled());
  // The failing -TA leaves the earlier -TO's file in use.
  EXPECT_EQ(logkit::CodeSiteManager().DefaultDestination().LogFileFullPath(), folder / "trace.csl");
  EXPECT_EQ(GetCodeSiteManager()->SpecialOpCode(), "XYZ") << "parameters after the bad one count";

  FinalizeCodeSiteUnit();
  // Finalizing drops the module's manager.
  EXPECT_EQ(GetCodeSiteManager(), nullptr);
}

TEST_F(CodeSiteUnit, SharedWrapperSendsTypedRecordsInItsCategory) {
  const std::filesystem::path folder = testing::FreshTestFolder();
  // The records go to w.csl in the test folder, with the viewer off and the kit on.
  logkit::CodeSiteManager().DefaultDestination().SetLogFile({true, folder.string(), "w", true});
  logkit::CodeSiteManager().DefaultDestination().SetViewerActive(false);
  logkit::CodeSiteManager().SetEnabled(true);

  TCodeSiteWrapper& wrapper = CodeSiteWrapper();
  // Every call returns the same wrapper.
  EXPECT_EQ(&CodeSiteWrapper(), &wrapper);
  EXPECT_TRUE(wrapper.Enabled());
  wrapper.SendInteger("Count", 5);
  wrapper.SendString("Path", "C:\\wd");
  wrapper.SendBoolean("Found", false);
  wrapper.SendObject("Grid", "");
  wrapper.EnterMethodEx("Check", "%s has %d items", {"list", 3});
  EXPECT_THROW(wrapper.EnterMethodEx("Bad", "%d", {"text"}), EConvertError);
  // Each record carries the wrapper's KV category and colour; the path's backslash appears
  // doubled, a false boolean as False and an empty object as nil, and EnterMethodEx writes its
  // enter record before formatting, so "Bad" is recorded even though its "%d" given text throws.
  EXPECT_EQ(testing::KitRecords(folder / "w.csl"),
            (std::vector<std::string>{
                "integer\tKV\t#8080FF\tCount = 5", "string\tKV\t#8080FF\tPath = C:\\\\wd",
                "boolean\tKV\t#8080FF\tFound = False", "object\tKV\t#8080FF\tGrid = nil",
                "enter\tKV\t#8080FF\tCheck", "message\tKV\t#8080FF\tlist has 3 items",
                "enter\tKV\t#8080FF\tBad"}));
}

}  // namespace
}  // namespace kavex
