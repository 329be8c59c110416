// The scripted user: an ordered queue of expected prompts, the record of what was shown.
#include "platform/ui/ScriptedUser.h"

#include <exception>
#include <utility>

namespace kavex::platform::ui {
namespace {

// A box with kind Warning, text "Disk full", caption "Warning" and OK reads: warning box "Disk
// full" captioned "Warning" with OK. An empty caption and None buttons are left out.
std::string describe(PromptKind kind, const std::string& caption, const std::string& text,
                     Buttons buttons) {
  std::string out;
  if (kind == PromptKind::Dialog) {
    out = "dialog " + text;
    if (!caption.empty()) out += " (\"" + caption + "\")";
    return out;
  }
  out = std::string(ToString(kind)) + " box \"" + text + "\"";
  if (!caption.empty()) out += " captioned \"" + caption + "\"";
  if (buttons != Buttons::None) out += " with " + std::string(ToString(buttons));
  return out;
}

std::string describe(const ExpectedPrompt& e) {
  // An unchecked caption or button set becomes empty or None, so it does not appear in the
  // description.
  return describe(e.kind, e.caption.value_or(""), e.text, e.buttons.value_or(Buttons::None));
}

std::string describe(const ShownPrompt& s) {
  return describe(s.kind, s.caption, s.text, s.buttons);
}

}  // namespace

// The caption and buttons stay unset, so any caption and any button set match.
ScriptedUser& ScriptedUser::answer(PromptKind kind, std::string text, ModalResult answer) {
  ExpectedPrompt e;
  e.kind = kind;
  e.text = std::move(text);
  e.answer = answer;
  return expect(std::move(e));
}

ScriptedUser& ScriptedUser::drive(std::string dialogName, DialogHandler handler) {
  ExpectedPrompt e;
  e.kind = PromptKind::Dialog;
  // The object name is stored as the text, to be matched against ModalDialog::name.
  e.text = std::move(dialogName);
  e.handler = std::move(handler);
  return expect(std::move(e));
}

ScriptedUser& ScriptedUser::expect(ExpectedPrompt expected) {
  // Checks run before the lock is taken; a rejected expectation throws std::invalid_argument and
  // queues nothing.
  if (expected.kind == PromptKind::Notification) {
    throw std::invalid_argument("notifications are not answered; see setNotificationsAvailable");
  }
  if (expected.kind == PromptKind::Dialog && !expected.handler) {
    throw std::invalid_argument("dialog " + expected.text + " is expected without a handler");
  }
  std::lock_guard lock(mutex_);
  expected_.push_back(std::move(expected));
  return *this;
}

void ScriptedUser::setNotificationsAvailable(bool available) {
  std::lock_guard lock(mutex_);
  notificationsAvailable_ = available;
}

// Copies are made under the lock, so tests can read them while prompts are shown on another
// thread.
std::vector<ShownPrompt> ScriptedUser::shown() const {
  std::lock_guard lock(mutex_);
  return shown_;
}

std::size_t ScriptedUser::pending() const {
  std::lock_guard lock(mutex_);
  return expected_.size();
}

std::vector<std::string> ScriptedUser::failures() const {
  std::lock_guard lock(mutex_);
  return failures_;
}

void ScriptedUser::verify() const {
  std::lock_guard lock(mutex_);
  // Failures are listed first, then every expectation still queued.
  if (failures_.empty() && expected_.empty()) return;
  std::string message = "the scripted user saw problems:";
  for (const auto& f : failures_) message += "\n  " + f;
  for (const auto& e : expected_) message += "\n  never shown: " + describe(e);
  throw UnexpectedPrompt(message);
}

// The failure is stored before the throw, so it stays on record even when the code under test
// catches UnexpectedPrompt; verify then reports it.
void ScriptedUser::fail(std::string message) {
  {
    std::lock_guard lock(mutex_);
    failures_.push_back(message);
  }
  throw UnexpectedPrompt(message);
}

std::size_t ScriptedUser::record(ShownPrompt prompt) {
  std::lock_guard lock(mutex_);
  shown_.push_back(std::move(prompt));
  // The index of the new record is returned for setAnswer. shown_ only grows, so the index stays
  // valid.
  return shown_.size() - 1;
}

void ScriptedUser::setAnswer(std::size_t index, ModalResult answer) {
  std::lock_guard lock(mutex_);
  // at throws std::out_of_range on a bad index. A record keeps None until this call, so a prompt
  // whose answer failed shows None.
  shown_.at(index).answer = answer;
}

// Only the front of the queue is compared, and a mismatch fails at once without searching further,
// so expectations must be queued in display order. The caller has already recorded the prompt, so
// even unexpected prompts appear in shown().
ExpectedPrompt ScriptedUser::take(const ShownPrompt& shown) {
  std::string problem;
  {
    std::lock_guard lock(mutex_);
    if (expected_.empty()) {
      problem = "unexpected " + describe(shown) + " (nothing more was expected)";
    } else {
      const ExpectedPrompt& next = expected_.front();
      const bool matches = next.kind == shown.kind && next.text == shown.text &&
                           (!next.caption || *next.caption == shown.caption) &&
                           (!next.buttons || *next.buttons == shown.buttons);
      if (matches) {
        ExpectedPrompt taken = std::move(expected_.front());
        expected_.pop_front();
        return taken;
      }
      problem = "unexpected " + describe(shown) + "; expected " + describe(next);
    }
  }
  // fail is [[noreturn]], so no return value is needed after it.
  fail(std::move(problem));
}

ModalResult ScriptedUser::messageBox(const MessageBoxRequest& request) {
  ValidateMessageBox(request);
  ShownPrompt shown{request.kind, request.caption, request.text, request.buttons,
                    ModalResult::None};
  const std::size_t index = record(shown);
  const ExpectedPrompt expected = take(shown);
  // A scripted answer must be one of the box's buttons: answering OK to a Yes/No box fails.
  if (!HasButton(request.buttons, expected.answer)) {
    fail("answer " + std::string(ToString(expected.answer)) + " is not a button of the " +
         describe(shown));
  }
  setAnswer(index, expected.answer);
  return expected.answer;
}

ModalResult ScriptedUser::execModal(ModalDialog& dialog) {
  ShownPrompt shown{PromptKind::Dialog, dialog.caption(), dialog.name(), Buttons::None,
                    ModalResult::None};
  const std::size_t index = record(shown);
  const ExpectedPrompt expected = take(shown);
  // The dialog is matched before it is opened. Prompts the handler causes take the expectations
  // after this dialog's own.
  dialog.open();
  ModalResult result = ModalResult::None;
  try {
    result = expected.handler(dialog);
  } catch (...) {
    // Leave no dialog open behind a failed handler.
    dialog.done(ModalResult::Cancel);
    // On a handler exception, the record gets Cancel to match the done call before the exception
    // is rethrown.
    setAnswer(index, ModalResult::Cancel);
    throw;
  }
  // None means the handler did not decide. The dialog is closed with Cancel before fail throws, so
  // the done(result) below is never reached with None.
  if (result == ModalResult::None) {
    dialog.done(ModalResult::Cancel);
    fail("the handler of " + describe(shown) + " closed it without a result");
  }
  // The dialog was opened with open rather than exec, so done is what closes it with the handler's
  // result.
  dialog.done(result);
  setAnswer(index, result);
  return result;
}

bool ScriptedUser::showNotification(const std::string& title, const std::string& text) {
  std::lock_guard lock(mutex_);
  // Notifications bypass the queue: they are recorded but never matched, so they never fail. Their
  // answer stays None.
  shown_.push_back({PromptKind::Notification, title, text, Buttons::None, ModalResult::None});
  return notificationsAvailable_;
}

}  // namespace kavex::platform::ui
