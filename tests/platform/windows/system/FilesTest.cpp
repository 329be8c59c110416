// The files facility on every build: whole-file text, atomic replacement, private files and
// folders.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "SystemTestSupport.h"
#include "platform/windows/files/FileText.h"
#include "platform/windows/files/PrivateFile.h"

namespace kavex::platform::windows {
namespace {

using testing::FreshFolder;
using testing::ReadFile;
using testing::WriteFile;
namespace fs = std::filesystem;

// Directory iteration order is unspecified, so callers only check for a single name or for none.
std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

// A missing file, or a file inside a missing folder, reads as nullopt rather than throwing.
TEST(FileTextTest, aMissingFileIsNothingAndAReplacedOneIsWholeWithNothingLeftBeside) {
  const auto folder = FreshFolder();
  EXPECT_EQ(ReadFileText(folder / "missing.json"), std::nullopt);
  EXPECT_EQ(ReadFileText(folder / "missing" / "file.json"), std::nullopt);

  // The explicit length of 16 keeps the embedded NUL. The CR LF and the 0x1A byte would show any
  // text-mode translation on the round trip.
  const std::string binary("line\r\nnext\n\0end\x1A", 16);
  // Each replacement overwrites the last one, ending with empty text. The folder must then hold
  // only store.json, so no side file is left behind.
  for (const std::string& text : {std::string("first"), binary, std::string()}) {
    ReplaceFileText(folder / "store.json", text);
    EXPECT_EQ(ReadFileText(folder / "store.json"), text);
    EXPECT_THAT(Names(folder), ::testing::ElementsAre("store.json"));
  }
  // A write with the options {0600, false} must still produce exactly the given content.
  ReplaceFileText(folder / "secret.json", "pw", {0600, false});
  EXPECT_EQ(ReadFile(folder / "secret.json"), "pw");
}

// A replacement that fails throws EFileTextError, whose message contains "cannot create", and it
// leaves the folder empty.
TEST(FileTextTest, aFailedReplacementNamesTheFileAndLeavesNothing) {
  const auto folder = FreshFolder();
  try {
    ReplaceFileText(folder / "missing" / "store.json", "x");
    FAIL() << "wrote into a missing folder";
  } catch (const EFileTextError& error) {
    EXPECT_THAT(error.what(), ::testing::HasSubstr("cannot create"));
  }
  EXPECT_THAT(Names(folder), ::testing::IsEmpty());
}

// CreatePrivateFile makes a new empty file. It refuses any name that already exists, whether it
// made that file itself or not, and leaves the existing content untouched.
TEST(PrivateFileTest, isMadeNewNeverOverAnythingThere) {
  const auto folder = FreshFolder();
  CreatePrivateFile(folder / "token");
  EXPECT_EQ(ReadFile(folder / "token"), "");
  WriteFile(folder / "existing", "keep");
  for (const char* name : {"token", "existing"}) {
    EXPECT_THROW(CreatePrivateFile(folder / name), EFileTextError) << name;
  }
  EXPECT_EQ(ReadFile(folder / "existing"), "keep");
}

// CreatePrivateFolder also creates the missing Kavex folder above. It accepts a folder that
// already exists but throws when the path is a file.
TEST(PrivateFileTest, foldersAreMadeWithTheMissingOnesAboveThemAndMayExist) {
  const auto folder = FreshFolder() / "Kavex" / "KavexOffice";
  CreatePrivateFolder(folder);
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_NO_THROW(CreatePrivateFolder(folder));
  WriteFile(folder / "file", "x");
  EXPECT_THROW(CreatePrivateFolder(folder / "file"), EFileTextError) << "not a folder";
}

}  // namespace
}  // namespace kavex::platform::windows
