// The scripted user of tests: answers each expected prompt, drives each modal dialog, records all.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/ui/PromptService.h"

namespace kavex::platform::ui {

// Fills in a dialog's controls and answers how it closes (OK or Cancel).
using DialogHandler = std::function<ModalResult(ModalDialog&)>;

// One prompt the scripted user expects next, with its answer.
struct ExpectedPrompt {
  PromptKind kind = PromptKind::Information;
  std::string text;  // the exact text; for a dialog, its object name
  ModalResult answer = ModalResult::OK;
  std::optional<std::string> caption;  // checked when given
  std::optional<Buttons> buttons;      // checked when given
  DialogHandler handler;               // dialogs only
};

// One prompt as it was shown. Dialogs: caption is the window title, text the object name.
// Notifications: caption is the title, text the body.
struct ShownPrompt {
  PromptKind kind = PromptKind::Information;
  std::string caption;
  std::string text;
  Buttons buttons = Buttons::None;
  ModalResult answer = ModalResult::None;
  bool operator==(const ShownPrompt&) const = default;
};

// A prompt nobody expected, or not the one expected next. Thrown into the code that showed it, so a
// test fails at once instead of waiting for a user.
class UnexpectedPrompt : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

// Answers prompts from a queue, in order. Prompts shown while a dialog's handler runs (a validation
// message behind the dialog's OK) take the expectations after that dialog's own.
class ScriptedUser final : public PromptService {
 public:
  // Queues the answer to the next message box of this kind and exact text.
  ScriptedUser& answer(PromptKind kind, std::string text, ModalResult answer);
  // Queues the next modal dialog, by object name, and how to fill it in.
  ScriptedUser& drive(std::string dialogName, DialogHandler handler);
  ScriptedUser& expect(ExpectedPrompt expected);

  // What showNotification answers: true as if a notification centre showed it, false (the default)
  // as on a system where none can be created.
  void setNotificationsAvailable(bool available);

  std::vector<ShownPrompt> shown() const;
  std::size_t pending() const;
  std::vector<std::string> failures() const;
  // Throws UnexpectedPrompt naming every unexpected prompt and every expectation never met, so a
  // failure that the code under test swallowed still fails the test.
  void verify() const;

  ModalResult messageBox(const MessageBoxRequest& request) override;
  ModalResult execModal(ModalDialog& dialog) override;
  bool showNotification(const std::string& title, const std::string& text) override;

 private:
  // Takes the next expectation if it matches; otherwise records the failure and throws.
  ExpectedPrompt take(const ShownPrompt& shown);
  [[noreturn]] void fail(std::string message);
  std::size_t record(ShownPrompt prompt);
  void setAnswer(std::size_t index, ModalResult answer);

  mutable std::mutex mutex_;
  std::deque<ExpectedPrompt> expected_;
  std::vector<ShownPrompt> shown_;
  std::vector<std::string> failures_;
  bool notificationsAvailable_ = false;
};

}  // namespace kavex::platform::ui
