// The add-in module's forms manager: the inspector task panes, on the widget toolkit's side. The
// module reaches it only through this, so a module built without the toolkit links; a module given
// none skips the forms' start-up stages as a lower CodeLevel skips them.
#pragma once

#include <functional>
#include <memory>

#include "platform/addinhost/OlFormTypes.h"
#include "src/addin/untAddinHooks.h"

namespace kavex {

namespace platform::addinhost {
class TadxCOMAddInModule;
}

class IAddinFormsManager {
 public:
  virtual ~IAddinFormsManager() = default;
  // Gives inspectors of those item kinds and modes a pane of the class, docked on top.
  virtual void AddTaskPane(unsigned ItemTypes, unsigned Modes, TTaskPaneClass FormClass) = 0;
  virtual void SetInspectorContainer(platform::addinhost::TadxInspectorContainer Container) = 0;
  // Starts watching the owner's Outlook for inspectors; raises std::logic_error when the owner is
  // not connected.
  virtual void Initialize() = 0;
  // Closes every pane and stops watching.
  virtual void Finalize() noexcept = 0;
};

// Makes the forms manager of a module; an empty factory makes a module without forms.
using TFormsManagerFactory =
    std::function<std::unique_ptr<IAddinFormsManager>(platform::addinhost::TadxCOMAddInModule&)>;

// The add-in pack's forms manager on the widget toolkit (untQtFormsManager.cpp).
std::unique_ptr<IAddinFormsManager> MakeQtFormsManager(
    platform::addinhost::TadxCOMAddInModule& Owner);

}  // namespace kavex
