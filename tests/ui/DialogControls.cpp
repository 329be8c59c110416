// The QDialog behind a driven dialog.
#include "ui/DialogControls.h"

#include "platform/ui/QtPromptService.h"

namespace kavex::ui_test {

QDialog& AsDialog(platform::ui::ModalDialog& pDialog) {
  QDialog* dialog = platform::ui::AsQDialog(pDialog);
  if (dialog == nullptr) throw std::runtime_error("not a Qt dialog: " + pDialog.name());
  return *dialog;
}

}  // namespace kavex::ui_test
