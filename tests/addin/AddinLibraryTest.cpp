// The real add-in library: registered by kavex-regsvr, loaded through its class key, connected,
// disconnected and unregistered again, all in the sandbox registry.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/addinhost/AddinDiscovery.h"
#include "platform/addinhost/AddinLoader.h"
#include "platform/outlook/MemoryApplication.h"
#include "platform/windows/registry/Registry.h"
#include "platform/windows/registry/RegistryStore.h"
#include "platform/windows/system/RawResources.h"
#include "src/addin/AddinIdentity.h"

// Spawns kavex-regsvr to register a copy of the built add-in library and later to unregister it.
// In between, the test loads that copy through the entry discovery finds, connects it to an
// in-memory Outlook and disconnects it. Along the way it checks two resources the library carries:
// the push-trigger stamp, and the build-time string that start-up also writes into the user's
// settings.
extern char** environ;

namespace kavex {
namespace {

namespace addinhost = platform::addinhost;
namespace windows = platform::windows;

// Runs KAVEX_REGSVR with the given arguments and waits for it. It returns the exit code when the
// tool exits, 128 plus the signal number when a signal ends it, and -1 when it cannot be started.
int RunRegsvr(const std::vector<std::string>& arguments) {
  std::vector<std::string> words{KAVEX_REGSVR};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // argv points into words, which must stay alive and unchanged until posix_spawn has used them;
  // the list ends with the null pointer that exec calls require.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (::posix_spawn(&pid, words[0].c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(AddinLibrary, registersLoadsRunsAndUnregistersThroughTheRegistry) {
  const char* tmp = std::getenv("TMPDIR");
  // The folder under TMPDIR (or /tmp) is emptied each run, so registration points at a file this
  // test owns.
  const std::filesystem::path folder = std::filesystem::path(tmp ? tmp : "/tmp") / "library";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const std::filesystem::path library = folder / "libKavexPlenwiseOutlookAddin.so";
  std::filesystem::copy_file(KAVEX_ADDIN_LIBRARY, library);
  // The INI beside the library asks for a per-user registration, which the CurrentUser hive check
  // below depends on.
  std::ofstream(folder / "libKavexPlenwiseOutlookAddin.ini") << "[CONFIG]\nPRIVILEGES=USER\n";

  // The stamp the Worldox COM server's installer compares travels inside the library.
  const windows::RawResource stamp = windows::ReadRawResource(library, "LastPushTrigger");
  ASSERT_EQ(stamp.Status, windows::ResourceLookup::Found);
  EXPECT_EQ(stamp.Data, ReadFile(KAVEX_LAST_PUSH_TRIGGER));

  // "/s" keeps the tool silent, and a zero exit code is required before discovery is consulted.
  ASSERT_EQ(RunRegsvr({"/s", library.string()}), 0);
  const auto registered = addinhost::ListRegisteredAddins(windows::DefaultRegistryStore());
  ASSERT_EQ(registered.size(), 1u);
  EXPECT_EQ(registered[0].ProgID, "KavexPlenwiseOutlookAddin.Kavex_Plenwise");
  EXPECT_EQ(registered[0].Hive, windows::RegistryRoot::CurrentUser);
  EXPECT_EQ(registered[0].LibraryFile, library);

  {
    // The scope ends the loaded library before it is unregistered.
    auto loaded = addinhost::TLoadedAddin::Load(registered[0]);
    auto app = platform::outlook::MemoryApplication::Create();
    loaded->Connect(app, addinhost::ext_cm_Startup);
    loaded->StartupComplete();
    EXPECT_TRUE(loaded->Connected());
    // The library's own start-up wrote its build stamp into the user's settings.
    windows::TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly("\\Software\\Kavex\\KavexOffice"));
    const std::string built = reg.ReadString("BuildTimeStamp");
    EXPECT_EQ(built.size(), 16u);
    // Only the shape is checked: 16 characters with '-', '-', ' ' and ':' at positions 4, 7, 10
    // and 13, as in "YYYY-MM-DD HH:MM".
    EXPECT_EQ(built.substr(4, 1) + built.substr(7, 1) + built.substr(10, 1) + built.substr(13, 1),
              "-- :");
    // The stamp is the library's string resource 1001.
    const windows::RawResource resource = windows::ReadStringResource(library, 1001);
    ASSERT_EQ(resource.Status, windows::ResourceLookup::Found);
    EXPECT_EQ(resource.Data, built);
    loaded->Disconnect();
    EXPECT_FALSE(loaded->Connected());
  }

  // "/u" unregisters; afterwards neither an add-in entry nor the class key may remain.
  ASSERT_EQ(RunRegsvr({"/s", "/u", library.string()}), 0);
  EXPECT_TRUE(addinhost::ListRegisteredAddins(windows::DefaultRegistryStore()).empty());
  windows::TRegistry reg;
  EXPECT_FALSE(
      reg.KeyExists("\\Software\\Classes\\CLSID\\" + KavexPlenwiseOutlookAddinClass().ClassID));
}

}  // namespace
}  // namespace kavex
