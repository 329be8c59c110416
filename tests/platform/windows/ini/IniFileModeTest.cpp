// INI files on disk keep the file's other lines and its mode when an entry changes.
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

// Reads the whole file in binary, so LF and CR LF bytes compare exactly.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A write must keep the comment line and the "Name = Jane" spacing, and append "Theme=dark" with
// the file's LF breaks. Erasing a missing section must change nothing. The 0640 mode must survive
// the rewrite. Erasing "general", in another case, removes the section and all its lines.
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

}  // namespace
}  // namespace kavex::platform::windows
