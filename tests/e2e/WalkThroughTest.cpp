// The walk-through player in-process, against the host's windows with a pane of the test's own
// docked in each item window, as an add-in's pane is: its modal dialog, message box and popup menu.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QDialog>
#include <QEventLoop>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/outlook/MemoryApplication.h"
#include "platform/ui/PromptService.h"
#include "platform/ui/QtPromptService.h"
#include "tools/kavex-outlook/ExplorerWindow.h"
#include "tools/kavex-outlook/WalkScript.h"
#include "tools/kavex-outlook/WalkThrough.h"

namespace kavex::outlookhost {
namespace {

namespace outlook = platform::outlook;
namespace ui = platform::ui;

// Creates one QApplication per process, and only if none exists yet; argc and argv are static
// because QApplication keeps referring to them, and the instance is never deleted, so it lasts
// until exit.
void EnsureApplication() {
  static int argc = 1;
  static char name[] = "test_e2e_walkthrough";
  static char* argv[] = {name, nullptr};
  static QApplication* app = QApplication::instance() ? nullptr : new QApplication(argc, argv);
  (void)app;
}

// Reports each mouse release on the watched control with the keys held.
class TReleaseWatch final : public QObject {
 public:
  // FReleased is called on the GUI thread from inside the event filter, before the watched control
  // handles the release.
  explicit TReleaseWatch(std::function<void(Qt::KeyboardModifiers)> released)
      : FReleased(std::move(released)) {}

 protected:
  // Only releases are reported; handing every event on to the base filter, which consumes nothing,
  // lets the label still get it.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonRelease) {
      FReleased(static_cast<QMouseEvent*>(event)->modifiers());
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void(Qt::KeyboardModifiers)> FReleased;
};

// A pane like the add-in's: a label whose Ctrl-release opens a popup menu, a button opening a
// modal lookup dialog, a button asking a question; lblChoice shows what came of each.
class TTestPane final : public QWidget {
 public:
  // releases is the fixture's vector captured by reference, so it must outlive the pane; all
  // widgets are children of the pane and are deleted with it.
  explicit TTestPane(std::vector<std::string>& releases) {
    auto* column = new QVBoxLayout(this);
    auto* caseLabel = new QLabel(QStringLiteral("Client-Case"), this);
    caseLabel->setObjectName(QStringLiteral("lblClientCase"));
    FChoice = new QLabel(this);
    FChoice->setObjectName(QStringLiteral("lblChoice"));
    auto* lookup = new QPushButton(QStringLiteral("..."), this);
    lookup->setObjectName(QStringLiteral("btnLookup"));
    auto* ask = new QPushButton(QStringLiteral("Ask"), this);
    ask->setObjectName(QStringLiteral("btnAsk"));
    for (QWidget* widget : {static_cast<QWidget*>(caseLabel), static_cast<QWidget*>(FChoice),
                            static_cast<QWidget*>(lookup), static_cast<QWidget*>(ask)}) {
      column->addWidget(widget);
    }
    // A Ctrl release opens the menu with exec, which blocks in a nested event loop until the menu
    // closes; the walk-through's menu step has to find and trigger this popup while that loop
    // runs. A plain release only records "plain".
    auto* watch = new TReleaseWatch([this, &releases](Qt::KeyboardModifiers modifiers) {
      const bool control = modifiers.testFlag(Qt::ControlModifier);
      releases.push_back(control ? "ctrl" : "plain");
      if (!control) return;
      QMenu menu(this);
      menu.addAction(QStringLiteral("Open the case"));
      // The ampersand marks a mnemonic; the script's menu step and the failure text name the item
      // without it.
      QAction* send = menu.addAction(QStringLiteral("&Send this email"));
      connect(send, &QAction::triggered, this, [this] { FChoice->setText("SpecialSend"); });
      menu.exec(QCursor::pos());
    });
    // Parenting the filter to the pane deletes it together with the pane.
    watch->setParent(this);
    caseLabel->installEventFilter(watch);
    connect(lookup, &QPushButton::clicked, this, [this] { Lookup(); });
    // The answer's ToString text goes into lblChoice, so answering No makes the later expect step
    // see "No".
    connect(ask, &QPushButton::clicked, this, [this] {
      const ui::ModalResult answer =
          ui::MessageDlg("Keep the draft?", ui::PromptKind::Confirmation, ui::Buttons::YesNo);
      FChoice->setText(QString::fromStdString(std::string(ui::ToString(answer))));
    });
  }

 private:
  // The dialog lives on the stack and runs modally through ui::ExecModal; the walk-through drives
  // its controls while this call blocks. On OK, lblChoice shows "entry / activity / search", e.g.
  // "... / A103 / acme".
  void Lookup() {
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("TTestLookup"));
    auto* column = new QVBoxLayout(&dialog);
    auto* search = new QLineEdit(&dialog);
    search->setObjectName(QStringLiteral("SearchBox"));
    auto* cases = new QListWidget(&dialog);
    cases->setObjectName(QStringLiteral("lstCases"));
    auto* activity = new QComboBox(&dialog);
    activity->setObjectName(QStringLiteral("cmbActivity"));
    activity->addItems({QStringLiteral("A101"), QStringLiteral("A103")});
    // activated changes only on textActivated, which Qt emits for a user's pick and not for a
    // change made in code, so "choose cmbActivity" must act like a user for A103 to appear.
    QString activated;
    connect(activity, &QComboBox::textActivated, &dialog,
            [&activated](const QString& text) { activated = text; });
    auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
    ok->setObjectName(QStringLiteral("btnOK"));
    // Enter searches; it must not reach OK.
    ok->setAutoDefault(false);
    for (QWidget* widget : {static_cast<QWidget*>(search), static_cast<QWidget*>(cases),
                            static_cast<QWidget*>(activity), static_cast<QWidget*>(ok)}) {
      column->addWidget(widget);
    }
    // The list fills only when Enter searches, as the Case Lookup's does.
    connect(search, &QLineEdit::returnPressed, &dialog, [search, cases] {
      // The match is a case-insensitive substring test, so "acme" keeps the two ACME entries;
      // without Enter the list stays empty, which the no_entry failure case relies on.
      cases->clear();
      for (const char* entry : {"ACME-0001 Acme Corporation", "ACME-0002 Acme Corporation",
                                "BLUE-0001 Bluebird Holdings"}) {
        if (QString::fromLatin1(entry).contains(search->text(), Qt::CaseInsensitive)) {
          cases->addItem(QString::fromLatin1(entry));
        }
      }
    });
    // Cancelling or closing the dialog gives a result other than OK and leaves lblChoice as it
    // was.
    connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    if (ui::ExecModal(dialog) != ui::ModalResult::OK) return;
    // With no current list entry the label reads "nothing chosen" rather than an empty name.
    FChoice->setText(cases->currentItem() != nullptr
                         ? cases->currentItem()->text() + " / " + activated + " / " + search->text()
                         : QStringLiteral("nothing chosen"));
  }

  QLabel* FChoice = nullptr;
};

// Each test gets a fresh in-memory application and explorer window; every item window opened
// during the test gets a TTestPane.
class WalkThroughTest : public ::testing::Test {
 protected:
  WalkThroughTest() {
    EnsureApplication();
    // The Qt prompt service is installed before any pane exists, so the pane's question is shown
    // as a real message box the answer step can find.
    ui::SetCurrentPromptService(std::make_shared<ui::QtPromptService>());
    app = outlook::MemoryApplication::Create();
    explorer = std::make_unique<TExplorerWindow>(app);
    // Connected after the explorer, as an add-in's forms manager is.
    app->NewInspector().Connect([this](std::shared_ptr<outlook::Inspector> inspector) {
      // If TaskPaneContainer returns null, that window gets no pane; otherwise the container's
      // layout adopts the pane as a child.
      if (QWidget* container = explorer->TaskPaneContainer(*inspector)) {
        container->layout()->addWidget(new TTestPane(releases));
      }
    });
    explorer->show();
  }

  // The order matters: item windows close while the explorer still exists, then the explorer goes,
  // then pending deleteLater deletions run so no widget outlives the test; the prompt service is
  // cleared last.
  ~WalkThroughTest() override {
    explorer->CloseInspectors();
    explorer.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ui::SetCurrentPromptService(nullptr);
  }

  // Plays the script to its end; dialogs left open by a failed step are cancelled, as the host's
  // stop does.
  std::string Play(const std::string& script, std::chrono::milliseconds timeout) {
    // StepTimeout bounds how long a step waits for its control, window or text; it is the figure
    // in a failure's "waited" suffix.
    TWalkOptions options;
    options.StepTimeout = timeout;
    TWalkThrough walk(*explorer, ParseWalkScript(script), options,
                      [this](const std::string& line) { said.push_back(line); });
    QEventLoop loop;
    // A failed step can leave a popup menu or modal dialog running its own nested loop; closing
    // and rejecting them lets those loops return so this loop's exec can return too.
    QObject::connect(&walk, &TWalkThrough::Finished, &loop, [&loop] {
      if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
      for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible()) {
          dialog->reject();
        }
      }
      loop.quit();
    });
    walk.Start();
    loop.exec();
    EXPECT_TRUE(walk.Ended());
    // Yields "passed" or the whole failure text, which the failure cases compare exactly.
    return walk.Passed() ? std::string("passed") : walk.Failure();
  }

  std::shared_ptr<outlook::MemoryApplication> app;
  std::unique_ptr<TExplorerWindow> explorer;
  std::vector<std::string> releases;
  std::vector<std::string> said;
};

// lblClientCase is first pressed plainly, which opens no menu, then Ctrl-clicked; the lookup steps
// type, search with Enter, pick a list entry and a combo item, and press OK; btnAsk's question is
// answered No.
TEST_F(WalkThroughTest, DrivesAPanesPopupMenuModalDialogAndMessageBox) {
  const std::string outcome = Play(
      "compose\n"
      "press lblClientCase\n"
      "ctrl-click lblClientCase\n"
      "menu \"Send this email\"\n"
      "expect lblChoice \"SpecialSend\"\n"
      "press btnLookup\n"
      "expect-dialog TTestLookup\n"
      "type SearchBox \"acme\"\n"
      "key SearchBox Enter\n"
      "choose lstCases \"ACME-0002 Acme Corporation\"\n"
      "choose cmbActivity \"A103\"\n"
      "press btnOK\n"
      "expect lblChoice \"ACME-0002 Acme Corporation / A103 / acme\"\n"
      "press btnAsk\n"
      "answer \"Keep the draft?\" No\n"
      "expect lblChoice \"No\"\n"
      "say \"all done\"\n",
      std::chrono::seconds(10));
  EXPECT_EQ(outcome, "passed");
  // Only the release with Ctrl held opened the menu.
  EXPECT_EQ(releases, (std::vector<std::string>{"plain", "ctrl"}));
  // said holds each step's announcement plus any say output, so it is checked to have at least
  // three lines before its front and last two are read.
  ASSERT_GE(said.size(), 3u);
  EXPECT_EQ(said.front(), "step 1: compose");
  // The second-to-last line is the say step's announcement and the last is its text, so the step
  // is announced before it runs.
  EXPECT_EQ(said[said.size() - 2], "step 17: say \"all done\"");
  EXPECT_EQ(said.back(), "all done");
}

// Failure is the exact text Play returns for the failed step.
struct FailureCase {
  const char* Name;
  const char* Script;
  const char* Failure;
};

class WalkThroughFailureTest : public WalkThroughTest,
                               public ::testing::WithParamInterface<FailureCase> {};

// With 300 ms, every failure that waited ends "(waited 0.3 s)"; failures reported at once, such as
// a missing button, a label or an unknown folder, have no such suffix.
TEST_P(WalkThroughFailureTest, NamesTheStepItsLineAndWhatWasThere) {
  EXPECT_EQ(Play(GetParam().Script, std::chrono::milliseconds(300)), GetParam().Failure);
}

// Step and line numbers differ in no_box because the comment line counts as a line but not as a
// step; no_entry fails because nothing pressed Enter to fill the list; no_folder lists the
// in-memory application's folders; dialog_not_shown names the window in front instead.
INSTANTIATE_TEST_SUITE_P(
    Failures, WalkThroughFailureTest,
    ::testing::Values(
        FailureCase{"other_box_text", "compose\npress btnAsk\nanswer \"Discard?\" Yes\n",
                    "step 3 (line 3) failed: the message box showing says \"Keep the draft?\" "
                    "(waited 0.3 s)"},
        FailureCase{"no_such_button", "compose\npress btnAsk\nanswer \"Keep the draft?\" OK\n",
                    "step 3 (line 3) failed: the message box \"Keep the draft?\" has no OK button"},
        FailureCase{"no_box", "compose\n# nothing asks\nanswer \"Keep the draft?\" Yes\n",
                    "step 2 (line 3) failed: no message box is showing (waited 0.3 s)"},
        FailureCase{"no_menu_item", "compose\nctrl-click lblClientCase\nmenu \"Send\"\n",
                    "step 3 (line 3) failed: the popup menu has no item \"Send\" (it has Open the "
                    "case, Send this email) (waited 0.3 s)"},
        FailureCase{"no_entry",
                    "compose\npress btnLookup\nchoose lstCases \"ACME-0001 Acme Corporation\"\n",
                    "step 3 (line 3) failed: lstCases has no entry \"ACME-0001 Acme Corporation\" "
                    "(waited 0.3 s)"},
        FailureCase{"label_is_no_field", "compose\ntype lblChoice \"x\"\n",
                    "step 2 (line 2) failed: lblChoice is no field to type into (a QLabel)"},
        FailureCase{"no_item", "open \"Inbox\" \"Welcome\"\n",
                    "step 1 (line 1) failed: no item \"Welcome\" in Inbox (waited 0.3 s)"},
        FailureCase{"no_folder", "open \"Junk\" \"Welcome\"\n",
                    "step 1 (line 1) failed: there is no folder \"Junk\" (the folders are Inbox, "
                    "Sent Items, Drafts, Outbox, Calendar, Tasks)"},
        FailureCase{"dialog_not_shown", "compose\nexpect-dialog TTestLookup\n",
                    "step 2 (line 2) failed: no dialog TTestLookup is showing (the front is the "
                    "window \"Untitled - Message\") (waited 0.3 s)"}),
    [](const ::testing::TestParamInfo<FailureCase>& row) { return std::string(row.param.Name); });

}  // namespace
}  // namespace kavex::outlookhost
