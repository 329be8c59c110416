// The real add-in in real processes: registration by kavex-regsvr, loading by kavex-outlook, the
// tracer's view of its start and stop, and the explorer ribbon it adds.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QSet>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/windows/desktop/Window.h"
#include "platform/windows/registry/FileRegistryStore.h"
#include "platform/windows/registry/Registry.h"
#include "src/addin/AddinIdentity.h"
#include "tests/e2e/E2eProcess.h"

namespace kavex::e2e {
namespace {

using platform::windows::FileRegistryStore;
using platform::windows::RegistryRoot;
using platform::windows::TRegistry;

const std::string kProgID = "KavexPlenwiseOutlookAddin.Kavex_Plenwise";
// The CLSID in this key is the one the ProgID's CLSID default value must name, as checked against
// the same text below.
const std::string kClassKey = "\\Software\\Classes\\CLSID\\{C10B5100-C0F1-4448-93EE-808C7076F2FC}";
const std::string kProgIDKey = "\\Software\\Classes\\" + kProgID;
// The Outlook add-in key sits under whichever root the scope case registers into.
const std::string kAddinKey = "\\Software\\Microsoft\\Office\\Outlook\\Addins\\" + kProgID;

// A copy of the add-in of the case's own, registered in a registry of the case's own.
class PlenwiseAddin {
 public:
  // Copies the built library into the case's own scratch folder, so registration records this
  // copy's path. The .ini beside it with PRIVILEGES=user is what the per-user case relies on.
  // Folder is declared first, so it is ready when Library, Env and Store are built from it.
  PlenwiseAddin(const std::string& name, bool perUser)
      : Folder(ScratchFolder(name)),
        Library(Folder / "libKavexPlenwiseOutlookAddin.so"),
        Env{"KAVEX_REGISTRY_DIR=" + (Folder / "registry").string()},
        Store(Folder / "registry") {
    std::filesystem::copy_file(KAVEX_ADDIN_LIBRARY, Library);
    if (perUser)
      std::ofstream(Folder / "libKavexPlenwiseOutlookAddin.ini") << "[CONFIG]\nPRIVILEGES=user\n";
  }

  // The tool comes first, then the flags, then the library path, which is always the last
  // argument.
  TRunResult Regsvr(std::vector<std::string> flags) {
    std::vector<std::string> argv{KAVEX_REGSVR};
    argv.insert(argv.end(), flags.begin(), flags.end());
    argv.push_back(Library.string());
    return RunProgram(argv, Folder, Env);
  }

  TRunResult Host(std::vector<std::string> arguments) {
    // Each host run uses a fresh mailbox, so these cases neither read nor change the kept one.
    std::vector<std::string> argv{KAVEX_OUTLOOK, "--headless", "--fresh-mailbox"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return RunProgram(argv, Folder, Env);
  }

  std::filesystem::path Folder;
  std::filesystem::path Library;
  std::vector<std::string> Env;
  FileRegistryStore Store;
};

// Root is where registration must land; OtherRoot must end up without the add-in key.
struct ScopeCase {
  const char* Name;
  bool PerUser;
  RegistryRoot Root;
  RegistryRoot OtherRoot;
  friend void PrintTo(const ScopeCase& row, std::ostream* os) { *os << row.Name; }
};

class AddinRegistrationTest : public ::testing::TestWithParam<ScopeCase> {};

TEST_P(AddinRegistrationTest, hostLoadsTheAddinOnlyThroughItsRegistration) {
  const ScopeCase& c = GetParam();
  PlenwiseAddin addin(c.Name, c.PerUser);
  ASSERT_EQ(addin.Regsvr({"/s"}).ExitCode, 0);

  TRegistry reg(addin.Store);
  reg.SetRootKey(c.Root);
  ASSERT_TRUE(reg.OpenKeyReadOnly(kClassKey + "\\InprocServer32"));
  EXPECT_EQ(reg.ReadString(""), addin.Library.string());
  ASSERT_TRUE(reg.OpenKeyReadOnly(kProgIDKey + "\\CLSID"));
  EXPECT_EQ(reg.ReadString(""), "{C10B5100-C0F1-4448-93EE-808C7076F2FC}");
  ASSERT_TRUE(reg.OpenKeyReadOnly(kAddinKey));
  EXPECT_EQ(reg.ReadInteger("LoadBehavior"), 3);
  EXPECT_EQ(reg.ReadString("FriendlyName"), KavexPlenwiseOutlookAddinClass().FriendlyName);
  EXPECT_EQ(reg.ReadString("Description"), KavexPlenwiseOutlookAddinClass().Description);
  // Switching to the other root checks that registration wrote into exactly one scope.
  reg.SetRootKey(c.OtherRoot);
  EXPECT_FALSE(reg.KeyExists(kAddinKey));

  const TRunResult loaded = addin.Host({"--run-seconds", "1"});
  EXPECT_EQ(loaded.ExitCode, 0) << loaded.Err;
  EXPECT_EQ(
      MissingInOrder(
          loaded.Out,
          {"add-in " + kProgID + " (\"" + KavexPlenwiseOutlookAddinClass().FriendlyName +
               "\") loaded from " + addin.Library.string(),
           "add-in " + kProgID + " connected", "started with 1 add-in(s) connected",
           "add-in " + kProgID + " disconnected", "add-in " + kProgID + " unloaded", "stopped"}),
      "")
      << loaded.Out << loaded.Err;

  // Unregistering must remove all three keys. The next host run then connects no add-in and never
  // prints the ProgID.
  ASSERT_EQ(addin.Regsvr({"/u", "/s"}).ExitCode, 0);
  reg.SetRootKey(c.Root);
  for (const std::string& key : {kClassKey, kProgIDKey, kAddinKey}) {
    EXPECT_FALSE(reg.KeyExists(key)) << key;
  }
  const TRunResult notLoaded = addin.Host({"--run-seconds", "0.5"});
  EXPECT_EQ(notLoaded.ExitCode, 0) << notLoaded.Err;
  EXPECT_NE(notLoaded.Out.find("started with 0 add-in(s) connected"), std::string::npos);
  EXPECT_EQ(notLoaded.Out.find(kProgID), std::string::npos) << notLoaded.Out;
}

INSTANTIATE_TEST_SUITE_P(Scopes, AddinRegistrationTest,
                         ::testing::Values(ScopeCase{"per_user", true, RegistryRoot::CurrentUser,
                                                     RegistryRoot::LocalMachine},
                                           ScopeCase{"all_users", false, RegistryRoot::LocalMachine,
                                                     RegistryRoot::CurrentUser}),
                         [](const ::testing::TestParamInfo<ScopeCase>& row) {
                           return std::string(row.param.Name);
                         });

// "yyyymmdd-hh:nn:ss:zzz": digits with "-" and ":" in their places.
bool IsTimeStamp(std::string_view text) {
  // Each 'd' accepts any digit and every other character must match exactly; for example,
  // "12345678-12:34:56:789" passes, while a shorter text is rejected on its length alone.
  static constexpr std::string_view kShape = "dddddddd-dd:dd:dd:ddd";
  if (text.size() != kShape.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool ok = kShape[i] == 'd' ? (text[i] >= '0' && text[i] <= '9') : text[i] == kShape[i];
    if (!ok) return false;
  }
  return true;
}

// The tracer lines as kind ("Enter", "Exit" or "Log") and message, checking each line's layout:
// blanks, the kind tag, "OA-", the time stamp, "|", the message.
std::vector<std::string> TracerRecords(const std::string& output, std::string& badLine) {
  std::vector<std::string> records;
  std::istringstream lines(output);
  std::string text;
  while (std::getline(lines, text)) {
    std::string_view rest = text;
    // Strips the leading blanks. The min keeps an all-blank line from passing npos and leaves rest
    // empty instead.
    rest.remove_prefix(std::min(rest.find_first_not_of(' '), rest.size()));
    std::string kind;
    // "Enter\t" is six characters and "Exit\t" five, which are the counts removed.
    if (rest.starts_with("Enter\t")) {
      kind = "Enter";
      rest.remove_prefix(6);
    } else if (rest.starts_with("Exit\t")) {
      kind = "Exit";
      rest.remove_prefix(5);
    } else if (rest.starts_with("\t") && text.size() - rest.size() >= 5) {
      kind = "Log";  // five blanks and a tab after the indentation
      rest.remove_prefix(1);
    }
    const std::size_t bar = rest.find('|');
    // Because "OA-" is checked before the substring and contains no '|', bar is at least 3
    // whenever substr runs. Only the first bad line is kept, and it is skipped.
    if (kind.empty() || !rest.starts_with("OA-") || bar == std::string_view::npos ||
        !IsTimeStamp(rest.substr(3, bar - 3))) {
      if (badLine.empty()) badLine = text;
      continue;
    }
    // Yields records such as "Log Before Log Dispose.": the kind, a space, and the text after the
    // bar.
    records.push_back(kind + " " + std::string(rest.substr(bar + 1)));
  }
  return records;
}

TEST(AddinTracerTest, tracerShowsTheStartUpAndTheStopOfTheAddin) {
  PlenwiseAddin addin("tracer", true);
  ASSERT_EQ(addin.Regsvr({"/s"}).ExitCode, 0);
  // The add-in report goes to the logging kit, here traced into a file.
  const auto kitFile = addin.Folder / "kavex-trace.csl";
  {
    TRegistry reg(addin.Store);
    // The second argument lets the key be opened even when it does not exist yet. The block ends
    // the registry object before the tracer or the host starts.
    ASSERT_TRUE(reg.OpenKey("\\Software\\Kavex\\KavexOffice", true));
    reg.WriteBool("KavexTracer", true);
    reg.WriteString("Special", "/TRACEON|" + kitFile.string() + ";");
  }
  // The host is run only once the tracer's window exists.
  TBackgroundProcess tracer({KAVEX_TRACER}, addin.Folder / "tracer.txt");
  ASSERT_TRUE(
      WaitUntil([] { return platform::windows::FindWindow(nullptr, "Kavex Tracer") != 0; }));

  const TRunResult run = addin.Host({"--run-seconds", "3"});
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  const std::string output = tracer.Stop();

  std::string badLine;
  const std::vector<std::string> records = TracerRecords(output, badLine);
  EXPECT_EQ(badLine, "") << output;
  std::vector<std::string> expected{
      "Enter adxCOMAddInModuleAddInInitialize", "Log ********************************",
      "Log adxCOMAddInModuleAddInInitialize", "Log Host Major Verson: 16",
      // registered per user, as the .ini beside it says
      "Log RegisterForAllUsers: 0", "Log ServerIP = ", "Log WantFees = "};
  // Ten stages, each expected as an Enter followed by its Exit.
  for (int stage = 1; stage <= 10; ++stage) {
    expected.push_back("Enter CodeLevel > " + std::to_string(stage));
    expected.push_back("Exit CodeLevel > " + std::to_string(stage));
  }
  expected.push_back("Exit adxCOMAddInModuleAddInInitialize");
  expected.push_back("Enter adxCOMAddInModuleAddInFinalize");
  expected.push_back("Log Before Log Dispose.");
  // The records are joined one per line, so MissingInOrder can look for each expected record in
  // order among them.
  std::string joined;
  for (const std::string& record : records) joined += record + "\n";
  std::vector<std::string> fragments;
  for (const std::string& record : expected) fragments.push_back(record);
  EXPECT_EQ(MissingInOrder(joined, fragments), "") << joined;
  // Nothing is written after the logger is gone.
  ASSERT_FALSE(records.empty());
  EXPECT_EQ(records.back(), "Log Before Log Dispose.");

  // The host lists its add-ins to them: this one, connected.
  const std::string kit = ReadFile(kitFile);
  EXPECT_EQ(MissingInOrder(kit, {"------------Addins installed------------",
                                 "Outlook COM Add-In found, Description = " +
                                     KavexPlenwiseOutlookAddinClass().Description,
                                 "Connect = True", "ProgID = " + kProgID,
                                 "----------------------------------------"}),
            "")
      << kit;
}

// The number of colours in the picture: a blank or failed rendering has one or two.
int ColourCount(const QImage& image) {
  // Samples every second pixel in each direction; an 800 by 400 picture gives 400 × 200 = 80000
  // samples.
  QSet<QRgb> colours;
  for (int y = 0; y < image.height(); y += 2) {
    for (int x = 0; x < image.width(); x += 2) colours.insert(image.pixel(x, y));
  }
  return static_cast<int>(colours.size());
}

TEST(AddinRibbonTest, explorerShowsTheKavexTabWithItsButtons) {
  PlenwiseAddin addin("ribbon", true);
  ASSERT_EQ(addin.Regsvr({"/s"}).ExitCode, 0);
  const auto picture = addin.Folder / "kavex-outlook.png";

  const TRunResult run =
      addin.Host({"--run-seconds", "0", "--tab", "KAVEX", "--screenshot", picture.string()});
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  // The ribbon dump must list the Home tab and its button before the KAVEX tab and its controls,
  // in this order.
  EXPECT_EQ(MissingInOrder(run.Out,
                           {"ribbon tab \"Home\" (TabHome)", "button \"New Email\" (btnNewEmail)",
                            "ribbon tab \"KAVEX\" (adxRibbonTabDEB2719C03854F03B01A1ED96D3A8CF2)",
                            "button \"Settings\" (adxRibbonButton4BA8078C192546AC92D2F535620D1CDA)",
                            "separator (adxRibbonSeparator958D29993E334253BA484C1CFBBB224C)",
                            "button \"New Fee Entry\" "
                            "(adxRibbonButtonC7A0A8E62C0C44D5BDBA2412225084C0)",
                            "screenshot saved to " + picture.string()}),
            "")
      << run.Out << run.Err;

  // These locals are declared before the application, so they outlive it as QGuiApplication
  // requires. The application lives only for this image check.
  int argc = 1;
  char name[] = "test_e2e_addin";
  char* argv[] = {name, nullptr};
  QGuiApplication application(argc, argv);
  QImage image;
  ASSERT_TRUE(image.load(QString::fromStdString(picture.string())));
  EXPECT_GE(image.width(), 600);
  EXPECT_GE(image.height(), 300);
  // More than eight sampled colours rules out a blank or failed rendering.
  EXPECT_GT(ColourCount(image), 8);
}

}  // namespace
}  // namespace kavex::e2e
