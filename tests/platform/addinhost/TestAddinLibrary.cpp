// A tiny add-in: one module class and the four entry points, through the pack's helpers. Its module
// leaves drafts in the host's mailbox, so a test can see each event arrive.
#include <memory>
#include <string>

#include "platform/addinhost/AddinModule.h"
#include "platform/addinhost/ComExports.h"
#include "platform/addinhost/ComServer.h"
#include "platform/outlook/Application.h"
#include "platform/outlook/OutlookEnums.h"
#include "platform/outlook/OutlookItem.h"
#include "tests/platform/addinhost/TestAddin.h"

namespace {

namespace addinhost = kavex::platform::addinhost;

class TTestAddinModule final : public addinhost::TadxCOMAddInModule {
 public:
  TTestAddinModule() {
    AddInName = "Test_Addin";
    OnAddInInitialize = [](TadxCOMAddInModule& m) {
      Draft(m, "initialised in Outlook " + std::to_string(m.HostMajorVersion()));
    };
    OnAddInStartupComplete = [](TadxCOMAddInModule& m) { Draft(m, "startup complete"); };
    OnAddInFinalize = [](TadxCOMAddInModule& m) { Draft(m, "finalised"); };
  }

 private:
  static void Draft(TadxCOMAddInModule& module, const std::string& subject) {
    auto item = module.HostApplication()->CreateItem(kavex::platform::outlook::olMailItem);
    item->SetSubject(subject);
    item->Save();
  }
};

const addinhost::TComFactoryRegistration kTestAddinFactory(addinhost::test::TestAddinClass(), [] {
  return std::make_unique<TTestAddinModule>();
});

}  // namespace

KAVEX_DEFINE_COM_SERVER_EXPORTS()
