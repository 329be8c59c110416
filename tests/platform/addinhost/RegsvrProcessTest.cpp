// kavex-regsvr as a real process on a tiny add-in library: keys in the registry files, /u,
// failures.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/addinhost/AddinDiscovery.h"
#include "platform/addinhost/ComExports.h"
#include "platform/addinhost/ComInterfaces.h"
#include "platform/addinhost/ComRegistration.h"
#include "platform/windows/registry/Registry.h"
#include "platform/windows/system/Library.h"
#include "tests/platform/addinhost/RegisteredKeys.h"
#include "tests/platform/addinhost/TestAddin.h"

// Runs kavex-regsvr as a child process on a per-test copy of the test add-in library and of a
// broken one, then checks its exit code, its standard output and the keys it left in the registry.
// RunRegsvr spawns the program, waits for it and reads back the file that took its standard
// output. The fixture gives every test a fresh folder named after the test, so the output file and
// any ".ini" belong to that test alone. The last test loads the library in-process and calls its
// class-object exports directly, following DllCanUnloadNow as objects come and go.
extern char** environ;

namespace kavex::platform::addinhost {
namespace {

using windows::RegistryRoot;

// exitCode stays -1, and output stays empty, when the spawn itself fails.
struct RunResult {
  int exitCode = -1;
  std::string output;
};

// Runs kavex-regsvr with its standard output in a file and waits for its end.
RunResult RunRegsvr(const std::vector<std::string>& arguments,
                    const std::filesystem::path& outFile) {
  // words[0] serves both as the path posix_spawn runs and as the child's argv[0].
  std::vector<std::string> words{KAVEX_REGSVR};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // argv points into the strings of words, so words must stay alive until posix_spawn returns;
  // posix_spawn takes non-const char*, hence data().
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Only descriptor 1 is redirected, and O_TRUNC drops the previous run's output; standard error
  // still goes to the test's own.
  posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  pid_t pid = 0;
  RunResult result;
  const int spawned =
      ::posix_spawn(&pid, words[0].c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // Nothing to wait for or read, so the result keeps -1 and no output.
  if (spawned != 0) return result;
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A child killed by a signal is mapped shell-style, e.g. SIGABRT (6) gives 128 + 6 = 134.
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  // Read only after waitpid, so all of the child's writes are in the file.
  std::ifstream in(outFile);
  std::stringstream text;
  text << in.rdbuf();
  result.output = text.str();
  return result;
}

class RegsvrTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tmp = std::getenv("TMPDIR");
    folder = std::filesystem::path(tmp ? tmp : "/tmp") / "regsvr" /
             ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // Removing the folder first clears an earlier run's files; without it copy_file below would
    // fail on the existing copy.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    // A copy of its own, so the ".ini" beside it belongs to this test only.
    library = folder / "libKavexTestAddin.so";
    std::filesystem::copy_file(KAVEX_TEST_ADDIN, library);
    broken = folder / "libBroken.so";
    std::filesystem::copy_file(KAVEX_BROKEN_ADDIN, broken);
  }

  RunResult Run(const std::vector<std::string>& arguments) {
    return RunRegsvr(arguments, folder / "out.txt");
  }

  // These wrappers bind the fixture's class info to the shared helpers.
  std::string InprocServer(RegistryRoot root) { return test::InprocServer(root, info); }
  bool AddinKeyExists(RegistryRoot root) { return test::AddinKeyExists(root, info); }

  TComClassInfo info = test::TestAddinClass();
  std::filesystem::path folder;
  std::filesystem::path library;
  std::filesystem::path broken;
};

// The ".ini" beside the library with PRIVILEGES=USER makes registration go to the current user's
// keys, which the checks below expect.
TEST_F(RegsvrTest, registersPerUserWithTheIniAndUnregistersAgain) {
  std::ofstream(folder / "libKavexTestAddin.ini") << "[CONFIG]\nPRIVILEGES=USER\n";

  const RunResult registered = Run({library.string()});
  EXPECT_EQ(registered.exitCode, 0) << registered.output;
  EXPECT_EQ(registered.output, "DllRegisterServer in " + library.string() + " succeeded.\n");
  EXPECT_EQ(InprocServer(RegistryRoot::CurrentUser), library.string());
  EXPECT_TRUE(AddinKeyExists(RegistryRoot::CurrentUser));
  EXPECT_FALSE(AddinKeyExists(RegistryRoot::LocalMachine));

  const auto addins = ListRegisteredAddins(windows::DefaultRegistryStore());
  // Exactly one add-in is expected, so the store must hold no other registration.
  ASSERT_EQ(addins.size(), 1u);
  EXPECT_EQ(addins[0].LibraryFile, library);

  const RunResult unregistered = Run({"/u", library.string()});
  EXPECT_EQ(unregistered.exitCode, 0) << unregistered.output;
  EXPECT_EQ(unregistered.output, "DllUnregisterServer in " + library.string() + " succeeded.\n");
  EXPECT_EQ(InprocServer(RegistryRoot::CurrentUser), "<none>");
  EXPECT_FALSE(AddinKeyExists(RegistryRoot::CurrentUser));
  EXPECT_TRUE(ListRegisteredAddins(windows::DefaultRegistryStore()).empty());
}

// With no ".ini" the registration goes machine-wide, and /s suppresses the success message.
TEST_F(RegsvrTest, registersMachineWideWithoutTheIniAndSilently) {
  const RunResult registered = Run({"/s", library.string()});
  EXPECT_EQ(registered.exitCode, 0);
  EXPECT_EQ(registered.output, "");
  EXPECT_EQ(InprocServer(RegistryRoot::LocalMachine), library.string());
  EXPECT_TRUE(AddinKeyExists(RegistryRoot::LocalMachine));
  EXPECT_FALSE(AddinKeyExists(RegistryRoot::CurrentUser));

  // Flags are also accepted in upper case and with a leading '-'.
  EXPECT_EQ(Run({"-U", "-S", library.string()}).exitCode, 0);
  EXPECT_FALSE(AddinKeyExists(RegistryRoot::LocalMachine));
}

struct FailureCase {
  const char* name;
  std::vector<std::string> arguments;  // "LIB" and "BROKEN" stand for the two libraries
  int exitCode;
  const char* outputPart;
  friend void PrintTo(const FailureCase& row, std::ostream* os) { *os << row.name; }
};

class RegsvrFailureTest : public RegsvrTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(RegsvrFailureTest, isReportedWithRegsvrExitCode) {
  std::vector<std::string> arguments;
  for (const std::string& argument : GetParam().arguments) {
    // "MISSING" becomes a path in the test's folder that does not exist, so the load fails.
    arguments.push_back(argument == "LIB"       ? library.string()
                        : argument == "BROKEN"  ? broken.string()
                        : argument == "MISSING" ? (folder / "libMissing.so").string()
                                                : argument);
  }
  const RunResult result = Run(arguments);
  EXPECT_EQ(result.exitCode, GetParam().exitCode);
  EXPECT_NE(result.output.find(GetParam().outputPart), std::string::npos) << result.output;
  // Each failure must leave no add-in key in either scope.
  EXPECT_FALSE(AddinKeyExists(RegistryRoot::LocalMachine));
  EXPECT_FALSE(AddinKeyExists(RegistryRoot::CurrentUser));
}

// The codes expected here are 1 for a usage error, 3 when the library does not load and 4 when the
// entry point is missing; the lambda names each instance after its row.
INSTANTIATE_TEST_SUITE_P(
    Table, RegsvrFailureTest,
    ::testing::Values(
        FailureCase{"missingExport",
                    {"BROKEN"},
                    4,
                    "was loaded but the entry-point DllRegisterServer was not found."},
        FailureCase{"missingUnregisterExport",
                    {"/u", "BROKEN"},
                    4,
                    "the entry-point DllUnregisterServer was not found."},
        FailureCase{"missingLibrary", {"MISSING"}, 3, "failed to load."},
        FailureCase{"noLibrary", {"/u"}, 1, "Usage: kavex-regsvr [/u] [/s] LIBRARY"},
        FailureCase{"twoLibraries", {"LIB", "BROKEN"}, 1, "Only one library can be named."},
        FailureCase{"unknownFlag", {"/x", "LIB"}, 1, "Unrecognized flag: /x"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(RegsvrTest, theLibraryServesItsClassObjectAndCountsItsObjects) {
  auto module = windows::DynamicLibraryLoader::LoadFile(library);
  const auto getClassObject = module->GetProc<TDllGetClassObject>(kDllGetClassObject);
  const auto canUnloadNow = module->GetProc<TDllCanUnloadNow>(kDllCanUnloadNow);
  ASSERT_NE(getClassObject, nullptr);
  ASSERT_NE(canUnloadNow, nullptr);

  const TComGuid classID = ComGuid(info.ClassID);
  void* object = nullptr;
  // An unknown class ID yields CLASS_E_CLASSNOTAVAILABLE and leaves the out pointer null.
  EXPECT_EQ(getClassObject(ComGuid("{11111111-2222-3333-4444-555555555555}"),
                           ComGuid(IID_IClassFactory), &object),
            CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(object, nullptr);
  // The class's own interface ID is not a factory interface, so the request is refused.
  EXPECT_EQ(getClassObject(classID, ComGuid(info.InterfaceID), &object), E_NOINTERFACE);
  // A null out pointer is reported as E_POINTER.
  EXPECT_EQ(getClassObject(classID, ComGuid(IID_IClassFactory), nullptr), E_POINTER);

  // The pack's own interface: the module's factory, whose errors reach the host whole.
  ASSERT_EQ(getClassObject(classID, ComGuid(IID_IadxClassFactory), &object), S_OK);
  auto* factory = static_cast<TComObjectFactory*>(object);
  EXPECT_EQ(factory->ClassInfo().ProgID(), "KavexTestAddin.Test_Addin");
  // Holding the pack's factory alone does not keep the module; only the instance created next
  // does.
  EXPECT_EQ(canUnloadNow(), S_OK);
  auto instance = factory->CreateInstance();
  EXPECT_EQ(canUnloadNow(), S_FALSE);
  instance.reset();
  EXPECT_EQ(canUnloadNow(), S_OK);

  // COM's IClassFactory, as Windows' COM uses it: the module stays while the class object is held
  // or locked and while an instance lives.
  ASSERT_EQ(getClassObject(classID, ComGuid(IID_IClassFactory), &object), S_OK);
  auto* classObject = static_cast<IComClassFactory*>(object);
  // Unlike the pack's factory, the COM class object holds the module as soon as it is handed out.
  EXPECT_EQ(canUnloadNow(), S_FALSE);
  void* unknown = nullptr;
  EXPECT_EQ(classObject->CreateInstance(nullptr, ComGuid(info.InterfaceID), &unknown),
            E_NOINTERFACE);
  // Passing a non-null outer object asks for aggregation, which the class object refuses.
  EXPECT_EQ(classObject->CreateInstance(classObject, ComGuid(IID_IUnknown), &unknown),
            CLASS_E_NOAGGREGATION);
  ASSERT_EQ(classObject->CreateInstance(nullptr, ComGuid(IID_IUnknown), &unknown), S_OK);
  auto* created = static_cast<IComUnknown*>(unknown);
  EXPECT_EQ(classObject->LockServer(1), S_OK);
  // Release returns 0, so the class object is gone, yet the lock and the live instance still keep
  // the module.
  EXPECT_EQ(classObject->Release(), 0u);
  EXPECT_EQ(canUnloadNow(), S_FALSE);  // locked, and the instance lives
  EXPECT_EQ(created->Release(), 0u);
  EXPECT_EQ(canUnloadNow(), S_FALSE);  // still locked
  // A fresh class object is fetched through IID_IUnknown, because the earlier pointer was
  // released, in order to undo the lock.
  ASSERT_EQ(getClassObject(classID, ComGuid(IID_IUnknown), &object), S_OK);
  classObject = static_cast<IComClassFactory*>(object);
  EXPECT_EQ(classObject->LockServer(0), S_OK);
  EXPECT_EQ(classObject->Release(), 0u);
  // With no lock, no class object and no instance left, the module may unload.
  EXPECT_EQ(canUnloadNow(), S_OK);
}

}  // namespace
}  // namespace kavex::platform::addinhost
