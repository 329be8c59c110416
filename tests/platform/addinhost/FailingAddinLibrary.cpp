// An add-in whose connect fails half-way: it has put a handler on the host's application and then
// raises an error of its own type. Its handler lives until OnDisconnection, as an add-in's may, and
// its error must not outlive its module (the host frees the module and unloads the library
// together): such an error ends the process.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <stdexcept>

#include "platform/addinhost/AddinModule.h"
#include "platform/addinhost/ComExports.h"
#include "platform/addinhost/ComServer.h"
#include "platform/outlook/Application.h"
#include "platform/outlook/OutlookEnums.h"
#include "platform/outlook/OutlookItem.h"
#include "tests/platform/addinhost/TestAddin.h"

namespace {

namespace addinhost = kavex::platform::addinhost;
namespace outlook = kavex::platform::outlook;

int gLiveModules = 0;

class EFailingAddinError : public std::runtime_error {
 public:
  EFailingAddinError() : std::runtime_error("the failing add-in cannot connect") {}
  ~EFailingAddinError() override;
};

EFailingAddinError::~EFailingAddinError() {
  if (gLiveModules == 0) {
    std::fputs("an error of the failing add-in outlived its module\n", stderr);
    std::abort();
  }
}

class TFailingAddinModule final : public addinhost::TadxCOMAddInModule {
 public:
  TFailingAddinModule() { ++gLiveModules; }
  ~TFailingAddinModule() override { --gLiveModules; }

  void OnConnection(std::shared_ptr<outlook::Application> Application,
                    addinhost::ext_ConnectMode ConnectMode) override {
    TadxCOMAddInModule::OnConnection(Application, ConnectMode);
    FApplication = Application;
    FNewInspector = Application->NewInspector().Connect([this](auto) {
      auto item = FApplication->CreateItem(outlook::olMailItem);
      item->SetSubject("inspector seen by the failing add-in");
      item->Save();
    });
    throw EFailingAddinError();
  }

  void OnDisconnection(addinhost::ext_DisconnectMode RemoveMode) override {
    if (FNewInspector) FApplication->NewInspector().Disconnect(*FNewInspector);
    FNewInspector.reset();
    FApplication.reset();
    TadxCOMAddInModule::OnDisconnection(RemoveMode);
  }

 private:
  std::shared_ptr<outlook::Application> FApplication;
  std::optional<outlook::InspectorEvent::Connection> FNewInspector;
};

const addinhost::TComFactoryRegistration kFailingAddinFactory(
    addinhost::test::FailingAddinClass(), [] { return std::make_unique<TFailingAddinModule>(); });

}  // namespace

KAVEX_DEFINE_COM_SERVER_EXPORTS()
