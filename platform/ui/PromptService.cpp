// The process-wide prompt service and the calls forms make through it.
#include "platform/ui/PromptService.h"

#include <mutex>
#include <stdexcept>
#include <utility>

namespace kavex::platform::ui {
namespace {

// All process-wide prompt state sits behind one mutex. service is the pointer that calls go
// through; owner keeps alive a service installed by SetCurrentPromptService and stays empty while
// a ScopedPromptService lends one.
struct Current {
  std::mutex mutex;
  PromptService* service = nullptr;
  std::shared_ptr<PromptService> owner;
  std::string title = "Kavex Plenwise";
};

// A function-local static, so it is built on first use and its construction is thread-safe.
Current& current() {
  static Current instance;
  return instance;
}

}  // namespace

// The trailing return covers values outside the enumerators, such as an integer cast to the enum;
// the same holds for the two overloads below.
std::string_view ToString(PromptKind kind) {
  switch (kind) {
    case PromptKind::Plain:
      return "plain";
    case PromptKind::Information:
      return "information";
    case PromptKind::Warning:
      return "warning";
    case PromptKind::Error:
      return "error";
    case PromptKind::Confirmation:
      return "confirmation";
    case PromptKind::Dialog:
      return "dialog";
    case PromptKind::Notification:
      return "notification";
  }
  return "unknown";
}

std::string_view ToString(Buttons buttons) {
  switch (buttons) {
    case Buttons::None:
      return "none";
    case Buttons::OK:
      return "OK";
    case Buttons::OKCancel:
      return "OK/Cancel";
    case Buttons::YesNo:
      return "Yes/No";
    case Buttons::YesNoCancel:
      return "Yes/No/Cancel";
  }
  return "unknown";
}

std::string_view ToString(ModalResult result) {
  switch (result) {
    case ModalResult::None:
      return "None";
    case ModalResult::OK:
      return "OK";
    case ModalResult::Cancel:
      return "Cancel";
    case ModalResult::Yes:
      return "Yes";
    case ModalResult::No:
      return "No";
  }
  return "unknown";
}

// For example, YesNo with OK gives false, and None admits no result at all.
bool HasButton(Buttons buttons, ModalResult result) {
  switch (buttons) {
    case Buttons::None:
      return false;
    case Buttons::OK:
      return result == ModalResult::OK;
    case Buttons::OKCancel:
      return result == ModalResult::OK || result == ModalResult::Cancel;
    case Buttons::YesNo:
      return result == ModalResult::Yes || result == ModalResult::No;
    case Buttons::YesNoCancel:
      return result == ModalResult::Yes || result == ModalResult::No ||
             result == ModalResult::Cancel;
  }
  return false;
}

void ValidateMessageBox(const MessageBoxRequest& request) {
  // The kind is checked before the buttons, so a dialog-kind request with buttons still throws
  // because of its kind.
  if (request.kind == PromptKind::Dialog || request.kind == PromptKind::Notification) {
    throw std::invalid_argument("a message box cannot be of kind " +
                                std::string(ToString(request.kind)));
  }
  if (request.buttons == Buttons::None) {
    throw std::invalid_argument("a message box needs buttons: \"" + request.text + "\"");
  }
}

// The mutex guards only the reading of the pointer, and the caller's call on the service runs
// unlocked, so a service may itself show prompts through these functions without deadlocking on
// this non-recursive mutex.
PromptService& CurrentPromptService() {
  auto& c = current();
  std::lock_guard lock(c.mutex);
  if (c.service == nullptr) {
    throw std::logic_error("no prompt service is installed to show the user anything");
  }
  return *c.service;
}

void SetCurrentPromptService(std::shared_ptr<PromptService> service) {
  auto& c = current();
  std::lock_guard lock(c.mutex);
  // The raw pointer is taken before the move, because afterwards service would be empty. Passing
  // nullptr clears both fields.
  c.service = service.get();
  c.owner = std::move(service);
}

// The lent service is not owned, so owner is emptied; a previously owned service stays alive in
// previousOwner_ until the destructor hands it back. Scopes nest when they end in reverse order.
ScopedPromptService::ScopedPromptService(PromptService& service) {
  auto& c = current();
  std::lock_guard lock(c.mutex);
  previous_ = c.service;
  previousOwner_ = std::move(c.owner);
  c.service = &service;
  c.owner.reset();
}

ScopedPromptService::~ScopedPromptService() {
  auto& c = current();
  std::lock_guard lock(c.mutex);
  c.service = previous_;
  c.owner = std::move(previousOwner_);
}

// A copy is returned under the lock, so a concurrent SetApplicationTitle cannot change it while it
// is read.
std::string ApplicationTitle() {
  auto& c = current();
  std::lock_guard lock(c.mutex);
  return c.title;
}

void SetApplicationTitle(std::string title) {
  auto& c = current();
  std::lock_guard lock(c.mutex);
  c.title = std::move(title);
}

// For example, Warning is captioned "Warning", and Plain falls to the default and gets the
// application's title. Dialog and Notification also reach the default, but ShowMessageBox then
// throws std::invalid_argument.
ModalResult MessageDlg(const std::string& text, PromptKind kind, Buttons buttons) {
  std::string caption;
  switch (kind) {
    case PromptKind::Information:
      caption = "Information";
      break;
    case PromptKind::Warning:
      caption = "Warning";
      break;
    case PromptKind::Error:
      caption = "Error";
      break;
    case PromptKind::Confirmation:
      caption = "Confirm";
      break;
    default:
      caption = ApplicationTitle();
      break;
  }
  // The braces follow MessageBoxRequest's field order: kind, caption, text, buttons.
  return ShowMessageBox({kind, std::move(caption), text, buttons});
}

void ShowMessage(const std::string& text) {
  // The pressed button is discarded; with OK alone there is nothing to decide.
  ShowMessageBox({PromptKind::Plain, ApplicationTitle(), text, Buttons::OK});
}

ModalResult ShowMessageBox(const MessageBoxRequest& request) {
  // Validation happens here, before any service is reached, so a bad request fails the same way
  // whichever service is installed.
  ValidateMessageBox(request);
  return CurrentPromptService().messageBox(request);
}

// Dialogs and notifications pass straight through without validation. A false answer from
// ShowNotification tells the caller that no notification could be created.
ModalResult ExecModal(ModalDialog& dialog) { return CurrentPromptService().execModal(dialog); }

bool ShowNotification(const std::string& title, const std::string& text) {
  return CurrentPromptService().showNotification(title, text);
}

}  // namespace kavex::platform::ui
