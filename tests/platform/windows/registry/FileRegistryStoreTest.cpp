// The hive files: their text and modes, damaged files, the folder chosen, and two real processes.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/windows/registry/FileRegistryStore.h"
#include "platform/windows/registry/Registry.h"
#include "platform/windows/registry/TestFolder.h"

// Declared here so Helper can copy the process environment for posix_spawn.
extern char** environ;

namespace kavex::platform::windows {
namespace {

using testsupport::TestFolder;

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Keeps only the permission bits; the 0777 mask drops type, setuid and sticky bits. If stat fails,
// the test fails and the zeroed struct gives 0.
mode_t ModeOf(const std::filesystem::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 0777;
}

// The store's folder does not exist yet, so the first write creates "new" and "registry" with mode
// 0700 and the hive with 0600.
TEST(FileRegistryStoreTest, WritesTheHiveAsARegFileOnlyItsUserCanRead) {
  TestFolder folder;
  FileRegistryStore store(folder.Path() / "new" / "registry");
  TRegistry reg(store);
  ASSERT_TRUE(reg.OpenKey("\\Software\\Kavex\\KavexOffice", true));
  reg.WriteString("ServerIP", "srv");
  reg.WriteInteger("CodeLevel", 42);

  const std::filesystem::path file = store.HiveFile(RegistryRoot::CurrentUser);
  EXPECT_EQ(file, folder.Path() / "new" / "registry" / "HKEY_CURRENT_USER.reg");
  // Every ancestor key gets its own section. Values appear in write order, and a dword is eight
  // lowercase hex digits: 42 becomes 0000002a. Each key's block ends with a blank line.
  EXPECT_EQ(ReadFile(file),
            "Windows Registry Editor Version 5.00\r\n\r\n"
            "[HKEY_CURRENT_USER]\r\n\r\n"
            "[HKEY_CURRENT_USER\\Software]\r\n\r\n"
            "[HKEY_CURRENT_USER\\Software\\Kavex]\r\n\r\n"
            "[HKEY_CURRENT_USER\\Software\\Kavex\\KavexOffice]\r\n"
            "\"ServerIP\"=\"srv\"\r\n"
            "\"CodeLevel\"=dword:0000002a\r\n\r\n");
  EXPECT_EQ(ModeOf(file), 0600u);
  EXPECT_EQ(ModeOf(folder.Path() / "new"), 0700u);
  EXPECT_EQ(ModeOf(folder.Path() / "new" / "registry"), 0700u);
  // Only the root written to gets a file.
  EXPECT_FALSE(std::filesystem::exists(store.HiveFile(RegistryRoot::LocalMachine)));
  // Nothing but the hive and its lock file is left behind.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(store.Folder())) {
    names.push_back(entry.path().filename().string());
  }
  // Directory order is unspecified, so the names are sorted before comparing.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names,
            (std::vector<std::string>{"HKEY_CURRENT_USER.reg", "HKEY_CURRENT_USER.reg.lock"}));
}

TEST(FileRegistryStoreTest, SeesAChangeMadeToTheFileByAnotherWriter) {
  TestFolder folder;
  FileRegistryStore store(folder.Path());
  TRegistry reg(store);
  ASSERT_TRUE(reg.OpenKey("\\Software\\Kavex\\KavexOffice", true));
  reg.WriteString("ServerIP", "before");
  EXPECT_EQ(reg.ReadString("ServerIP"), "before");
  // Another writer replaces the whole file, using LF breaks and no ancestor sections. The next
  // read must reflect the new text, not an earlier one.
  WriteFile(
      store.HiveFile(RegistryRoot::CurrentUser),
      "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Kavex\\KavexOffice]\n"
      "\"ServerIP\"=\"edited\"\n");
  EXPECT_EQ(reg.ReadString("ServerIP"), "edited");
}

TEST(FileRegistryStoreTest, ADamagedFileIsReportedWithItsLineAndLeftAsItWas) {
  TestFolder folder;
  FileRegistryStore store(folder.Path());
  const std::filesystem::path file = store.HiveFile(RegistryRoot::CurrentUser);
  const std::string damaged =
      "Windows Registry Editor Version "
      "5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Kavex\\KavexOffice]\r\n"
      "\"ServerIP\"=\"srv\"\r\n\"CodeLevel\"=dword:zz\r\n";
  WriteFile(file, damaged);

  TRegistry reg(store);
  const std::vector<std::function<void()>> uses{
      [&] { reg.OpenKey("\\Software\\Kavex\\KavexOffice", false); },
      [&] { reg.OpenKey("\\Software\\Kavex\\New", true); }, [&] { reg.DeleteKey("\\Software"); }};
  for (const auto& use : uses) {
    try {
      use();
      ADD_FAILURE() << "no error";
    } catch (const ERegistryFileError& error) {
      EXPECT_EQ(error.File(), file.string());
      EXPECT_EQ(error.Line(), 5);
      EXPECT_NE(std::string(error.what()).find(file.string() + ", line 5"), std::string::npos);
    }
  }
  // A failed parse must leave the file byte for byte as it was.
  EXPECT_EQ(ReadFile(file), damaged);
  // The other hive is not affected.
  reg.SetRootKey(RegistryRoot::LocalMachine);
  EXPECT_TRUE(reg.OpenKey("\\Software", true));
}

TEST(FileRegistryStoreTest, AFolderOthersCanChangeIsNeitherReadNorWritten) {
  TestFolder folder;
  FileRegistryStore store(folder.Path());
  TRegistry reg(store);
  ASSERT_TRUE(reg.OpenKey("\\Software\\Kavex\\KavexOffice", true));
  reg.WriteString("ServerIP", "srv");
  const std::string hive = ReadFile(store.HiveFile(RegistryRoot::CurrentUser));
  // These modes cover group write, others write, and world write with the sticky bit. Every use
  // must throw with that message.
  for (const mode_t mode : {0770, 0707, 01777}) {
    ASSERT_EQ(::chmod(folder.Path().c_str(), mode), 0);
    const std::vector<std::function<void()>> uses{
        [&] { reg.OpenKey("\\Software\\Kavex\\KavexOffice", false); },
        [&] { reg.WriteString("ServerIP", "planted"); }};
    for (const auto& use : uses) {
      try {
        use();
        ADD_FAILURE() << "used a folder of mode " << std::oct << mode;
      } catch (const ERegistryException& error) {
        EXPECT_NE(std::string(error.what()).find("can be written by other users"),
                  std::string::npos)
            << error.what();
      }
    }
  }
  // The refused write did not reach the file. Once the folder is back to 0700, reads work again.
  EXPECT_EQ(ReadFile(store.HiveFile(RegistryRoot::CurrentUser)), hive);
  ASSERT_EQ(::chmod(folder.Path().c_str(), 0700), 0);
  EXPECT_EQ(reg.ReadString("ServerIP"), "srv");
}

TEST(FileRegistryStoreTest, TheFolderComesFromTheEnvironment) {
  struct Case {
    const char* registryDir;
    const char* configHome;
    const char* home;
    const char* expected;
  };
  // The cases show the lookup order. KAVEX_REGISTRY_DIR is used as given unless empty. Otherwise
  // XDG_CONFIG_HOME plus "kavex/registry" is used, but only when absolute. Otherwise HOME plus
  // ".config/kavex/registry" is used.
  const std::vector<Case> cases{
      {"/r/dir", "/c/home", "/h", "/r/dir"},
      {nullptr, "/c/home", "/h", "/c/home/kavex/registry"},
      {"", "/c/home", "/h", "/c/home/kavex/registry"},
      {nullptr, nullptr, "/h", "/h/.config/kavex/registry"},
      {nullptr, "relative", "/h", "/h/.config/kavex/registry"},
  };
  const char* names[] = {"KAVEX_REGISTRY_DIR", "XDG_CONFIG_HOME", "HOME"};
  // setenv changes process-wide state seen by later tests, so the three variables are saved here
  // and restored afterwards.
  std::vector<std::optional<std::string>> saved;
  for (const char* name : names) {
    const char* value = std::getenv(name);
    saved.push_back(value ? std::optional<std::string>(value) : std::nullopt);
  }
  for (const Case& c : cases) {
    const char* values[] = {c.registryDir, c.configHome, c.home};
    for (int i = 0; i < 3; ++i) {
      if (values[i] != nullptr) {
        ::setenv(names[i], values[i], 1);
      } else {
        ::unsetenv(names[i]);
      }
    }
    EXPECT_EQ(FileRegistryStore::FolderFromEnvironment(), std::filesystem::path(c.expected));
  }
  for (int i = 0; i < 3; ++i) {
    if (saved[i]) {
      ::setenv(names[i], saved[i]->c_str(), 1);
    } else {
      ::unsetenv(names[i]);
    }
  }
}

// A helper process with the registry folder set; its stdin and stdout are pipes to this test.
class Helper {
 public:
  // in[] feeds the child's stdin and out[] carries its stdout. The child closes all four original
  // descriptors after the dup2, and the parent closes its copies of in[0] and out[1]. Only then
  // does each side see end of file when the other closes.
  Helper(const std::filesystem::path& registryDir, std::vector<std::string> args) {
    int in[2];
    int out[2];
    EXPECT_EQ(::pipe(in), 0);
    EXPECT_EQ(::pipe(out), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    for (int fd : {in[0], in[1], out[0], out[1]}) posix_spawn_file_actions_addclose(&actions, fd);
    // posix_spawn does no PATH search, so argv[0] must be the helper's path itself.
    args.insert(args.begin(), KAVEX_REGISTRY_TEST_HELPER);
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    // Any inherited KAVEX_REGISTRY_DIR is dropped, so the child sees exactly one, pointing at the
    // test folder.
    std::vector<std::string> env{"KAVEX_REGISTRY_DIR=" + registryDir.string()};
    for (char** e = environ; *e != nullptr; ++e) {
      if (std::string(*e).rfind("KAVEX_REGISTRY_DIR=", 0) != 0) env.emplace_back(*e);
    }
    std::vector<char*> envp;
    for (std::string& entry : env) envp.push_back(entry.data());
    envp.push_back(nullptr);
    EXPECT_EQ(posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    toChild_ = in[1];
    fromChild_ = ::fdopen(out[0], "r");
  }
  Helper(const Helper&) = delete;
  Helper& operator=(const Helper&) = delete;
  // The write end is closed before the wait, so the child gets end of file on stdin.
  ~Helper() {
    if (toChild_ >= 0) ::close(toChild_);
    if (fromChild_ != nullptr) std::fclose(fromChild_);
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
  }

  // Returns one line with its '\n', up to 255 bytes, or an empty string at end of file or on
  // error.
  std::string ReadLine() {
    char line[256] = {};
    if (std::fgets(line, sizeof line, fromChild_) == nullptr) return {};
    return line;
  }

  // Closes the child's stdin and returns its exit status.
  int Wait() {
    ::close(toChild_);
    // Marked closed so the destructor does not close it again.
    toChild_ = -1;
    int status = 0;
    ::waitpid(pid_, &status, 0);
    // Marked reaped so the destructor does not wait a second time.
    pid_ = -1;
    // A child ended by a signal gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t pid_ = -1;
  int toChild_ = -1;
  FILE* fromChild_ = nullptr;
};

TEST(FileRegistryStoreTest, AnotherProcessSeesAValueAsSoonAsTheWriteReturns) {
  TestFolder folder;
  FileRegistryStore store(folder.Path());
  TRegistry reg(store);
  ASSERT_TRUE(reg.OpenKey("\\Software\\Kavex\\KavexOffice", true));
  reg.WriteString("Mine", "here first");
  // A missing value reads as an empty string.
  EXPECT_EQ(reg.ReadString("Shared"), "");

  Helper writer(folder.Path(),
                {"write", "\\Software\\Kavex\\KavexOffice", "Shared", "from the other"});
  // "written" arrives while the helper is still running, so the value must already be in the file.
  ASSERT_EQ(writer.ReadLine(), "written\n");
  // The writer is still running: the value is in the file already.
  EXPECT_EQ(reg.ReadString("Shared"), "from the other");
  // The other process's write must keep this process's earlier value.
  EXPECT_EQ(reg.ReadString("Mine"), "here first");
  EXPECT_EQ(writer.Wait(), 0);
}

// Two processes, a second thread and this thread each write 40 values under their own prefix. A
// value lost when two writes to the hive overlap would be missing from the fresh read.
TEST(FileRegistryStoreTest, WritersInSeveralProcessesAndThreadsLoseNoValue) {
  TestFolder folder;
  constexpr int kCount = 40;
  const std::string key = "\\Software\\Kavex\\Concurrent";
  Helper first(folder.Path(), {"write-many", key, "A", std::to_string(kCount)});
  Helper second(folder.Path(), {"write-many", key, "B", std::to_string(kCount)});
  FileRegistryStore store(folder.Path());
  std::thread thread([&] {
    TRegistry reg(store);
    for (int i = 0; i < kCount; ++i) {
      // A failing ASSERT here only returns from the lambda, not from the test.
      ASSERT_TRUE(reg.OpenKey(key, true));
      reg.WriteInteger("C" + std::to_string(i), i);
    }
  });
  TRegistry reg(store);
  for (int i = 0; i < kCount; ++i) {
    ASSERT_TRUE(reg.OpenKey(key, true));
    reg.WriteInteger("D" + std::to_string(i), i);
  }
  thread.join();
  EXPECT_EQ(first.Wait(), 0);
  EXPECT_EQ(second.Wait(), 0);

  // A new store reads only the file, so every count and value below comes from disk.
  FileRegistryStore fresh(folder.Path());
  TRegistry check(fresh);
  ASSERT_TRUE(check.OpenKeyReadOnly(key));
  EXPECT_EQ(check.GetValueNames().size(), 4u * kCount);
  for (const char* prefix : {"A", "B", "C", "D"}) {
    for (int i = 0; i < kCount; ++i) {
      EXPECT_EQ(check.ReadInteger(prefix + std::to_string(i)), i) << prefix << i;
    }
  }
}

}  // namespace
}  // namespace kavex::platform::windows
