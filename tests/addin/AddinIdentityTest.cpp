// The add-in's COM identity as it lands in the registry.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/addinhost/AddinDiscovery.h"
#include "platform/addinhost/ComRegistration.h"
#include "platform/windows/registry/MemoryRegistryStore.h"
#include "platform/windows/registry/Registry.h"
#include "src/addin/AddinIdentity.h"

namespace kavex {
namespace {

using platform::windows::RegistryRoot;

// Registers the add-in's class per user into an in-memory registry store, then checks what lands
// there. The checks cover the CLSID under the programmatic id, the dispatch interface with its
// help text and type library, and the add-in entry that discovery reads back with its friendly
// name, load behaviour and library file.
TEST(AddinIdentity, registersUnderItsProgrammaticIdAndClassId) {
  platform::windows::MemoryRegistryStore store;
  const auto info = KavexPlenwiseOutlookAddinClass();
  EXPECT_EQ(info.ProgID(), "KavexPlenwiseOutlookAddin.Kavex_Plenwise");
  // An absolute path in either build.
  const std::filesystem::path library =
      std::filesystem::temp_directory_path() / "kavex" / "KavexPlenwiseOutlookAddin.dll";
  // The per-user scope puts the class keys under \Software\Classes of the store, where TRegistry
  // reads them back.
  platform::addinhost::RegisterComClass(store, info, library,
                                        platform::addinhost::TRegistrationScope::PerUser);

  platform::windows::TRegistry reg(store);
  ASSERT_TRUE(
      reg.OpenKeyReadOnly("\\Software\\Classes\\KavexPlenwiseOutlookAddin.Kavex_Plenwise\\CLSID"));
  EXPECT_EQ(reg.ReadString(""), "{C10B5100-C0F1-4448-93EE-808C7076F2FC}");
  ASSERT_TRUE(reg.OpenKeyReadOnly(
      "\\Software\\Classes\\Interface\\{4892D563-5460-4D70-A873-66E6BD8285FE}"));
  EXPECT_EQ(reg.ReadString(""), "IKavex_Plenwise");
  EXPECT_EQ(reg.ReadString("HelpString"), "Dispatch interface for Kavex_Plenwise Object");
  ASSERT_TRUE(reg.OpenKeyReadOnly(
      "\\Software\\Classes\\Interface\\{4892D563-5460-4D70-A873-66E6BD8285FE}\\TypeLib"));
  EXPECT_EQ(reg.ReadString(""), "{2E0C5A87-BE4C-4BAD-AC93-400703B486CF}");

  // Discovery reads the same store, so exactly one add-in shows up, pointing at the library path
  // given to RegisterComClass.
  const auto addins = platform::addinhost::ListRegisteredAddins(store);
  ASSERT_EQ(addins.size(), 1u);
  EXPECT_EQ(addins[0].FriendlyName, "Kavex_Plenwise");
  EXPECT_EQ(addins[0].LoadBehavior, 3);
  EXPECT_EQ(addins[0].LibraryFile, library);
}

}  // namespace
}  // namespace kavex
