// INI files on disk: created when missing, replaced atomically, modes kept, bad writes change
// nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/windows/ini/IniFile.h"
#include "platform/windows/registry/TestFolder.h"

namespace kavex::platform::windows {
namespace {

using testsupport::TestFolder;

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

size_t FilesIn(const std::filesystem::path& folder) {
  return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(folder),
                                           std::filesystem::directory_iterator()));
}

TEST(IniFileTest, WritesTheWorldoxSeedingEntryByteForByte) {
  TestFolder folder;
  TIniFile ini(folder.Path() / "WORLDOX.INI");
  EXPECT_EQ(ini.ReadString("EmailCodes @example.test", "jroe\\1", "none"), "none");
  ini.WriteString("EmailCodes @example.test", "JROE\\1", "old");
  // The seeding removes a key written in another letter case, then writes the new entry.
  for (const std::string& key : ini.ReadSection("EMAILCODES @EXAMPLE.TEST")) {
    if (key == "JROE\\1") ini.DeleteKey("EmailCodes @example.test", key);
  }
  ini.WriteString("EmailCodes @example.test", "jroe\\1",
                  "1>ACME\\2>0042\\PG>3\\FL>1\\CN>Jane Roe (jroe@example.test)\\");
  EXPECT_EQ(ReadFile(ini.FileName()),
            "[EmailCodes @example.test]\r\n"
            "jroe\\1=1>ACME\\2>0042\\PG>3\\FL>1\\CN>Jane Roe (jroe@example.test)\\\r\n");
  EXPECT_EQ(ini.ReadSections(), std::vector<std::string>{"EmailCodes @example.test"});
  EXPECT_TRUE(ini.ValueExists("emailcodes @EXAMPLE.test", "JROE\\1"));
  EXPECT_EQ(FilesIn(folder.Path()), 1u);  // no temporary file left behind
}

TEST(IniFileTest, KeepsTheFilesOtherLinesAndItsMode) {
  TestFolder folder;
  const std::filesystem::path path = folder.Path() / "user.ini";
  std::ofstream(path, std::ios::binary) << "; Worldox user settings\n[General]\nName = Jane\n";
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  TIniFile ini(path);
  ini.WriteString("General", "Theme", "dark");
  ini.EraseSection("Missing");
  EXPECT_EQ(ReadFile(path), "; Worldox user settings\n[General]\nName = Jane\nTheme=dark\n");
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  ini.EraseSection("general");
  EXPECT_EQ(ReadFile(path), "; Worldox user settings\n");
}

TEST(IniFileTest, ARefusedOrImpossibleWriteChangesNothing) {
  TestFolder folder;
  const std::filesystem::path path = folder.Path() / "user.ini";
  const std::string before = "[A]\r\nk=1\r\n";
  std::ofstream(path, std::ios::binary) << before;
  TIniFile ini(path);
  EXPECT_THROW(ini.WriteString("A", "k", "2\r\n[B]"), EIniFileError);
  EXPECT_EQ(ReadFile(path), before);
  EXPECT_EQ(FilesIn(folder.Path()), 1u);

  // As on Windows, the folder of the file is not created.
  TIniFile nowhere(folder.Path() / "missing" / "user.ini");
  EXPECT_THROW(nowhere.WriteString("A", "k", "1"), EIniFileError);
  EXPECT_FALSE(std::filesystem::exists(folder.Path() / "missing"));
}

}  // namespace
}  // namespace kavex::platform::windows
