// The stand-in mail client's windows in-process: opening, sending, closing items as a user does.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <memory>
#include <string>
#include <vector>

#include "platform/outlook/Application.h"
#include "platform/outlook/Inspector.h"
#include "platform/outlook/MemoryApplication.h"
#include "platform/outlook/OutlookItem.h"
#include "platform/ui/ScriptedUser.h"
#include "tools/kavex-outlook/ExplorerWindow.h"
#include "tools/kavex-outlook/InspectorWindow.h"
#include "tools/kavex-outlook/SampleMailbox.h"

namespace kavex::outlookhost {
namespace {

namespace outlook = platform::outlook;
namespace ui = platform::ui;

// Creates a QApplication only if none exists yet in the process. The statics keep argc and argv
// alive for as long as the application lives, as QApplication requires. It always returns true, so
// it can serve as the initialiser of the fixture's first member.
bool EnsureApplication() {
  static int argc = 1;
  static char name[] = "test_e2e_host_windows";
  static char* argv[] = {name, nullptr};
  static QApplication* app = QApplication::instance() ? nullptr : new QApplication(argc, argv);
  (void)app;
  return true;
}

// Runs what the windows queued: list refreshes, then the deletions of closed windows.
void Settle() {
  // Queued events such as list refreshes and close handling run first. The second call then runs
  // the deletions asked for with DeferredDelete, including those of windows closed during the
  // first pass.
  QCoreApplication::sendPostedEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Walks from the MAPI namespace to the default folder for the given folder constant and returns
// its Items. The tests read Item(1) as the first item and Item(Count()) as the last, and call this
// again after each action so they see the folder as it stands then.
std::shared_ptr<outlook::Items> FolderItems(outlook::Application& app, int folder) {
  return app.GetNamespace("MAPI")->GetDefaultFolder(folder)->Items();
}

// Each test gets a fresh in-memory application seeded with the sample mailbox, an explorer window
// over it, and counters fed by the application's events. Prompts go to the scripted user through
// the scoped prompt service.
class OutlookWindowsTest : public ::testing::Test {
 protected:
  // scoped is built from user, which is declared before it, so user is already constructed when
  // scoped takes it.
  OutlookWindowsTest() : scoped(user) {
    app = outlook::MemoryApplication::Create();
    SeedSampleMailbox(*app);
    explorer = std::make_unique<TExplorerWindow>(app);
    // Connected after the explorer, as an add-in's handlers are.
    app->NewInspector().Connect([this](std::shared_ptr<outlook::Inspector> inspector) {
      // Counts each new inspector and records the pane container the explorer reports for it at
      // open time, so a test can compare that container with the window's own afterwards.
      ++newInspectors;
      containerOnOpen.push_back(explorer->TaskPaneContainer(*inspector));
    });
    app->InspectorClose().Connect([this](auto) { ++closedInspectors; });
    // Records the subject of each item as ItemSend fires, which lets a test check both that a send
    // happened and which item it was.
    app->ItemSend().Connect([this](std::shared_ptr<outlook::OutlookItem> item, bool&) {
      sentSubjects.push_back(item->Subject());
    });
  }

  // The explorer is dropped and the queued deletions run inside the destructor body, while app,
  // user and scoped still exist; only after that are the members destroyed.
  ~OutlookWindowsTest() override {
    explorer.reset();
    Settle();
  }

  // The one inspector window open now.
  TInspectorWindow* OnlyWindow() {
    // Returns null unless exactly one inspector is shown, so a test that ends up with two windows
    // fails its null check instead of getting one of them.
    const auto shown = app->ShownInspectors();
    if (shown.size() != 1) return nullptr;
    return explorer->WindowOf(*shown.front());
  }

  template <class T>
  T* Child(QWidget* window, const char* name) {
    // Looks the child up by object name and type; the result is null when there is none, which the
    // tests use to assert that a button is absent.
    return window->findChild<T*>(QLatin1String(name));
  }

  // Declared first, so the QApplication exists before the user, the prompt service and any widget
  // are built.
  bool initialised = EnsureApplication();
  ui::ScriptedUser user;
  ui::ScopedPromptService scoped;
  std::shared_ptr<outlook::MemoryApplication> app;
  std::unique_ptr<TExplorerWindow> explorer;
  int newInspectors = 0;
  int closedInspectors = 0;
  std::vector<QWidget*> containerOnOpen;
  std::vector<std::string> sentSubjects;
};

TEST_F(OutlookWindowsTest, openingAReceivedMailShowsItReadOnlyWithItsPaneContainer) {
  explorer->ShowFolder(outlook::olFolderInbox);
  auto first = std::dynamic_pointer_cast<outlook::MailItem>(
      FolderItems(*app, outlook::olFolderInbox)->Item(1));
  // The mail must start unread, so the later check that it is read proves that opening it marked
  // it.
  ASSERT_TRUE(first && first->UnRead());

  auto* list = explorer->findChild<QTreeWidget*>(QStringLiteral("lstItems"));
  ASSERT_NE(list, nullptr);
  // As a double-click does; a second one brings the same window forward.
  emit list->itemDoubleClicked(list->topLevelItem(0), 0);
  // This second double-click, on another column, must not open a new inspector: newInspectors
  // stays 1 and only one window is shown.
  emit list->itemDoubleClicked(list->topLevelItem(0), 1);

  TInspectorWindow* window = OnlyWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(newInspectors, 1);
  ASSERT_EQ(containerOnOpen.size(), 1u);
  // The container seen in the NewInspector handler is the window's own. Handlers connected after
  // the explorer therefore already get the final container.
  EXPECT_EQ(containerOnOpen[0], window->TaskPaneContainer());
  EXPECT_FALSE(window->Composing());
  EXPECT_FALSE(first->UnRead());
  for (const char* name : {"edtFrom", "edtTo", "edtSubject"}) {
    auto* edit = Child<QLineEdit>(window, name);
    ASSERT_NE(edit, nullptr) << name;
    EXPECT_TRUE(edit->isReadOnly()) << name;
  }
  EXPECT_EQ(Child<QLineEdit>(window, "edtSubject")->text().toStdString(), first->Subject());
  // A received mail's window has no send button.
  EXPECT_EQ(Child<QPushButton>(window, "btnSend"), nullptr);

  window->close();
  Settle();
  EXPECT_EQ(closedInspectors, 1);
  EXPECT_TRUE(app->ShownInspectors().empty());
  EXPECT_EQ(explorer->InspectorWindowCount(), 0u);
  user.verify();
}

TEST_F(OutlookWindowsTest, sendingAComposedMailFilesItInSentItemsAndClosesItsWindow) {
  // Counted first, so the check after sending is relative to whatever the sample mailbox already
  // held.
  const int sentBefore = FolderItems(*app, outlook::olFolderSentMail)->Count();
  explorer->findChild<QToolButton*>(QStringLiteral("btnNewEmail"))->click();
  TInspectorWindow* window = OnlyWindow();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(window->Composing());
  // The recipient is typed as a name with an address in angle brackets; To() of the filed copy is
  // expected to hold only the name.
  Child<QLineEdit>(window, "edtTo")->setText("Margaret Chen <mchen@chenbuilders.example>");
  Child<QLineEdit>(window, "edtSubject")->setText("Settlement terms");
  Child<QPlainTextEdit>(window, "memBody")->setPlainText("Thursday at ten suits us.");

  Child<QPushButton>(window, "btnSend")->click();
  Settle();

  EXPECT_EQ(sentSubjects, std::vector<std::string>{"Settlement terms"});
  auto sent = FolderItems(*app, outlook::olFolderSentMail);
  ASSERT_EQ(sent->Count(), sentBefore + 1);
  // The new copy is the last item, at index Count().
  auto copy = std::dynamic_pointer_cast<outlook::MailItem>(sent->Item(sent->Count()));
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->Subject(), "Settlement terms");
  EXPECT_EQ(copy->To(), "Margaret Chen");
  EXPECT_EQ(copy->Body(), "Thursday at ten suits us.");
  EXPECT_EQ(closedInspectors, 1);
  EXPECT_EQ(explorer->InspectorWindowCount(), 0u);
  user.verify();
}

TEST_F(OutlookWindowsTest, aMailWithoutRecipientsIsNotSentAndStaysOpen) {
  explorer->NewItem(outlook::olMailItem);
  TInspectorWindow* window = OnlyWindow();
  ASSERT_NE(window, nullptr);
  Child<QLineEdit>(window, "edtSubject")->setText("No one to send to");
  // The answer is queued before the click, so the scripted user already holds it when the send
  // raises its error prompt.
  user.answer(ui::PromptKind::Error,
              "There must be at least one name or contact group in the To, Cc, or Bcc box.",
              ui::ModalResult::OK);

  Child<QPushButton>(window, "btnSend")->click();
  Settle();

  user.verify();
  EXPECT_TRUE(sentSubjects.empty());
  EXPECT_EQ(OnlyWindow(), window);
  EXPECT_EQ(closedInspectors, 0);
  // Nothing was filed in Sent Items, as well as no ItemSend being fired.
  EXPECT_EQ(FolderItems(*app, outlook::olFolderSentMail)->Count(), 0);
}

// One row per answer to the save prompt. DraftsAdded is 0 or 1, and StaysOpen is set only for
// Cancel. PrintTo shows the row's Name in failure output.
struct CloseCase {
  const char* Name;
  ui::ModalResult Answer;
  int DraftsAdded;
  bool StaysOpen;
  friend void PrintTo(const CloseCase& row, std::ostream* os) { *os << row.Name; }
};

class CloseEditedMailTest : public OutlookWindowsTest,
                            public ::testing::WithParamInterface<CloseCase> {};

TEST_P(CloseEditedMailTest, closingAnEditedMailAsksWhetherToKeepIt) {
  const CloseCase& c = GetParam();
  const int draftsBefore = FolderItems(*app, outlook::olFolderDrafts)->Count();
  explorer->NewItem(outlook::olMailItem);
  TInspectorWindow* window = OnlyWindow();
  ASSERT_NE(window, nullptr);
  // As a user types it.
  Child<QLineEdit>(window, "edtSubject")->insert("Draft for later");
  // insert is used rather than setText; in Qt, setText resets the line edit's modified flag.
  user.answer(ui::PromptKind::Confirmation, "Do you want to save changes?", c.Answer);

  window->close();
  Settle();

  user.verify();
  // With Yes one draft is added and its subject is checked as the last item; with No or Cancel the
  // Drafts count is unchanged.
  EXPECT_EQ(FolderItems(*app, outlook::olFolderDrafts)->Count(), draftsBefore + c.DraftsAdded);
  EXPECT_EQ(explorer->InspectorWindowCount(), c.StaysOpen ? 1u : 0u);
  EXPECT_EQ(closedInspectors, c.StaysOpen ? 0 : 1);
  if (c.DraftsAdded == 1) {
    auto drafts = FolderItems(*app, outlook::olFolderDrafts);
    EXPECT_EQ(drafts->Item(drafts->Count())->Subject(), "Draft for later");
  }
}

// Test names take their suffix from Name, as in
// Answers/CloseEditedMailTest.closingAnEditedMailAsksWhetherToKeepIt/cancel_keeps_the_window.
INSTANTIATE_TEST_SUITE_P(
    Answers, CloseEditedMailTest,
    ::testing::Values(CloseCase{"yes_keeps_it_in_drafts", ui::ModalResult::Yes, 1, false},
                      CloseCase{"no_drops_it", ui::ModalResult::No, 0, false},
                      CloseCase{"cancel_keeps_the_window", ui::ModalResult::Cancel, 0, true}),
    [](const ::testing::TestParamInfo<CloseCase>& row) { return std::string(row.param.Name); });

TEST_F(OutlookWindowsTest, savingAnEditedTaskStoresItsFieldsInTasks) {
  explorer->ShowFolder(outlook::olFolderTasks);
  // Opens the list's first row, and the checks read Item(1) of Tasks, so the test relies on that
  // row being that item.
  explorer->OpenRow(0);
  TInspectorWindow* window = OnlyWindow();
  ASSERT_NE(window, nullptr);
  Child<QLineEdit>(window, "edtSubject")->insert(" (filed)");
  Child<QCheckBox>(window, "chkComplete")->setChecked(true);

  Child<QPushButton>(window, "btnSaveClose")->click();
  Settle();

  auto task = std::dynamic_pointer_cast<outlook::TaskItem>(
      FolderItems(*app, outlook::olFolderTasks)->Item(1));
  ASSERT_TRUE(task);
  EXPECT_TRUE(task->Complete());
  EXPECT_TRUE(task->Saved());
  // Checked with find, so the test passes wherever the cursor placed the inserted text.
  EXPECT_NE(task->Subject().find("(filed)"), std::string::npos);
  EXPECT_EQ(explorer->InspectorWindowCount(), 0u);
  // The first row's first column reads Completed only after the Settle has run the list refresh
  // queued by the save.
  EXPECT_EQ(explorer->findChild<QTreeWidget*>(QStringLiteral("lstItems"))->topLevelItem(0)->text(0),
            QStringLiteral("Completed"));
  user.verify();
}

}  // namespace
}  // namespace kavex::outlookhost
