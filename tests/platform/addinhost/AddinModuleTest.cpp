// The add-in module base and the Outlook application events on the in-memory Outlook.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/addinhost/AddinModule.h"
#include "platform/addinhost/OutlookAppEvents.h"
#include "platform/outlook/Inspector.h"
#include "platform/outlook/MemoryApplication.h"
#include "platform/outlook/OutlookItem.h"
#include "platform/outlook/Recipients.h"
#include "platform/ui/CrashReporter.h"

namespace kavex::platform::addinhost {
namespace {

using outlook::MailItem;

// A module as an add-in writes one: its events and an application events component.
class TTestModule : public TadxCOMAddInModule {
 public:
  // Every module event records its name and checks that the sender is this module. The error
  // handler rethrows the exception_ptr it is given, only to read the message into errors.
  TTestModule() {
    OnAddInInitialize = [this](TadxCOMAddInModule& m) { Note("initialise", m); };
    OnAddInStartupComplete = [this](TadxCOMAddInModule& m) { Note("startup complete", m); };
    OnAddInBeginShutdown = [this](TadxCOMAddInModule& m) { Note("begin shutdown", m); };
    OnAddInFinalize = [this](TadxCOMAddInModule& m) { Note("finalise", m); };
    SetErrorHandler([this](std::exception_ptr error) {
      try {
        std::rethrow_exception(error);
      } catch (const std::exception& e) {
        errors.push_back(e.what());
      }
    });
  }

  // Records one module event after checking that the sender is this module.
  void Note(const std::string& what, TadxCOMAddInModule& sender) {
    EXPECT_EQ(&sender, this);
    events.push_back(what);
  }

  std::vector<std::string> events;
  std::vector<std::string> errors;
  // Bound to the module at construction; it is attached to the Outlook application while the
  // module is connected.
  TadxOutlookAppEvents appEvents{*this};
};

class AddinModuleTest : public ::testing::Test {
 protected:
  // CreateItem returns the base item type, so the result is cast to MailItem before a recipient is
  // added.
  std::shared_ptr<MailItem> NewMail() {
    auto mail = std::dynamic_pointer_cast<MailItem>(app->CreateItem(outlook::olMailItem));
    mail->Recipients()->Add("ann@example.com");
    return mail;
  }

  std::shared_ptr<outlook::MemoryApplication> app = outlook::MemoryApplication::Create();
  TTestModule module;
};

// One connection mode and the module events that OnConnection alone must raise in that mode.
struct ConnectCase {
  const char* name;
  ext_ConnectMode mode;
  std::vector<std::string> eventsOnConnection;
  friend void PrintTo(const ConnectCase& row, std::ostream* os) { *os << row.name; }
};

class ConnectModeTest : public AddinModuleTest,
                        public ::testing::WithParamInterface<ConnectCase> {};

// Connecting at host startup raises only initialise. Connecting after startup also raises startup
// complete at once. The host version comes from the application. After disconnection the major
// version reads 0, and no NewInspector or ItemSend handlers are left on the application.
TEST_P(ConnectModeTest, raisesTheModuleEventsInTheHostsOrder) {
  module.OnConnection(app, GetParam().mode);
  EXPECT_EQ(module.events, GetParam().eventsOnConnection);
  EXPECT_EQ(module.HostVersion(), "16.0.0.17928");
  EXPECT_EQ(module.HostMajorVersion(), 16);
  EXPECT_EQ(module.HostApplication(), app);

  module.events.clear();
  module.OnStartupComplete();
  module.OnBeginShutdown();
  module.OnDisconnection(ext_dm_HostShutdown);
  EXPECT_EQ(module.events,
            (std::vector<std::string>{"startup complete", "begin shutdown", "finalise"}));
  EXPECT_FALSE(module.Connected());
  EXPECT_EQ(module.HostMajorVersion(), 0);
  EXPECT_EQ(app->NewInspector().Count(), 0u);
  EXPECT_EQ(app->ItemSend().Count(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ConnectModeTest,
    ::testing::Values(
        ConnectCase{"atHostStartup", ext_cm_Startup, {"initialise"}},
        ConnectCase{"afterHostStartup", ext_cm_AfterStartup, {"initialise", "startup complete"}}),
    [](const auto& row) { return std::string(row.param.name); });

// The extensibility interface is found either by its constant or by its GUID string, and IUnknown
// gives the TComObject base. An interface the module does not implement gives nullptr.
TEST_F(AddinModuleTest, answersTheExtensibilityInterface) {
  EXPECT_EQ(module.QueryInterface(IID_IDTExtensibility2), static_cast<IDTExtensibility2*>(&module));
  EXPECT_EQ(module.QueryInterface("{b65ad801-abaf-11d0-bb8b-00a0c90f2744}"),
            static_cast<IDTExtensibility2*>(&module));
  EXPECT_EQ(module.QueryInterface(IID_IUnknown), static_cast<TComObject*>(&module));
  EXPECT_EQ(module.QueryInterface(IID_IClassFactory), nullptr);
}

// Application events reach the handlers only between OnConnection and OnDisconnection. An ItemSend
// handler that sets cancel stops that one send, so "keep" stays unsent while "hello" is sent.
TEST_F(AddinModuleTest, deliversTheApplicationEventsWhileConnected) {
  std::vector<std::string> seen;
  module.appEvents.OnNewInspector = [&](TadxOutlookAppEvents& sender,
                                        std::shared_ptr<outlook::Inspector> inspector) {
    EXPECT_EQ(&sender, &module.appEvents);
    seen.push_back("new inspector: " + inspector->CurrentItem()->Subject());
  };
  module.appEvents.OnInspectorActivate = [&](TadxOutlookAppEvents&) { seen.push_back("activate"); };
  module.appEvents.OnItemSend = [&](TadxOutlookAppEvents&,
                                    std::shared_ptr<outlook::OutlookItem> item, bool& cancel) {
    seen.push_back("send: " + item->Subject());
    cancel = item->Subject() == "keep";
  };
  auto before = NewMail();
  before->Send();  // not connected yet: nothing is seen
  module.OnConnection(app, ext_cm_Startup);

  auto mail = NewMail();
  mail->SetSubject("hello");
  mail->GetInspector()->Display();
  auto kept = NewMail();
  kept->SetSubject("keep");
  kept->Send();
  mail->Send();

  EXPECT_EQ(seen, (std::vector<std::string>{"new inspector: hello", "activate", "send: keep",
                                            "send: hello"}));
  EXPECT_FALSE(kept->Sent());
  EXPECT_TRUE(mail->Sent());

  module.OnDisconnection(ext_dm_HostShutdown);
  seen.clear();
  NewMail()->Send();
  EXPECT_TRUE(seen.empty());
}

// Exceptions from a module event and from an application event handler both go to the module's
// error handler. The connection still completes and later events are still delivered.
TEST_F(AddinModuleTest, errorsEscapingHandlersGoToTheErrorHandlerAndTheHostGoesOn) {
  module.OnAddInInitialize = [](TadxCOMAddInModule&) { throw std::runtime_error("init failed"); };
  module.appEvents.OnItemSend = [](TadxOutlookAppEvents&, std::shared_ptr<outlook::OutlookItem>,
                                   bool& cancel) {
    cancel = true;
    throw std::runtime_error("send handler failed");
  };
  int inspectors = 0;
  module.appEvents.OnNewInspector = [&](TadxOutlookAppEvents&,
                                        std::shared_ptr<outlook::Inspector>) { ++inspectors; };

  module.OnConnection(app, ext_cm_Startup);
  ASSERT_TRUE(module.Connected());
  auto mail = NewMail();
  mail->Send();
  mail->GetInspector()->Display();

  EXPECT_EQ(module.errors, (std::vector<std::string>{"init failed", "send handler failed"}));
  // A handler that failed half-way does not cancel the send.
  EXPECT_TRUE(mail->Sent());
  EXPECT_EQ(inspectors, 1);
}

// A module with no error handler of its own writes an escaping error to the crash reporter's
// default file. It stays connected. The whole file is read in and searched for the message.
TEST_F(AddinModuleTest, withoutItsOwnHandlerAnEscapingErrorIsACrashReport) {
  TadxCOMAddInModule plain;
  plain.OnAddInStartupComplete = [](TadxCOMAddInModule&) {
    throw std::runtime_error("unexpected failure at startup complete");
  };
  plain.OnConnection(app, ext_cm_AfterStartup);
  EXPECT_TRUE(plain.Connected());
  std::ifstream report(ui::CrashReporter::DefaultFile());
  std::stringstream text;
  text << report.rdbuf();
  EXPECT_NE(text.str().find("unexpected failure at startup complete"), std::string::npos)
      << ui::CrashReporter::DefaultFile();
  plain.OnDisconnection(ext_dm_HostShutdown);
}

// An application events component created while the module is connected attaches at once, adding
// one NewInspector handler, and its destructor removes that handler again.
TEST_F(AddinModuleTest, aComponentRemovedWhileConnectedLeavesTheApplication) {
  module.OnConnection(app, ext_cm_Startup);
  const auto connected = app->NewInspector().Count();
  {
    TadxOutlookAppEvents extra(module);
    EXPECT_TRUE(extra.Connected());
    EXPECT_EQ(app->NewInspector().Count(), connected + 1);
  }
  EXPECT_EQ(app->NewInspector().Count(), connected);
}

}  // namespace
}  // namespace kavex::platform::addinhost
