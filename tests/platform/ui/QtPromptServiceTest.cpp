// The Qt side: a scripted user drives a real QDialog; real message boxes carry icon, buttons, text.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/PromptService.h"
#include "platform/ui/QtPromptService.h"
#include "platform/ui/ScriptedUser.h"

namespace kavex::platform::ui {
namespace {

class QtPromptServiceTest : public ::testing::Test {
 protected:
  // The QApplication is made once per suite and only when no instance exists yet; argc and argv
  // are static because QApplication keeps referring to them for its whole lifetime.
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "kavex_platform_ui_qt_test";
    static char* argv[] = {name, nullptr};
    if (QApplication::instance() == nullptr) app_ = std::make_unique<QApplication>(argc, argv);
  }
  // Destroys the application only if this suite made it; otherwise app_ is empty and reset does
  // nothing.
  static void TearDownTestSuite() { app_.reset(); }
  static inline std::unique_ptr<QApplication> app_;
};

// A dialog like the system's: its OK validates and complains through the prompt service.
class CaseDialog : public QDialog {
 public:
  CaseDialog() {
    // The object names are what the scripted user's drive matches and what findChild looks up in
    // the tests.
    setObjectName("TTCCaseLookup");
    setWindowTitle("Case Lookup");
    // Every widget is parented to the dialog, which deletes them with itself.
    auto* layout = new QVBoxLayout(this);
    auto* edit = new QLineEdit(this);
    edit->setObjectName("edtClientCaseNum");
    auto* ok = new QPushButton("OK", this);
    ok->setObjectName("btnOK");
    auto* cancel = new QPushButton("Cancel", this);
    cancel->setObjectName("btnCancel");
    layout->addWidget(edit);
    layout->addWidget(ok);
    layout->addWidget(cancel);
    // An empty case number shows an error box through MessageDlg, which reaches the current prompt
    // service, and leaves the dialog open; any text accepts it.
    connect(ok, &QPushButton::clicked, this, [this, edit] {
      if (edit->text().isEmpty()) {
        MessageDlg("Please select a Case.", PromptKind::Error, Buttons::OK);
      } else {
        accept();
      }
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  }
};

TEST_F(QtPromptServiceTest, theScriptedUserFillsInARealDialogAndPressesOK) {
  CaseDialog dialog;
  ScriptedUser user;
  user.drive("TTCCaseLookup",
             [](ModalDialog& handle) {
               // A null result fails the test and cancels instead of dereferencing it below.
               QDialog* d = AsQDialog(handle);
               EXPECT_NE(d, nullptr);
               if (d == nullptr) return ModalResult::Cancel;
               EXPECT_TRUE(d->isVisible());
               auto* ok = d->findChild<QPushButton*>("btnOK");
               ok->click();  // nothing entered yet: the dialog complains and stays open
               d->findChild<QLineEdit*>("edtClientCaseNum")->setText("1001-7");
               // The second click passes validation and accepts, so result() becomes Accepted and
               // the handler answers OK.
               ok->click();
               return d->result() == QDialog::Accepted ? ModalResult::OK : ModalResult::Cancel;
             })
      .answer(PromptKind::Error, "Please select a Case.", ModalResult::OK);
  // Installs the scripted user as the current prompt service until scope ends, so both ExecModal
  // and the dialog's MessageDlg reach it.
  ScopedPromptService scope(user);

  // ExecModal goes through the current service, so the scripted user runs the handler instead of a
  // real modal loop.
  EXPECT_EQ(ExecModal(dialog), ModalResult::OK);
  EXPECT_EQ(dialog.findChild<QLineEdit*>("edtClientCaseNum")->text(), "1001-7");
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_FALSE(dialog.isVisible());
  // Two prompts were recorded: the dialog itself, then the error box from the first click.
  ASSERT_EQ(user.shown().size(), 2u);
  EXPECT_EQ(user.shown()[0].caption, "Case Lookup");
  EXPECT_EQ(user.shown()[0].answer, ModalResult::OK);
  EXPECT_NO_THROW(user.verify());
}

TEST_F(QtPromptServiceTest, aDialogClosedByTheScriptedUserWithCancelIsRejected) {
  CaseDialog dialog;
  ScriptedUser user;
  user.drive("TTCCaseLookup", [](ModalDialog&) { return ModalResult::Cancel; });
  ScopedPromptService scope(user);
  EXPECT_EQ(ExecModal(dialog), ModalResult::Cancel);
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

// Runs once the modal loop of a message box has started: hands the box to `act`.
void whenMessageBoxShows(std::function<void(QMessageBox&)> act, int triesLeft = 200) {
  // Polls every 5 ms, up to 200 times, because the box is the active modal widget only once its
  // modal loop runs; the timer fires inside that nested loop.
  QTimer::singleShot(5, [act = std::move(act), triesLeft] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box != nullptr && box->isVisible()) {
      act(*box);
    } else if (triesLeft > 0) {
      // Schedules the next try with one fewer left, copying act into the new timer.
      whenMessageBoxShows(act, triesLeft - 1);
    } else {
      // After the last try the test fails instead of leaving messageBox blocked.
      ADD_FAILURE() << "no message box was shown";
    }
  });
}

TEST_F(QtPromptServiceTest, messageBoxesShowTheRightIconButtonsCaptionAndExactText) {
  struct Case {
    const char* name;
    PromptKind kind;
    Buttons buttons;
    QMessageBox::Icon icon;
    QMessageBox::StandardButtons standardButtons;
    QMessageBox::StandardButton press;
    ModalResult expected;
  };
  const std::vector<Case> cases = {
      {"plain", PromptKind::Plain, Buttons::OK, QMessageBox::NoIcon, QMessageBox::Ok,
       QMessageBox::Ok, ModalResult::OK},
      {"information", PromptKind::Information, Buttons::OK, QMessageBox::Information,
       QMessageBox::Ok, QMessageBox::Ok, ModalResult::OK},
      {"warning", PromptKind::Warning, Buttons::OKCancel, QMessageBox::Warning,
       QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel, ModalResult::Cancel},
      {"error", PromptKind::Error, Buttons::OK, QMessageBox::Critical, QMessageBox::Ok,
       QMessageBox::Ok, ModalResult::OK},
      {"confirmation Yes", PromptKind::Confirmation, Buttons::YesNo, QMessageBox::Question,
       QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes, ModalResult::Yes},
      {"confirmation No", PromptKind::Confirmation, Buttons::YesNoCancel, QMessageBox::Question,
       QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::No, ModalResult::No},
  };
  QtPromptService service;
  // Quotes, a tag and a CRLF check that the text is shown verbatim as plain text and never read as
  // rich text.
  const std::string text =
      "Value \"<b>1,5</b>\" cannot be converted to a Currency Value!\r\nTry again.";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QMessageBox::Icon icon{};
    QMessageBox::StandardButtons buttons{};
    QString caption, shownText;
    Qt::TextFormat format{};
    // Armed before messageBox, which blocks in the box's modal loop; the callback records what the
    // box shows, then presses the case's button, which ends that loop.
    whenMessageBoxShows([&](QMessageBox& box) {
      icon = box.icon();
      buttons = box.standardButtons();
      caption = box.windowTitle();
      shownText = box.text();
      format = box.textFormat();
      // The pressed button is always one of the case's standard buttons, so button() finds it.
      box.button(c.press)->click();
    });
    // The caption and text are the same for every case; only kind, buttons and the pressed button
    // vary.
    EXPECT_EQ(service.messageBox({c.kind, "Fee Entry", text, c.buttons}), c.expected);
    EXPECT_EQ(icon, c.icon);
    EXPECT_EQ(buttons, c.standardButtons);
    EXPECT_EQ(caption.toStdString(), "Fee Entry");
    EXPECT_EQ(shownText.toStdString(), text);
    EXPECT_EQ(format, Qt::PlainText);
  }
}

TEST_F(QtPromptServiceTest, execRunsTheDialogsOwnModalLoopAndMapsItsResult) {
  struct Case {
    const char* name;
    std::function<void(QDialog&)> close;
    ModalResult expected;
  };
  const std::vector<Case> cases = {
      {"accepted", [](QDialog& d) { d.accept(); }, ModalResult::OK},
      {"rejected", [](QDialog& d) { d.reject(); }, ModalResult::Cancel},
      {"closed with Yes", [](QDialog& d) { d.done(static_cast<int>(ModalResult::Yes)); },
       ModalResult::Yes},
  };
  QtPromptService service;
  // With the Qt service installed, ExecModal runs the dialog's own exec loop.
  ScopedPromptService scope(service);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CaseDialog dialog;
    // A zero-delay timer fires once the dialog's modal loop processes events and closes it; with
    // the dialog as context object the timer is dropped if the dialog is destroyed first.
    QTimer::singleShot(0, &dialog, [&] { c.close(dialog); });
    EXPECT_EQ(ExecModal(dialog), c.expected);
  }
}

}  // namespace
}  // namespace kavex::platform::ui
