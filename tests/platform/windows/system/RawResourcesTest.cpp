// Resources of module files, declared once for both builds: found by name or number, and what a
// file without them gives.
#include <gtest/gtest.h>

#include "SystemTestSupport.h"
#include "platform/windows/system/Library.h"
#include "platform/windows/system/ModuleFile.h"
#include "platform/windows/system/RawResources.h"

namespace kavex::platform::windows {
namespace {

using testing::FreshFolder;
using testing::ReadFile;
namespace fs = std::filesystem;

const fs::path kFixtures = KAVEX_TEST_FIXTURES;

TEST(RawResourcesTest, readsTheBuildsResourcesFromTheModuleFile) {
  const fs::path module = KAVEX_TEST_LIBRARY;
  struct Case {
    const char* Name;
    fs::path Fixture;
  };
  // Each resource is compared with its fixture file. The upper-case name must find the same
  // resource, and "Empty" must give empty data.
  for (const auto& [name, fixture] : {Case{"LastPushTrigger", "LastPushTrigger.txt"},
                                      Case{"LASTPUSHTRIGGER", "LastPushTrigger.txt"},
                                      Case{"Blob", "blob.bin"}, Case{"Empty", "empty.bin"}}) {
    const RawResource resource = ReadRawResource(module, name);
    EXPECT_EQ(resource.Status, ResourceLookup::Found) << name;
    EXPECT_EQ(resource.Data, ReadFile(kFixtures / fixture)) << name;
  }
  EXPECT_EQ(ReadRawResource(module, "Missing").Status, ResourceLookup::NoSuchResource);
}

TEST(RawResourcesTest, runningModuleFindsItsOwnFileAndResources) {
  // Loaded from a folder the trust check accepts, wherever the build folder lies.
  const fs::path copy = FreshFolder() / fs::path(KAVEX_TEST_LIBRARY).filename();
  fs::copy_file(fs::absolute(KAVEX_TEST_LIBRARY), copy);
  auto library = DynamicLibraryLoader::LoadFile(copy);
  const auto addressOf = library->GetProc<const void* (*)()>("kavex_test_module_address");
  ASSERT_NE(addressOf, nullptr);

  // An address inside the loaded copy maps back to the copy's file.
  const fs::path own = ModuleFileName(addressOf());

  EXPECT_TRUE(fs::equivalent(own, copy));
  EXPECT_EQ(ReadRawResource(own, "LastPushTrigger").Data, "3/5/2024 2:30:00 PM");
  static const int marker = 0;
  // An address inside the test program maps to the program's own file.
  EXPECT_EQ(ModuleFileName(&marker), ProgramFileName()) << "the program itself";
}

TEST(RawResourcesTest, filesWithoutResourcesAreDistinctOutcomes) {
  const auto folder = FreshFolder();
  // The helper child is a module with no resource section.
  EXPECT_EQ(ReadRawResource(KAVEX_TEST_CHILD, "LastPushTrigger").Status,
            ResourceLookup::NoResourceSection);
  // A path that does not exist and a folder both give NoFile.
  EXPECT_EQ(ReadRawResource(folder / "KavexWorldoxComServer.exe", "LastPushTrigger").Status,
            ResourceLookup::NoFile);
  EXPECT_EQ(ReadRawResource(folder, "LastPushTrigger").Status, ResourceLookup::NoFile);
  // A plain text file gives NotAModule.
  EXPECT_EQ(ReadRawResource(kFixtures / "LastPushTrigger.txt", "LastPushTrigger").Status,
            ResourceLookup::NotAModule);
}

TEST(RawResourcesTest, stringTableEntriesAreReadByNumber) {
  // String-table entries are found by number. The fixture holds UTF-8 text, quotes and
  // backslashes.
  const RawResource text = ReadStringResource(KAVEX_TEST_LIBRARY, 1001);
  EXPECT_EQ(text.Status, ResourceLookup::Found);
  EXPECT_EQ(text.Data, ReadFile(kFixtures / "string1001.txt")) << "UTF-8, quotes and backslashes";
  // A number with no entry, whether small or large, gives NoSuchResource.
  for (const unsigned missing : {1002u, 5u, 70000u}) {
    EXPECT_EQ(ReadStringResource(KAVEX_TEST_LIBRARY, missing).Status,
              ResourceLookup::NoSuchResource)
        << missing;
  }
  EXPECT_EQ(ReadStringResource(KAVEX_TEST_CHILD, 1001).Status, ResourceLookup::NoResourceSection);
  EXPECT_EQ(ReadStringResource(kFixtures / "LastPushTrigger.txt", 1001).Status,
            ResourceLookup::NotAModule);
}

TEST(RawResourcesTest, fakeReaderAnswersByFileAndName) {
  FakeResourceReader reader;
  reader.AddResource("/opt/KavexWorldoxComServer.exe", "LastPushTrigger", "stamp");
  // AddModule registers a file that has no resources at all.
  reader.AddModule("/opt/plain.exe");

  // The fake's lookup by name also ignores case.
  EXPECT_EQ(reader.Read("/opt/KavexWorldoxComServer.exe", "lastpushtrigger").Data, "stamp");
  EXPECT_EQ(reader.Read("/opt/KavexWorldoxComServer.exe", "Other").Status,
            ResourceLookup::NoSuchResource);
  EXPECT_EQ(reader.Read("/opt/plain.exe", "LastPushTrigger").Status,
            ResourceLookup::NoResourceSection);
  // A path never registered gives NoFile.
  EXPECT_EQ(reader.Read("/opt/missing.exe", "LastPushTrigger").Status, ResourceLookup::NoFile);
}

}  // namespace
}  // namespace kavex::platform::windows
