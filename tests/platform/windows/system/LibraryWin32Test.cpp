// Library loading on Windows: names found as DLLs on the ';'-separated search path, exports,
// unloading with FreeLibrary.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "SystemTestSupport.h"
#include "platform/windows/system/Library.h"
#include "platform/windows/system/ModuleFile.h"
#include "runtime/Utf8Path.h"

namespace kavex::platform::windows {
namespace {

using testing::FreshFolder;
using testing::ScopedEnv;
using testing::WriteFile;
namespace fs = std::filesystem;

TEST(LibraryWin32Test, findsTheDllWithoutCaseInTheFirstFolderThatHasIt) {
  const auto root = FreshFolder();
  // Folders a and b both hold the DLL, each spelled in different case. b also holds a
  // "lib"-prefixed file that must not match, and c holds only a text file.
  for (const char* file : {"a/WdApi32.dll", "b/wdapi32.dll", "b/libwdapi32.dll", "c/notes.txt"}) {
    fs::create_directories((root / file).parent_path());
    WriteFile(root / file, "x");
  }
  // The first listed folder that has the file wins, and the result uses the file's own spelling
  // "WdApi32.dll" rather than the spelling asked for.
  EXPECT_EQ(FindLibraryFile("WDAPI32.DLL", {root / "a", root / "b"}), root / "a" / "WdApi32.dll");
  // The missing folder is passed over. A name without an extension gets ".dll", so "wdapi32.dll"
  // matches and "libwdapi32.dll" does not.
  EXPECT_EQ(FindLibraryFile("wdapi32", {root / "missing", root / "b"}), root / "b" / "wdapi32.dll");
  // notes.txt exists but notes.dll is not found, so the extension must match exactly.
  EXPECT_EQ(FindLibraryFile("notes.dll", {root / "c"}), std::nullopt);
  EXPECT_EQ(FindLibraryFile("WDAPI32.DLL", {"a"}), std::nullopt) << "relative folders are skipped";
}

TEST(LibraryWin32Test, searchPathIsEnvironmentThenProgramFolder) {
  // The empty entry between ";;" is dropped.
  ScopedEnv path("KAVEX_LIBRARY_PATH", "C:\\one;;D:\\two");
  // The environment entries come first, in their order, and the program's own folder is always
  // appended last.
  EXPECT_THAT(DefaultLibrarySearchPath(),
              ::testing::ElementsAre(fs::path("C:\\one"), fs::path("D:\\two"),
                                     ProgramFileName().parent_path()));
}

TEST(LibraryWin32Test, loadsByWindowsNameResolvesExportsAndUnloads) {
  // Loaded from a folder the trust check accepts, wherever the build folder lies.
  const fs::path built = FreshFolder() / "KavexTestLib.dll";
  fs::copy_file(fs::absolute(KAVEX_TEST_LIBRARY), built);
  // The first entry does not exist, so the search has to fall through to the copy's folder. The
  // request is upper case while the file is "KavexTestLib.dll".
  ScopedEnv path("KAVEX_LIBRARY_PATH", "C:\\nonexistent;" + Utf8FromPath(built.parent_path()));
  DynamicLibraryLoader loader;

  auto library = loader.LoadLibrary("KAVEXTESTLIB.DLL");

  // FileName reports the path that was actually loaded. equivalent compares files, not spellings.
  EXPECT_TRUE(fs::equivalent(library->FileName(), built));
  const auto add = library->GetProc<int (*)(int, int)>("kavex_test_add");
  ASSERT_NE(add, nullptr);
  // 2 + 40 = 42 shows that the export is really called and not just found.
  EXPECT_EQ(add(2, 40), 42);
  // Asking for a name the library does not export gives null, not an exception.
  EXPECT_EQ(library->GetProcAddress("WDAPI_Init"), nullptr);
  const auto address = library->GetProc<const void* (*)()>("kavex_test_module_address");
  ASSERT_NE(address, nullptr);
  const void* inLibrary = address();
  // The returned address lies inside the loaded DLL, so ModuleFileName maps it back to the copied
  // file.
  EXPECT_TRUE(fs::equivalent(ModuleFileName(inLibrary), built));

  // Resetting the handle unloads the DLL. The address then belongs to no module, so ModuleFileName
  // throws.
  library.reset();
  EXPECT_THROW(ModuleFileName(inLibrary), SystemError) << "still loaded";
}

TEST(LibraryWin32Test, failuresNameTheLibraryAndTheReason) {
  const auto root = FreshFolder();
  WriteFile(root / "broken.dll", "not a library");
  // The loader gets its own search list holding only root, so KAVEX_LIBRARY_PATH plays no part.
  DynamicLibraryLoader loader({root});
  try {
    loader.LoadLibrary("WDAPI32.DLL");
    FAIL() << "loaded a missing library";
  } catch (const LibraryLoadError& error) {
    // The message holds both the requested name and the reason, not a bare error code.
    EXPECT_THAT(error.what(), ::testing::HasSubstr("WDAPI32.DLL: not found in "));
  }
  // broken.dll is found, but its content is not a DLL, so the load itself fails with the same
  // error type.
  EXPECT_THROW(loader.LoadLibrary("broken.dll"), LibraryLoadError);
  EXPECT_THROW(DynamicLibraryLoader::LoadFile("broken.dll"), LibraryLoadError)
      << "a relative path is never loaded";
}

}  // namespace
}  // namespace kavex::platform::windows
