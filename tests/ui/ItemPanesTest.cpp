// The appointment and task panes, docked by the forms manager on the in-memory Outlook and shown
// with cases from kavex-appserver; the user's clicks go through the panes' real controls.
#include <gmock/gmock.h>

#include <QAbstractButton>
#include <QBoxLayout>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <map>

#include "platform/addinhost/AddinModule.h"
#include "platform/addinhost/qt/OlFormsManager.h"
#include "platform/outlook/Inspector.h"
#include "platform/outlook/MemoryApplication.h"
#include "platform/outlook/Outlook.h"
#include "src/addin/untAddinHooks.h"
#include "src/addin/untDialogWiring.h"
#include "src/itemdata/untSysOfficePropertyAccess.h"
#include "src/ui/frmUITaskPaneAppt.h"
#include "src/ui/frmUITaskPaneTask.h"
#include "src/ui/untCaseListModel.h"
#include "ui/UiTestSupport.h"

namespace kavex::ui_test {
namespace {

namespace outlook = platform::outlook;
namespace addinhost = platform::addinhost;
using platform::ui::ModalDialog;
using platform::ui::ModalResult;

// The demo firm's GUID, which the facade reports once logged in.
constexpr char kFirmGuid[] = "{5D1C3A7E-2B4F-4E1A-9C3D-7A8B9C0D1E2F}";
// The box texts in the order Boxes reads them: client-matter number, client name, case name.
const std::vector<std::string> kNoCase{"", "", ""};
const std::vector<std::string> kWidget{"ACME-0001", "Acme Corporation", "Acme v. Widget Co."};

// One pane class with its item kind and the width of its name boxes.
struct TKind {
  const char* Name;
  int ItemType;
  const char* PaneClass;
  int NameWidth;
  // Makes gtest print the kind's name in failure messages instead of the struct's bytes.
  friend void PrintTo(const TKind& pKind, std::ostream* pOut) { *pOut << pKind.Name; }
};
const TKind kAppointment{"appointment", outlook::olAppointmentItem, "TUITaskPaneAppt", 345};
const TKind kTask{"task", outlook::olTaskItem, "TUITaskPaneTask", 480};

std::vector<std::string> Boxes(QWidget& pPane) {
  std::vector<std::string> texts;
  for (const char* name : {"edtClientCaseNum", "edtClientName", "edtCaseName"})
    texts.push_back(Find<QLineEdit>(pPane, name).text().toStdString());
  return texts;
}

// Unlike a bare click(), this refuses a hidden or disabled button, so the test fails wherever a
// user could not press it.
void Press(QWidget& pPane, const char* pName) {
  QAbstractButton& button = Find<QAbstractButton>(pPane, pName);
  if (!button.isVisible() || !button.isEnabled())
    throw std::runtime_error(std::string(pName) + " cannot be pressed now");
  button.click();
}

// The Case Lookup closed with OK on the case pCaseOID, or cancelled.
void Pick(platform::ui::ScriptedUser& pUser, std::int32_t pCaseOID) {
  // The handler only makes the matching row current before returning OK; it does not press btnOK.
  // If no row holds pCaseOID, the current row is left as it was.
  pUser.drive("TTCCaseLookup", [pCaseOID](ModalDialog& pDialog) {
    QListView& grid = Find<QListView>(AsDialog(pDialog), "DBCtrlGrid");
    for (int row = 0; row < grid.model()->rowCount(); ++row) {
      const QModelIndex index = grid.model()->index(row, 0);
      if (index.data(TCaseListModel::CaseOIDRole).toInt() == pCaseOID) grid.setCurrentIndex(index);
    }
    return ModalResult::OK;
  });
}
void Cancel(platform::ui::ScriptedUser& pUser) {
  pUser.drive("TTCCaseLookup", [](ModalDialog&) { return ModalResult::Cancel; });
}

// Every TEST_P runs once for each TKind in the instantiation at the end.
class ItemPanesTest : public DialogTest, public ::testing::WithParamInterface<TKind> {
 protected:
  static void SetUpTestSuite() { StartServer("item-panes"); }
  static void TearDownTestSuite() { StopServer(); }

  void SetUp() override {
    DialogTest::SetUp();
    ClearAddinHooks();
    InitializeDialogWiring();
    // Errors the module catches are recorded here as their what() text, and TearDown expects the
    // list to be empty. Only std::exception is caught; anything else escapes the handler.
    module.SetErrorHandler([this](std::exception_ptr pError) {
      try {
        std::rethrow_exception(pError);
      } catch (const std::exception& error) {
        Errors.emplace_back(error.what());
      }
    });
    // Each inspector gets one window, created on its first request, with a vertical layout for the
    // docked pane. Windows keeps it until TearDown.
    manager.SetInspectorContainer([this](outlook::Inspector& pInspector) {
      auto& window = Windows[&pInspector];
      if (!window) {
        window = std::make_unique<QWidget>();
        window->resize(800, 300);
        new QVBoxLayout(window.get());
        window->show();
      }
      return window.get();
    });
    // The module connects before items are registered and the manager is initialised.
    module.OnConnection(app, addinhost::ext_cm_Startup);
    // As the module's forms manager lists them: any mode of the item kind.
    const unsigned anyMode = addinhost::imCompose | addinhost::imRead;
    manager.AddItem(addinhost::insAppointment, anyMode, TaskPaneClass(TTaskPaneKind::Appointment));
    manager.AddItem(addinhost::insTask, anyMode, TaskPaneClass(TTaskPaneKind::Task));
    manager.Initialize();
    // Wiring runs after the manager is initialised and hands the facade and accessor to the panes.
    Wire(Facade.get());
  }

  void TearDown() override {
    // Teardown runs in the reverse order of SetUp. The windows are destroyed before the deferred
    // deletes are flushed, so no pane is left over for the next test.
    manager.Finalize();
    module.OnDisconnection(addinhost::ext_dm_HostShutdown);
    RunClassUnwiring();
    ClearAddinHooks();
    Windows.clear();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Errors are checked after shutdown, so errors raised while disconnecting also count.
    EXPECT_THAT(Errors, ::testing::IsEmpty());
    DialogTest::TearDown();
  }

  // The start-up stages that hand the shared objects to the dialogs and panes.
  void Wire(TAppServer* pServer) { Wire(pServer, &Access); }
  void Wire(TAppServer* pServer, TOfficePropertyAccess* pAccess) {
    const TAddinSharedObjects shared{pServer, pAccess, nullptr, nullptr, {}};
    // Runs every wiring stage in ascending order with the same shared objects.
    for (int stage = kFirstWiringStage; stage <= kLastWiringStage; ++stage)
      RunClassWiring(stage, shared);
  }

  std::shared_ptr<outlook::OutlookItem> NewItem() {
    auto item = app->CreateItem(GetParam().ItemType);
    item->SetSubject("Deposition preparation");
    // Saving first makes Saved() true before the pane opens, so the tests can show that a pane
    // changed nothing.
    item->Save();
    return item;
  }

  // The pane docked in the item's window, which opens now.
  QWidget& Open(const std::shared_ptr<outlook::OutlookItem>& pItem) {
    auto inspector = pItem->GetInspector();
    // Displaying the inspector is what makes the manager dock a pane in it.
    inspector->Display();
    QWidget* pane = manager.FormOf(*inspector);
    if (pane == nullptr) throw std::runtime_error("no pane was docked");
    if (pane->objectName() != GetParam().PaneClass)
      throw std::runtime_error("a " + pane->objectName().toStdString() + " was docked");
    return *pane;
  }

  void Close(const std::shared_ptr<outlook::OutlookItem>& pItem) {
    // Closing with olSave keeps what the pane wrote, so the item can be reopened showing its case.
    pItem->GetInspector()->Close(outlook::olSave);
  }

  // The item's case and firm GUID, read as the other programs read them.
  std::int32_t CaseOf(const std::shared_ptr<outlook::OutlookItem>& pItem) {
    // The accessor has one overload per item kind, and the cast picks it. Anything that is not an
    // appointment is treated as a task.
    if (auto appointment = std::dynamic_pointer_cast<outlook::AppointmentItem>(pItem))
      return Access.GetCaseOID(appointment);
    return Access.GetCaseOID(std::dynamic_pointer_cast<outlook::TaskItem>(pItem));
  }
  std::string FirmOf(const std::shared_ptr<outlook::OutlookItem>& pItem) {
    if (auto appointment = std::dynamic_pointer_cast<outlook::AppointmentItem>(pItem))
      return Access.GetFirmGuid(appointment);
    return Access.GetFirmGuid(std::dynamic_pointer_cast<outlook::TaskItem>(pItem));
  }

  std::shared_ptr<outlook::MemoryApplication> app = outlook::MemoryApplication::Create();
  addinhost::TadxCOMAddInModule module;
  addinhost::TadxOlFormsManager manager{module};
  // Keyed by inspector, so reopening an item's inspector reuses its window.
  std::map<outlook::Inspector*, std::unique_ptr<QWidget>> Windows;
  TOfficePropertyAccess Access;
  std::vector<std::string> Errors;
};

TEST_P(ItemPanesTest, TheFormHasTheClassificationStripOfItsKind) {
  QWidget& pane = Open(NewItem());
  ASSERT_TRUE(pane.isVisible());
  EXPECT_EQ(dynamic_cast<addinhost::TadxOlForm&>(pane).Caption(), "Kavex");
  EXPECT_EQ(Find<QLabel>(pane, "lblClientCase").text(), "Client-Matter");
  EXPECT_EQ(Find<QAbstractButton>(pane, "btnClientCaseLookup").text(), "...");
  EXPECT_EQ(Find<QAbstractButton>(pane, "btnClientCaseLookup").toolTip(), "Add Classification");
  EXPECT_EQ(Find<QAbstractButton>(pane, "sbtnClearClassification").toolTip(),
            "Clear Classification");
  EXPECT_EQ(Find<QLineEdit>(pane, "edtClientCaseNum").width(), 105);
  for (const char* name : {"edtClientCaseNum", "edtClientName", "edtCaseName"})
    EXPECT_TRUE(Find<QLineEdit>(pane, name).isReadOnly()) << name;
  QLineEdit& clientName = Find<QLineEdit>(pane, "edtClientName");
  QLineEdit& caseName = Find<QLineEdit>(pane, "edtCaseName");
  EXPECT_EQ(clientName.width(), GetParam().NameWidth);
  EXPECT_EQ(caseName.width(), GetParam().NameWidth);
  EXPECT_EQ(caseName.x(), clientName.x());
  EXPECT_GT(caseName.y(), clientName.y());
  EXPECT_EQ(pane.height(), 66);
  // Exactly two buttons: the lookup and the clear button.
  EXPECT_EQ(pane.findChildren<QAbstractButton*>().size(), 2);
}

TEST_P(ItemPanesTest, PickWritesCaseAndFirmCancelKeepsTheItemClearKeepsTheFirm) {
  auto item = NewItem();
  QWidget& pane = Open(item);
  EXPECT_EQ(Boxes(pane), kNoCase);

  // The Cancel handler is queued before the press, because the lookup runs modally inside click().
  Cancel(User);
  Press(pane, "btnClientCaseLookup");
  EXPECT_EQ(CaseOf(item), 0);
  EXPECT_EQ(FirmOf(item), "");
  EXPECT_EQ(Boxes(pane), kNoCase);

  Pick(User, 1001);
  Press(pane, "btnClientCaseLookup");
  EXPECT_EQ(CaseOf(item), 1001);
  EXPECT_EQ(FirmOf(item), kFirmGuid);
  EXPECT_EQ(Boxes(pane), kWidget);
  // Saved() is true again after the pick, so the pane saved the item.
  EXPECT_TRUE(item->Saved());

  // Cancelling now leaves the picked case where it is and shows it again.
  Find<QLineEdit>(pane, "edtClientName").setText("stale");
  Cancel(User);
  Press(pane, "btnClientCaseLookup");
  EXPECT_EQ(CaseOf(item), 1001);
  EXPECT_EQ(Boxes(pane), kWidget);

  Press(pane, "sbtnClearClassification");
  EXPECT_EQ(CaseOf(item), 0);
  // Clearing removes the case but keeps the firm GUID already written.
  EXPECT_EQ(FirmOf(item), kFirmGuid);
  EXPECT_EQ(Boxes(pane), kNoCase);

  // A case picked and saved is shown when the item opens again.
  Pick(User, 1003);
  Press(pane, "btnClientCaseLookup");
  Close(item);
  QWidget& again = Open(item);
  // Reopening docks a new pane, so the boxes are filled from the item, not from the old widgets.
  EXPECT_NE(&again, &pane);
  EXPECT_EQ(Boxes(again),
            (std::vector<std::string>{"BLUE-0001", "Bluebird Holdings", "Bluebird Merger"}));
}

TEST_P(ItemPanesTest, ThePaneHidesAndTouchesNothingWhenTheFacadeSaysNo) {
  struct Row {
    const char* Name;
    const char* User;
    bool WithAccessor, Appointments, Tasks;
  } rows[] = {
      {"jdoe", "jdoe", true, true, true},            // practice management user, both synchronised
      {"pmanager", "pmanager", true, false, true},   // tasks only
      {"rroe", "rroe", true, false, false},          // not a practice management user
      {"no facade", nullptr, true, false, false},    // a start-up level that made none
      {"no accessor", "jdoe", false, false, false},  // nor an accessor
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    std::unique_ptr<TAppServer> facade;
    if (row.User != nullptr)
      facade = filing_test::MakeFacade("localhost", Server().Port(), row.User);
    // Each row rewires with its own facade and accessor. The fixture's wiring is restored after
    // the row, so the next row and TearDown start from it.
    Wire(facade.get(), row.WithAccessor ? &Access : nullptr);
    auto item = NewItem();
    QWidget& pane = Open(item);
    const bool shown =
        GetParam().ItemType == outlook::olAppointmentItem ? row.Appointments : row.Tasks;
    EXPECT_EQ(pane.isVisible(), shown);
    if (!shown) {
      // A hidden pane writes no user properties and leaves the item saved.
      EXPECT_EQ(item->UserProperties()->Count(), 0);
      EXPECT_TRUE(item->Saved());
    }
    Close(item);
    Wire(Facade.get());
  }
}

TEST_P(ItemPanesTest, AnItemWithACaseOpensShowingIt) {
  auto item = NewItem();
  // Written by another program through the same accessor.
  if (auto appointment = std::dynamic_pointer_cast<outlook::AppointmentItem>(item))
    Access.SetCaseOID(appointment, 1001);
  else
    Access.SetCaseOID(std::dynamic_pointer_cast<outlook::TaskItem>(item), 1001);
  QWidget& pane = Open(item);
  EXPECT_EQ(Boxes(pane), kWidget);
  EXPECT_EQ(dynamic_cast<ICaseInfoShowable&>(pane).GetCaseOID(), 1001);
}

TEST_P(ItemPanesTest, ACaseTextThatIsNoNumberReadsAsNoCase) {
  auto item = NewItem();
  // A text property under the case key holding "abc". The pane still shows but reads it as case 0.
  item->UserProperties()
      ->Add(std::string(kPropCaseOID), outlook::olText, false, 1)
      ->SetValue(outlook::Variant("abc"));
  QWidget& pane = Open(item);
  EXPECT_TRUE(pane.isVisible());
  EXPECT_EQ(Boxes(pane), kNoCase);
  EXPECT_EQ(dynamic_cast<ICaseInfoShowable&>(pane).GetCaseOID(), 0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ItemPanesTest, ::testing::Values(kAppointment, kTask),
                         [](const ::testing::TestParamInfo<TKind>& row) {
                           // Names each instance after the kind, so test names end in /appointment
                           // or /task.
                           return std::string(row.param.Name);
                         });

}  // namespace
}  // namespace kavex::ui_test
