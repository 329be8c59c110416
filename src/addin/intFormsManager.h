// The add-in module's forms manager: the inspector task panes, on the widget toolkit's side. The
// module reaches it only through this, so a module built without the toolkit links; a module given
// none skips the forms' start-up stages as a lower CodeLevel skips them.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/addinhost/OlFormTypes.h"
#include "src/addin/untAddinHooks.h"

namespace kavex {

namespace platform::addinhost {
class TadxCOMAddInModule;
}

// The window that collects the notifications no system toast could show, one per line.
class IAddinMessageWindow {
 public:
  virtual ~IAddinMessageWindow() = default;
  // Appends Msg as a new line and shows the window without taking the focus.
  virtual void ShowMessage(const std::string& Msg) = 0;
};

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

  // The message window of start-up stage 8, hidden; nullptr when the host shows no windows.
  virtual std::unique_ptr<IAddinMessageWindow> CreateMessageWindow() = 0;

  // Keeps the desktop messages of the add-in's windows and timers flowing inside the toolkit's
  // event loop: PumpStep runs whenever one waits, until StopDesktopPump. Raises what the desktop
  // raises when there is none.
  virtual void StartDesktopPump(std::function<void()> PumpStep) = 0;
  virtual void StopDesktopPump() noexcept = 0;
};

// Makes the forms manager of a module; an empty factory makes a module without forms.
using TFormsManagerFactory =
    std::function<std::unique_ptr<IAddinFormsManager>(platform::addinhost::TadxCOMAddInModule&)>;

// The add-in pack's forms manager on the widget toolkit (untQtFormsManager.cpp).
std::unique_ptr<IAddinFormsManager> MakeQtFormsManager(
    platform::addinhost::TadxCOMAddInModule& Owner);

class TUIGrowlMessage;
// The running module's message window on the widget toolkit, or nullptr (untQtFormsManager.cpp).
TUIGrowlMessage* UIGrowlMessage();

}  // namespace kavex
