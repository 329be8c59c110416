// Library loading on Linux: Windows names mapped to shared objects, exports, unloading, trust.
#include <dlfcn.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "SystemTestSupport.h"
#include "platform/windows/system/Library.h"
#include "platform/windows/system/ModuleFile.h"

namespace kavex::platform::windows {
namespace {

using testing::FreshFolder;
using testing::ScopedEnv;
using testing::WriteFile;
namespace fs = std::filesystem;

struct FindCase {
  const char* Label;
  const char* WindowsName;
  std::vector<const char*> Folders;  // under the test folder, in search order
  // Expected is resolved against the same fresh root as the folders.
  const char* Expected;              // relative to the test folder; nullptr: not found
  friend void PrintTo(const FindCase& row, std::ostream* os) { *os << row.Label; }
};

class FindLibraryFileTest : public ::testing::TestWithParam<FindCase> {};

TEST_P(FindLibraryFileTest, mapsWindowsNameToFile) {
  const auto root = FreshFolder();
  // Folder b holds both the lib form and the plain form, and d holds two case variants of one
  // name. Folder e holds only a text file and, below, a folder named like a library.
  for (const char* file : {"a/libWdApi32.so", "b/libwdapi32.so", "b/wdapi32.so", "c/Plain.so",
                           "d/libFoo.so", "d/libfoo.so", "e/notes.txt"}) {
    fs::create_directories((root / file).parent_path());
    WriteFile(root / file, "x");
  }
  fs::create_directories(root / "e/libdir.so");
  std::vector<fs::path> searchPath;
  for (const char* folder : GetParam().Folders) searchPath.push_back(root / folder);

  const auto found = FindLibraryFile(GetParam().WindowsName, searchPath);

  if (GetParam().Expected == nullptr) {
    EXPECT_EQ(found, std::nullopt);
  } else {
    EXPECT_EQ(found, root / GetParam().Expected);
  }
}

// Names match without regard to case, and .dll or no extension maps to lib<name>.so before
// <name>.so. Folders are tried in order, and missing ones are skipped. An exact-case match wins;
// otherwise the bytewise smallest name does, so libFoo.so beats libfoo.so because 'F' is below
// 'f'. Folders and other extensions such as .ocx never match.
INSTANTIATE_TEST_SUITE_P(
    Cases, FindLibraryFileTest,
    ::testing::Values(
        FindCase{"upper_case_name_finds_mixed_case_file", "WDAPI32.DLL", {"a"}, "a/libWdApi32.so"},
        FindCase{"name_without_extension", "wdapi32", {"a"}, "a/libWdApi32.so"},
        FindCase{"lib_form_before_plain_form", "WDAPI32.Dll", {"b"}, "b/libwdapi32.so"},
        FindCase{"plain_form", "PLAIN.DLL", {"c"}, "c/Plain.so"},
        FindCase{"first_folder_wins", "wdapi32.dll", {"b", "a"}, "b/libwdapi32.so"},
        FindCase{"missing_folder_is_skipped", "wdapi32.dll", {"none", "a"}, "a/libWdApi32.so"},
        FindCase{"exact_case_wins", "foo.dll", {"d"}, "d/libfoo.so"},
        FindCase{"otherwise_smallest_name", "FOO.DLL", {"d"}, "d/libFoo.so"},
        FindCase{"folder_is_not_a_library", "dir.dll", {"e"}, nullptr},
        FindCase{"unknown_name", "other.dll", {"a", "b", "c"}, nullptr},
        FindCase{"other_extension_is_kept", "wdapi32.ocx", {"a", "b"}, nullptr}),
    [](const auto& row) { return std::string(row.param.Label); });

TEST(LibraryLoadingTest, searchPathIsEnvironmentThenProgramFolder) {
  // The variable is split on ':' and the empty entry between "::" is dropped. The program's folder
  // comes last.
  ScopedEnv path("KAVEX_LIBRARY_PATH", "/one::/two");
  EXPECT_THAT(DefaultLibrarySearchPath(), ::testing::ElementsAre(fs::path("/one"), fs::path("/two"),
                                                                 ProgramFileName().parent_path()));
}

TEST(LibraryLoadingTest, loadsByWindowsNameResolvesExportsAndUnloads) {
  const fs::path built = KAVEX_TEST_LIBRARY;
  // The nonexistent first entry checks that the search moves on to the built library's folder.
  ScopedEnv path("KAVEX_LIBRARY_PATH", "/nonexistent:" + built.parent_path().string());
  DynamicLibraryLoader loader;

  auto library = loader.LoadLibrary("KAVEXTESTLIB.DLL");

  EXPECT_TRUE(fs::equivalent(library->FileName(), built));
  const auto add = library->GetProc<int (*)(int, int)>("kavex_test_add");
  ASSERT_NE(add, nullptr);
  EXPECT_EQ(add(2, 40), 42);
  // An export the library lacks resolves to nullptr instead of throwing.
  EXPECT_EQ(library->GetProcAddress("WDAPI_Init"), nullptr);

  const auto file = library->FileName();
  library.reset();
  // RTLD_NOLOAD only looks for an already loaded object, so a null result shows that resetting the
  // handle unloaded the library.
  EXPECT_EQ(dlopen(file.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr) << "still loaded";
}

TEST(LibraryLoadingTest, failuresNameTheLibraryAndTheReason) {
  const auto root = FreshFolder();
  WriteFile(root / "libbroken.so", "not a shared object");
  // The loader is given an explicit search path instead of the environment.
  DynamicLibraryLoader loader({root});

  try {
    loader.LoadLibrary("WDAPI32.DLL");
    FAIL() << "loaded a missing library";
  } catch (const LibraryLoadError& error) {
    // A library that is not found is reported with its Windows name and the folders that were
    // searched.
    EXPECT_THAT(error.what(), ::testing::HasSubstr("WDAPI32.DLL: not found in " + root.string()));
  }
  try {
    loader.LoadLibrary("broken.dll");
    FAIL() << "loaded a broken library";
  } catch (const LibraryLoadError& error) {
    // A file that exists but fails to load is reported by its full path.
    EXPECT_THAT(error.what(), ::testing::HasSubstr((root / "libbroken.so").string()));
  }
}

struct TrustCase {
  const char* Label;
  // Folder holds the permissions of the library's own folder, File those of the library, and Above
  // those of the folder one level up.
  fs::perms Folder;  // of the library's folder
  fs::perms File;
  fs::perms Above;  // of the folder above it
  bool Loads;
  friend void PrintTo(const TrustCase& row, std::ostream* os) { *os << row.Label; }
};

class LibraryTrustTest : public ::testing::TestWithParam<TrustCase> {};

// Code nobody but the user or root could have put there is loaded; anything else is refused.
TEST_P(LibraryTrustTest, loadsOnlyFilesAndFoldersNobodyElseCanChange) {
  // The layout is root/above/lib/libKavexTestLib.so, so each of the three permission sets applies
  // to its own level.
  const auto root = FreshFolder();
  const fs::path folder = root / "above" / "lib";
  fs::create_directories(folder);
  fs::copy_file(KAVEX_TEST_LIBRARY, folder / "libKavexTestLib.so");
  fs::permissions(folder / "libKavexTestLib.so", GetParam().File);
  fs::permissions(folder, GetParam().Folder);
  fs::permissions(root / "above", GetParam().Above);

  if (GetParam().Loads) {
    EXPECT_NE(DynamicLibraryLoader::LoadFile(folder / "libKavexTestLib.so"), nullptr);
  } else {
    EXPECT_THROW(DynamicLibraryLoader::LoadFile(folder / "libKavexTestLib.so"), LibraryLoadError);
  }
}

// These are the usual octal modes: 755 and 644, plus 777 and 1777, the latter adding the sticky
// bit.
constexpr auto k755 = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                      fs::perms::others_read | fs::perms::others_exec;
constexpr auto k644 =
    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read;
constexpr auto k777 = fs::perms::all;
constexpr auto k1777 = fs::perms::all | fs::perms::sticky_bit;

// Loading is allowed only when neither group nor others may write the file or its folder. The
// folder above may be shared when it is sticky (1777), but the library's own folder may not be
// shared even then.
INSTANTIATE_TEST_SUITE_P(
    Cases, LibraryTrustTest,
    ::testing::Values(
        TrustCase{"private", k755, k644, k755, true},
        TrustCase{"sharedStickyFolderAbove", k755, k644, k1777, true},
        TrustCase{"fileWritableByOthers", k755, k644 | fs::perms::others_write, k755, false},
        TrustCase{"fileWritableByGroup", k755, k644 | fs::perms::group_write, k755, false},
        TrustCase{"folderWritableByGroup", k755 | fs::perms::group_write, k644, k755, false},
        TrustCase{"folderSharedEvenSticky", k1777, k644, k755, false},
        TrustCase{"folderAboveWritableByOthers", k755, k644, k777, false}),
    [](const auto& row) { return std::string(row.param.Label); });

// The working directory is changed so that the relative forms would resolve, and it is put back at
// the end for later tests.
TEST(LibraryLoadingTest, relativePathsAndSearchEntriesAreNeverUsed) {
  const auto root = FreshFolder();
  fs::create_directories(root / "a");
  fs::copy_file(KAVEX_TEST_LIBRARY, root / "a" / "libKavexTestLib.so");
  const auto previous = fs::current_path();
  fs::current_path(root);

  // A relative path is refused even though it names a real library from the current folder.
  EXPECT_THROW(DynamicLibraryLoader::LoadFile("a/libKavexTestLib.so"), LibraryLoadError);
  // A relative search entry is ignored, while the same folder given as an absolute path is found.
  EXPECT_EQ(FindLibraryFile("KavexTestLib.dll", {"a"}), std::nullopt);
  EXPECT_EQ(FindLibraryFile("KavexTestLib.dll", {root / "a"}), root / "a" / "libKavexTestLib.so");
  fs::current_path(previous);
}

}  // namespace
}  // namespace kavex::platform::windows
