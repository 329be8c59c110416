// A dialog's controls found by their object names, the QDialog behind a driven dialog, and leaving
// a control as a user does.
#pragma once

#include <QDialog>
#include <QString>
#include <QWidget>
#include <stdexcept>
#include <string>

#include "platform/ui/PromptService.h"

namespace kavex::ui_test {

// The QDialog behind a dialog the scripted user drives.
QDialog& AsDialog(platform::ui::ModalDialog& pDialog);

// Takes the focus away from the control, as tabbing out of it does (its exit handlers run).
void Leave(QWidget& pWidget);

// The child control with this object name; throws when the form has none of that kind.
template <class T>
T& Find(QWidget& pParent, const char* pName) {
  T* child = pParent.findChild<T*>(QString::fromLatin1(pName));
  if (child == nullptr)
    throw std::runtime_error(std::string("no control named ") + pName + " in " +
                             pParent.objectName().toStdString());
  return *child;
}

}  // namespace kavex::ui_test
