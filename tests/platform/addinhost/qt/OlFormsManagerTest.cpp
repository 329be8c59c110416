// The forms manager: one pane per inspector, by item kind and mode, with its events in order.
#include <gtest/gtest.h>

#include <QBoxLayout>
#include <QLabel>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/addinhost/AddinModule.h"
#include "platform/addinhost/qt/OlFormsManager.h"
#include "platform/addinhost/qt/QtTestApplication.h"
#include "platform/outlook/Inspector.h"
#include "platform/outlook/MemoryApplication.h"
#include "platform/outlook/OutlookItem.h"

namespace kavex::platform::addinhost {
namespace {

using Log = std::vector<std::string>;

// A received mail in the Inbox: its inspector opens in read mode.
std::shared_ptr<outlook::OutlookItem> Received(outlook::MemoryApplication& app,
                                               const std::string& subject) {
  // DeliverMail hands back the delivered item as an OutlookItem, so callers can open its inspector
  // just like an item made with CreateItem.
  outlook::IncomingMail mail;
  mail.SenderName = "Ann";
  mail.Subject = subject;
  return app.DeliverMail(mail);
}

// Records its events; can be told to fail in each of them or to hide itself before showing.
class TRecordingPane : public TadxOlForm {
 public:
  // The log is held by reference and must outlive the pane; the fixture's log does, because the
  // destructor body calls Finalize, which destroys panes before the members go.
  TRecordingPane(std::string name, Log& log, bool fail, bool hideBeforeShow)
      : FName(std::move(name)), FLog(log), FFail(fail), FHideBeforeShow(hideBeforeShow) {}

 protected:
  void DoCreate() override {
    // The caption set here is what the manager shows in the frame's header, checked as "Kavex "
    // plus the pane name.
    SetCaption("Kavex " + FName);
    Note("create");
  }
  void DoADXBeforeFormShow() override {
    // Hiding inside before-show is how the Shy test checks that the manager then raises no
    // after-show and leaves the frame hidden.
    if (FHideBeforeShow) hide();
    Note("before-show");
  }
  void DoADXAfterFormShow() override { Note("after-show"); }
  void DoHide() override { Note("hide"); }
  void DoDestroy() override { Note("destroy"); }

 private:
  // Each event is logged before the optional throw, so a failing pane still leaves its full event
  // sequence in the log and one error per event with the module.
  void Note(const std::string& event) {
    FLog.push_back(FName + " " + event);
    if (FFail) throw std::runtime_error(FName + " failed in " + event);
  }

  std::string FName;
  Log& FLog;
  bool FFail;
  bool FHideBeforeShow;
};

class OlFormsManagerTest : public ::testing::Test {
 protected:
  OlFormsManagerTest() {
    qttest::EnsureApplication();
    // The handler rethrows the exception_ptr only to read its message into errors, which tests
    // compare against expected texts.
    module.SetErrorHandler([this](std::exception_ptr error) {
      try {
        std::rethrow_exception(error);
      } catch (const std::exception& e) {
        errors.emplace_back(e.what());
      }
    });
    // One window is made per inspector on first request and the same one is returned afterwards;
    // it already holds a label, so a frame found at layout index 0 was put ahead of existing
    // content.
    manager.SetInspectorContainer([this](outlook::Inspector& inspector) {
      auto& window = windows[&inspector];
      if (!window) {
        window = std::make_unique<QWidget>();
        auto* column = new QVBoxLayout(window.get());
        column->addWidget(new QLabel("item body", window.get()));
      }
      return window.get();
    });
    // The module must be connected before Initialize; the start test shows Initialize throwing
    // logic_error on a module that never was.
    module.OnConnection(app, ext_cm_Startup);
  }
  ~OlFormsManagerTest() override {
    // Finalize runs before disconnection so panes are destroyed while the module, its error
    // handler and the log still exist; the deferred deletes then flush widgets queued with
    // deleteLater.
    manager.Finalize();
    module.OnDisconnection(ext_dm_HostShutdown);
    qttest::RunDeferredDeletes();
  }

  // Each registration gives the manager a factory that is called per matching inspector, so two
  // compose mails get two distinct panes.
  void Register(unsigned kinds, unsigned modes, const std::string& name, bool fail = false,
                bool hide = false) {
    manager.AddItem(kinds, modes, [this, name, fail, hide] {
      return std::make_unique<TRecordingPane>(name, log, fail, hide);
    });
  }
  // The table of panes the add-in registers.
  void RegisterAddinPanes() {
    // Kinds and modes are bit flags: imCompose | imRead matches both modes, while mail has two
    // entries so compose and read get different panes.
    Register(insAppointment, imCompose | imRead, "TUITaskPaneAppt");
    Register(insTask, imCompose | imRead, "TUITaskPaneTask");
    Register(insMail, imCompose, "TUITaskPaneEmailNew");
    Register(insMail, imRead, "TUITaskPaneEmailRead");
  }

  // Display shows the inspector, after which each test expects its pane to exist already.
  std::shared_ptr<outlook::Inspector> Open(std::shared_ptr<outlook::OutlookItem> item) {
    auto inspector = item->GetInspector();
    inspector->Display();
    return inspector;
  }

  // Members are built in declaration order, app and module before the manager that takes the
  // module by reference, and destroyed in reverse, so the manager goes first.
  std::shared_ptr<outlook::MemoryApplication> app = outlook::MemoryApplication::Create();
  TadxCOMAddInModule module;
  // Windows are keyed by inspector address and kept by the fixture, so tests can still look into a
  // window after its inspector closed.
  std::map<outlook::Inspector*, std::unique_ptr<QWidget>> windows;
  TadxOlFormsManager manager{module};
  Log log;
  std::vector<std::string> errors;
};

struct ItemCase {
  const char* name;
  std::function<std::shared_ptr<outlook::OutlookItem>(outlook::MemoryApplication&)> make;
  const char* pane;
};

// Lets gtest print a row by its name, since the std::function member has no printer.
void PrintTo(const ItemCase& row, std::ostream* out) { *out << row.name; }

class OlFormsManagerByKindTest : public OlFormsManagerTest,
                                 public ::testing::WithParamInterface<ItemCase> {};

TEST_P(OlFormsManagerByKindTest, shouldDockOnePaneAndRaiseItsEventsInOrder) {
  RegisterAddinPanes();
  manager.Initialize();
  // Copied into a std::string so expressions like pane + " create" build strings for the
  // comparisons.
  const std::string pane = GetParam().pane;
  auto item = GetParam().make(*app);
  auto inspector = Open(item);

  // On the first Display the events come in this order: create, then before-show, then after-show.
  EXPECT_EQ(log, (Log{pane + " create", pane + " before-show", pane + " after-show"}));
  ASSERT_EQ(manager.FormCount(), 1u);
  TadxOlForm* form = manager.FormOf(*inspector);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->InspectorObj(), inspector);
  EXPECT_EQ(form->InspectorItem(), item);
  // Docked first in the inspector's window, under a header with the pane's caption.
  QWidget* window = windows.at(inspector.get()).get();
  // Index 0 shows the frame sits ahead of the label the container added, i.e. docked first.
  QWidget* frame = window->layout()->itemAt(0)->widget();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->objectName(), "adxOlFormFrame");
  EXPECT_EQ(frame->findChild<QLabel*>("adxOlFormHeader")->text().toStdString(), "Kavex " + pane);
  EXPECT_EQ(form->parentWidget(), frame);

  // Showing the window again makes no second pane.
  inspector->Activate();
  inspector->Display();
  EXPECT_EQ(log.size(), 3u);

  // Closing raises hide then destroy and drops the form from the count at once, while the frame
  // widget itself goes only when deferred deletes run.
  inspector->Close(outlook::olDiscard);
  EXPECT_EQ(log, (Log{pane + " create", pane + " before-show", pane + " after-show", pane + " hide",
                      pane + " destroy"}));
  EXPECT_EQ(manager.FormCount(), 0u);
  qttest::RunDeferredDeletes();
  EXPECT_EQ(window->findChild<QWidget*>("adxOlFormFrame"), nullptr);
  EXPECT_TRUE(errors.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Panes, OlFormsManagerByKindTest,
    ::testing::Values(
        ItemCase{"MailCompose",
                 [](outlook::MemoryApplication& a) { return a.CreateItem(outlook::olMailItem); },
                 "TUITaskPaneEmailNew"},
        ItemCase{"MailRead",
                 [](outlook::MemoryApplication& a) -> std::shared_ptr<outlook::OutlookItem> {
                   return Received(a, "Hello");
                 },
                 "TUITaskPaneEmailRead"},
        ItemCase{
            "Appointment",
            [](outlook::MemoryApplication& a) { return a.CreateItem(outlook::olAppointmentItem); },
            "TUITaskPaneAppt"},
        ItemCase{"Task",
                 [](outlook::MemoryApplication& a) { return a.CreateItem(outlook::olTaskItem); },
                 "TUITaskPaneTask"}),
    [](const ::testing::TestParamInfo<ItemCase>& row) { return std::string(row.param.name); });

TEST_F(OlFormsManagerTest, shouldGiveEachInspectorItsOwnPaneAndNoneToAnUnregisteredKind) {
  Register(insMail, imCompose, "TUITaskPaneEmailNew");
  manager.Initialize();
  auto first = Open(app->CreateItem(outlook::olMailItem));
  auto second = Open(app->CreateItem(outlook::olMailItem));
  // The task kind has no registration and the received mail opens in read mode, which has none
  // here; neither adds a form, so the count is 2 and the log holds three events for each compose
  // mail, six in all.
  Open(app->CreateItem(outlook::olTaskItem));
  Open(Received(*app, "read mode has no pane here"));

  EXPECT_EQ(manager.FormCount(), 2u);
  ASSERT_NE(manager.FormOf(*first), nullptr);
  EXPECT_NE(manager.FormOf(*first), manager.FormOf(*second));
  EXPECT_EQ(log.size(), 6u);
  EXPECT_TRUE(errors.empty());

  // Closing one inspector leaves the other's pane still bound to its own inspector.
  first->Close(outlook::olDiscard);
  EXPECT_EQ(manager.FormOf(*second)->InspectorObj(), second);
  EXPECT_EQ(manager.FormCount(), 1u);
}

TEST_F(OlFormsManagerTest, shouldSendEveryPaneErrorToTheModuleAndGoOn) {
  Register(insTask, imCompose | imRead, "Broken", /*fail=*/true);
  manager.Initialize();
  // Every event throws, yet the manager goes on, so all five events are logged and all five errors
  // reach the module.
  Open(app->CreateItem(outlook::olTaskItem))->Close(outlook::olDiscard);

  EXPECT_EQ(log, (Log{"Broken create", "Broken before-show", "Broken after-show", "Broken hide",
                      "Broken destroy"}));
  EXPECT_EQ(errors,
            (std::vector<std::string>{"Broken failed in create", "Broken failed in before-show",
                                      "Broken failed in after-show", "Broken failed in hide",
                                      "Broken failed in destroy"}));
}

TEST_F(OlFormsManagerTest, shouldNotShowAPaneThatHidesItselfBeforeShowing) {
  Register(insTask, imCompose | imRead, "Shy", /*fail=*/false, /*hide=*/true);
  manager.Initialize();
  auto inspector = Open(app->CreateItem(outlook::olTaskItem));
  // The window is shown so that isVisible on the frame reflects the frame's own hidden state, not
  // just an unshown parent.
  windows.at(inspector.get())->show();

  // Once the pane hid itself in before-show, no after-show follows.
  EXPECT_EQ(log, (Log{"Shy create", "Shy before-show"}));
  EXPECT_FALSE(manager.FormOf(*inspector)->parentWidget()->isVisible());
  inspector->Close(outlook::olDiscard);
  // Hide is still raised on close for a pane that never showed.
  EXPECT_EQ(log, (Log{"Shy create", "Shy before-show", "Shy hide", "Shy destroy"}));
}

TEST_F(OlFormsManagerTest, shouldReportAnInspectorWithoutAWindowAndMakeNoPane) {
  Register(insTask, imCompose | imRead, "TUITaskPaneTask");
  // Replaces the fixture's container; with no window the manager reports one error naming "no
  // window" and never calls the factory, so nothing is logged.
  manager.SetInspectorContainer([](outlook::Inspector&) { return nullptr; });
  manager.Initialize();
  Open(app->CreateItem(outlook::olTaskItem));
  EXPECT_EQ(manager.FormCount(), 0u);
  EXPECT_TRUE(log.empty());
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("no window"), std::string::npos);
}

TEST_F(OlFormsManagerTest, shouldDestroyOpenPanesWhenFinalized) {
  RegisterAddinPanes();
  manager.Initialize();
  Open(app->CreateItem(outlook::olAppointmentItem));
  // Finalize destroys open panes, so the appointment pane's destroy is the last event logged.
  manager.Finalize();
  EXPECT_EQ(log.back(), "TUITaskPaneAppt destroy");
  EXPECT_EQ(manager.FormCount(), 0u);
  // After Finalize, a newly opened inspector gets no pane.
  Open(app->CreateItem(outlook::olAppointmentItem));
  EXPECT_EQ(manager.FormCount(), 0u);
}

TEST(OlFormsManagerStartTest, shouldRefuseToStartBeforeItsModuleIsConnected) {
  TadxCOMAddInModule module;
  TadxOlFormsManager manager(module);
  // This module never had OnConnection called, so Initialize throws logic_error.
  EXPECT_THROW(manager.Initialize(), std::logic_error);
}

}  // namespace
}  // namespace kavex::platform::addinhost
