// Library loading on every build: names with folders refused, the fake loader for tests.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/windows/system/FakeLibraryLoader.h"
#include "platform/windows/system/Library.h"

namespace kavex::platform::windows {
namespace {

// Each name is empty, reaches outside the folder with "..", or holds a forward slash or a
// backslash, and every one must throw LibraryLoadError even though "/tmp" is a real search folder.
TEST(LibraryLoadingTest, refusesNamesWithFolders) {
  for (const char* name : {"", "../libKavexTestLib.so", "sub/x.dll", "a\\b.dll", ".."}) {
    EXPECT_THROW(FindLibraryFile(name, {"/tmp"}), LibraryLoadError) << name;
  }
}

// The marker is static, so its address stays valid for the whole test and can stand as the fake
// export's address.
TEST(FakeLibraryLoaderTest, servesRegisteredExportsAndCountsLoads) {
  static int marker = 0;
  FakeLibraryLoader loader;
  loader.AddLibrary("WDAPI32.DLL", {{"WDAPI_Init", &marker}});

  {
    // The request "wdapi32" finds the library registered as "WDAPI32.DLL", so the fake ignores
    // case and a missing ".dll".
    auto library = loader.LoadLibrary("wdapi32");
    EXPECT_EQ(library->GetProcAddress("WDAPI_Init"), &marker);
    // An export that was not registered comes back as null and does not throw.
    EXPECT_EQ(library->GetProcAddress("WDAPI_GetUserInfo"), nullptr);
    EXPECT_EQ(loader.LoadedCount("WDAPI32.DLL"), 1);
  }
  // Leaving the scope destroys the handle, so LoadedCount drops back to 0 while LoadCount keeps
  // the total of loads, 1.
  EXPECT_EQ(loader.LoadedCount("WDAPI32.DLL"), 0);
  EXPECT_EQ(loader.LoadCount("WDAPI32.DLL"), 1);
  // A name that was never registered throws rather than giving a null library.
  EXPECT_THROW(loader.LoadLibrary("OTHER.DLL"), LibraryLoadError);
}

}  // namespace
}  // namespace kavex::platform::windows
