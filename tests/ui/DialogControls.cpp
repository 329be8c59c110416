// The QDialog behind a driven dialog; leaving a control.
#include "ui/DialogControls.h"

#include <QApplication>
#include <QFocusEvent>

#include "platform/ui/QtPromptService.h"

namespace kavex::ui_test {

QDialog& AsDialog(platform::ui::ModalDialog& pDialog) {
  QDialog* dialog = platform::ui::AsQDialog(pDialog);
  if (dialog == nullptr) throw std::runtime_error("not a Qt dialog: " + pDialog.name());
  return *dialog;
}

void Leave(QWidget& pWidget) {
  QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
  QApplication::sendEvent(&pWidget, &out);
}

}  // namespace kavex::ui_test
