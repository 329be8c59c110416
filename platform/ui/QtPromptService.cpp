// QMessageBox and QDialog behind the prompt service.
#include "platform/ui/QtPromptService.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QString>
#include <stdexcept>

namespace kavex::platform::ui {
namespace {

// QDialog::Accepted is 1 and Rejected is 0, so OK (1) arrives as Accepted. Cancel, Yes and No come
// back as their own modal-result numbers, 2, 6 and 7, as toDialogCode sends them. Any other code,
// such as 3, gives None.
ModalResult fromDialogCode(int code) {
  switch (code) {
    case QDialog::Accepted:
      return ModalResult::OK;
    case QDialog::Rejected:
      return ModalResult::Cancel;
    case static_cast<int>(ModalResult::Cancel):
      return ModalResult::Cancel;
    case static_cast<int>(ModalResult::Yes):
      return ModalResult::Yes;
    case static_cast<int>(ModalResult::No):
      return ModalResult::No;
    default:
      return ModalResult::None;
  }
}

// None and Cancel both become Rejected, so a None passed to done reads back as Cancel. Yes becomes
// 6 and No becomes 7.
int toDialogCode(ModalResult result) {
  switch (result) {
    case ModalResult::OK:
      return QDialog::Accepted;
    case ModalResult::Cancel:
    case ModalResult::None:
      return QDialog::Rejected;
    default:
      return static_cast<int>(result);
  }
}

// Plain has no icon, and so do Dialog and Notification.
QMessageBox::Icon iconOf(PromptKind kind) {
  switch (kind) {
    case PromptKind::Information:
      return QMessageBox::Information;
    case PromptKind::Warning:
      return QMessageBox::Warning;
    case PromptKind::Error:
      return QMessageBox::Critical;
    case PromptKind::Confirmation:
      return QMessageBox::Question;
    default:
      return QMessageBox::NoIcon;
  }
}

// None maps to NoButton, but messageBox validates first, so None does not reach this switch from
// there.
QMessageBox::StandardButtons buttonsOf(Buttons buttons) {
  switch (buttons) {
    case Buttons::OK:
      return QMessageBox::Ok;
    case Buttons::OKCancel:
      return QMessageBox::Ok | QMessageBox::Cancel;
    case Buttons::YesNo:
      return QMessageBox::Yes | QMessageBox::No;
    case Buttons::YesNoCancel:
      return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case Buttons::None:
      break;
  }
  return QMessageBox::NoButton;
}

// What closing the box without a button means for each button set.
ModalResult escapeResult(Buttons buttons) {
  // Used when exec returns a code that is none of the four buttons, for example when the box is
  // closed by Escape or the window's close button. The answer is OK for OK alone, No for Yes/No,
  // and Cancel for the sets that contain Cancel.
  switch (buttons) {
    case Buttons::OK:
      return ModalResult::OK;
    case Buttons::YesNo:
      return ModalResult::No;
    default:
      return ModalResult::Cancel;
  }
}

void requireApplication() {
  // The cast yields null both for a QCoreApplication or QGuiApplication and when no application
  // exists at all; widget boxes and dialogs need a QApplication.
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
    throw std::logic_error("Qt prompts need a QApplication");
  }
}

}  // namespace

std::string QtModalDialog::name() const {
  const QString name = dialog_.objectName();
  // An unnamed dialog is named by its meta-object class name, so a form without an object name is
  // still matched by its class.
  return name.isEmpty() ? std::string(dialog_.metaObject()->className()) : name.toStdString();
}

std::string QtModalDialog::caption() const { return dialog_.windowTitle().toStdString(); }

ModalResult QtModalDialog::exec() { return fromDialogCode(dialog_.exec()); }

// show returns at once and runs no modal loop, so a scripted handler can fill the dialog in before
// done closes it.
void QtModalDialog::open() { dialog_.show(); }

void QtModalDialog::done(ModalResult result) { dialog_.done(toDialogCode(result)); }

// The dynamic_cast gives nullptr for any ModalDialog that is not a QtModalDialog.
QDialog* AsQDialog(ModalDialog& dialog) {
  auto* qt = dynamic_cast<QtModalDialog*>(&dialog);
  return qt != nullptr ? &qt->dialog() : nullptr;
}

// The handle lives on the stack only for this call and goes through the current service, so under
// a ScriptedUser the real QDialog is driven by the handler instead of being executed.
ModalResult ExecModal(QDialog& dialog) {
  QtModalDialog handle(dialog);
  return ExecModal(handle);
}

ModalResult QtPromptService::messageBox(const MessageBoxRequest& request) {
  ValidateMessageBox(request);
  requireApplication();
  // The parent is the active window, which may be null; the box is then a top-level window.
  QMessageBox box(iconOf(request.kind), QString::fromStdString(request.caption),
                  QString::fromStdString(request.text), buttonsOf(request.buttons),
                  QApplication::activeWindow());
  // The system's texts are shown exactly, never read as markup.
  box.setTextFormat(Qt::PlainText);
  // exec returns the StandardButton that was pressed.
  switch (box.exec()) {
    case QMessageBox::Ok:
      return ModalResult::OK;
    case QMessageBox::Cancel:
      return ModalResult::Cancel;
    case QMessageBox::Yes:
      return ModalResult::Yes;
    case QMessageBox::No:
      return ModalResult::No;
    default:
      return escapeResult(request.buttons);
  }
}

ModalResult QtPromptService::execModal(ModalDialog& dialog) {
  // The application check applies even to dialogs that are not Qt ones; the dialog then runs its
  // own modal loop.
  requireApplication();
  return dialog.exec();
}

bool QtPromptService::showNotification(const std::string& title, const std::string& text) {
  // Notifications are handed to the member SystemNotifier.
  return notifier_.show(title, text);
}

}  // namespace kavex::platform::ui
