// The host's list of COM add-ins tells what really connected.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/addinhost/ComRegistration.h"
#include "platform/outlook/Application.h"
#include "platform/outlook/MemoryApplication.h"
#include "platform/windows/registry/MemoryRegistryStore.h"
#include "tests/platform/addinhost/TestAddin.h"
#include "tools/kavex-outlook/AddinHost.h"

namespace kavex::outlookhost {
namespace {

namespace addinhost = platform::addinhost;

TEST(AddinHost, AnAddinWhoseConnectFailsIsListedAsNotConnected) {
  platform::windows::MemoryRegistryStore store;
  const addinhost::TComClassInfo info = addinhost::test::FailingAddinClass();
  // Registered per user in an in-memory store, so the host finds the failing add-in as installed
  // without a real registry.
  addinhost::RegisterComClass(store, info, KAVEX_FAILING_ADDIN,
                              addinhost::TRegistrationScope::PerUser);
  auto app = platform::outlook::MemoryApplication::Create();
  std::vector<std::string> warnings;
  // The first callback drops its text. The second collects warnings, which must not be empty once
  // the connect fails.
  TAddinHost host(
      app, store, [](const std::string&) {},
      [&warnings](const std::string& text) { warnings.push_back(text); });

  host.Start([](platform::outlook::Inspector&) { return nullptr; },
             [&app](const std::string& progID, const std::string& description, bool connected) {
               app->AddCOMAddIn(progID, description, connected);
             });

  EXPECT_EQ(host.ConnectedCount(), 0u);
  ASSERT_EQ(app->COMAddIns()->Count(), 1);
  EXPECT_FALSE(app->COMAddIns()->Item(1)->Connect());
  ASSERT_FALSE(warnings.empty());
  host.Shutdown(nullptr);
}

}  // namespace
}  // namespace kavex::outlookhost
