// The one service through which every message box, modal dialog and system notification is shown.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace kavex::platform::ui {

// What the user is shown. Message boxes are the first five; modal dialogs and notifications are
// recorded under the last two.
enum class PromptKind { Plain, Information, Warning, Error, Confirmation, Dialog, Notification };

// The button set of a message box (None only in records of dialogs and notifications).
enum class Buttons { None, OK, OKCancel, YesNo, YesNoCancel };

// The button pressed, or how a modal dialog closed; the values are the modal results forms know.
enum class ModalResult { None = 0, OK = 1, Cancel = 2, Yes = 6, No = 7 };

std::string_view ToString(PromptKind kind);
std::string_view ToString(Buttons buttons);
std::string_view ToString(ModalResult result);

// Whether a message box with these buttons can answer with this result.
bool HasButton(Buttons buttons, ModalResult result);

struct MessageBoxRequest {
  PromptKind kind = PromptKind::Information;
  std::string caption;
  std::string text;  // shown exactly, line breaks included
  Buttons buttons = Buttons::OK;
};

// Throws std::invalid_argument for a request that is no message box (a dialog or notification
// kind, or no buttons).
void ValidateMessageBox(const MessageBoxRequest& request);

// A dialog shown modally, seen without its widget toolkit. The Qt side wraps a QDialog in it, so a
// scripted user can reach the real dialog, fill in its controls and close it.
class ModalDialog {
 public:
  virtual ~ModalDialog() = default;
  // The dialog's object name, the system's class name of the form (such as "TTCFeeEntry").
  virtual std::string name() const = 0;
  virtual std::string caption() const = 0;
  // Shows the dialog and runs its own modal loop until it closes.
  virtual ModalResult exec() = 0;
  // Shows the dialog without waiting, as the user sees it before filling it in.
  virtual void open() = 0;
  // Closes the dialog with this result, as a button carrying that modal result would.
  virtual void done(ModalResult result) = 0;
};

class PromptService {
 public:
  virtual ~PromptService() = default;
  // Shows a modal message box and answers the button pressed.
  virtual ModalResult messageBox(const MessageBoxRequest& request) = 0;
  // Shows a dialog modally and answers how it closed.
  virtual ModalResult execModal(ModalDialog& dialog) = 0;
  // Presents a system notification; false when none could be created, so the caller's fallback
  // runs.
  virtual bool showNotification(const std::string& title, const std::string& text) = 0;
};

// The process-wide service forms use. Throws std::logic_error when none was installed.
PromptService& CurrentPromptService();
// Installs the process-wide service (nullptr removes it).
void SetCurrentPromptService(std::shared_ptr<PromptService> service);

// Puts a service in place for one scope (a test's scripted user) and restores the previous one.
class ScopedPromptService {
 public:
  explicit ScopedPromptService(PromptService& service);
  ~ScopedPromptService();
  ScopedPromptService(const ScopedPromptService&) = delete;
  ScopedPromptService& operator=(const ScopedPromptService&) = delete;

 private:
  PromptService* previous_;
  std::shared_ptr<PromptService> previousOwner_;
};

// The caption of plain message boxes (the application's title).
std::string ApplicationTitle();
void SetApplicationTitle(std::string title);

// The calls forms make, all through the current service.
// A message box captioned by its kind: "Information", "Warning", "Error", "Confirm"; a plain one by
// the application's title.
ModalResult MessageDlg(const std::string& text, PromptKind kind, Buttons buttons);
// A plain message box with an OK button.
void ShowMessage(const std::string& text);
ModalResult ShowMessageBox(const MessageBoxRequest& request);
ModalResult ExecModal(ModalDialog& dialog);
bool ShowNotification(const std::string& title, const std::string& text);

}  // namespace kavex::platform::ui
