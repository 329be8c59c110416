// The prompt service of the product: real Qt message boxes and QDialog::exec for modal dialogs.
#pragma once

#include <string>

#include "platform/ui/PromptService.h"
#include "platform/ui/SystemNotifier.h"

class QDialog;

namespace kavex::platform::ui {

// A QDialog seen as a ModalDialog. Results map to QDialog's: OK is Accepted, Cancel is Rejected,
// Yes and No keep their modal-result numbers. The dialog must outlive the handle (no delete on
// close).
class QtModalDialog final : public ModalDialog {
 public:
  explicit QtModalDialog(QDialog& dialog) : dialog_(dialog) {}

  QDialog& dialog() const { return dialog_; }

  // The object name, else the class name.
  std::string name() const override;
  std::string caption() const override;
  ModalResult exec() override;
  void open() override;
  void done(ModalResult result) override;

 private:
  QDialog& dialog_;
};

// The QDialog behind a handle shown through the service, or nullptr for another kind of dialog.
QDialog* AsQDialog(ModalDialog& dialog);

// Shows a QDialog modally through the current prompt service.
ModalResult ExecModal(QDialog& dialog);

// Needs a QApplication; message boxes are parented to the active window.
class QtPromptService final : public PromptService {
 public:
  ModalResult messageBox(const MessageBoxRequest& request) override;
  ModalResult execModal(ModalDialog& dialog) override;
  bool showNotification(const std::string& title, const std::string& text) override;

 private:
  SystemNotifier notifier_;
};

}  // namespace kavex::platform::ui
