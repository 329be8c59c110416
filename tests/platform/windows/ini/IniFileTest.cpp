// INI files on disk: created when missing, changed and read by the same rules as the document (on
// Windows by Windows' own functions), bad writes change nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/windows/ini/IniCases.h"
#include "platform/windows/ini/IniDifferences.h"
#include "platform/windows/ini/IniFile.h"
#include "platform/windows/registry/TestFolder.h"

namespace kavex::platform::windows {
namespace {

using testsupport::TestFolder;

// Binary read, so line-break bytes compare exactly.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Counts every entry in the folder, files and folders alike. A count of 1 shows no temporary file
// remains beside the INI file.
size_t FilesIn(const std::filesystem::path& folder) {
  return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(folder),
                                           std::filesystem::directory_iterator()));
}

// The file does not exist at first, so ReadString returns the given default "none".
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
  // The deleted line is gone and the section keeps its first spelling. The new key is written with
  // CR LF breaks.
  EXPECT_EQ(ReadFile(ini.FileName()),
            "[EmailCodes @example.test]\r\n"
            "jroe\\1=1>ACME\\2>0042\\PG>3\\FL>1\\CN>Jane Roe (jroe@example.test)\\\r\n");
  EXPECT_EQ(ini.ReadSections(), std::vector<std::string>{"EmailCodes @example.test"});
  EXPECT_TRUE(ini.ValueExists("emailcodes @EXAMPLE.test", "JROE\\1"));
  EXPECT_EQ(FilesIn(folder.Path()), 1u);  // no temporary file left behind
}

void WriteFile(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

class IniFileChangeTest : public testing::TestWithParam<initest::ChangeCase> {};

TEST_P(IniFileChangeTest, ChangesTheFileAsTheRulesSay) {
  const initest::ChangeCase& c = GetParam();
  TestFolder folder;
  const std::filesystem::path path = folder.Path() / "rules.ini";
  // With an empty "before" no file is written, so the case starts from a missing file.
  if (!c.before.empty()) WriteFile(path, c.before);
  TIniFile ini(path);
  for (const initest::Op& op : c.ops) {
    switch (op.kind) {
      case initest::Op::kWrite:
        ini.WriteString(op.section, op.key, op.value);
        EXPECT_EQ(ini.ReadString(op.section, op.key, "(none)"), op.value);
        break;
      case initest::Op::kDeleteKey:
        ini.DeleteKey(op.section, op.key);
        break;
      case initest::Op::kEraseSection:
        ini.EraseSection(op.section);
        break;
    }
  }
  // DifferentOutcome overrides the table's text for this build when it names the case; otherwise
  // c.after is expected.
  EXPECT_EQ(ReadFile(path), initest::DifferentOutcome(c.name).value_or(c.after));
}

INSTANTIATE_TEST_SUITE_P(Rules, IniFileChangeTest, testing::ValuesIn(initest::ChangeCases()),
                         [](const auto& param) { return std::string(param.param.name); });

class IniFileReadTest : public testing::TestWithParam<initest::ReadCase> {};

TEST_P(IniFileReadTest, ReadsAsTheRulesSay) {
  const initest::ReadCase& c = GetParam();
  TestFolder folder;
  WriteFile(folder.Path() / "rules.ini", c.text);
  const TIniFile ini(folder.Path() / "rules.ini");
  // A nullopt in the table is mapped to the default "(none)", the same text DifferentOutcome uses
  // for no value.
  EXPECT_EQ(ini.ReadString(c.section, c.key, "(none)"),
            initest::DifferentOutcome(c.name).value_or(c.expected.value_or("(none)")));
}

INSTANTIATE_TEST_SUITE_P(Rules, IniFileReadTest, testing::ValuesIn(initest::ReadCases()),
                         [](const auto& param) { return std::string(param.param.name); });

// The refused value holds CR LF. The file must stay as it was, with no temporary file left in the
// folder.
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
  // The parent folder does not exist, so the write throws rather than creating it.
  EXPECT_THROW(nowhere.WriteString("A", "k", "1"), EIniFileError);
  EXPECT_FALSE(std::filesystem::exists(folder.Path() / "missing"));
}

}  // namespace
}  // namespace kavex::platform::windows
