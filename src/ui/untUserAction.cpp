// Errors of a dialog's handlers.
#include "src/ui/untUserAction.h"

#include <exception>
#include <string>

#include "platform/ui/CrashReporter.h"
#include "platform/ui/PromptService.h"
#include "platform/ui/ScriptedUser.h"

namespace kavex {

void RunUserAction(const std::function<void()>& pAction) {
  std::string message;
  try {
    pAction();
    return;
  } catch (const platform::ui::UnexpectedPrompt&) {
    throw;  // a test's scripted user saw the wrong prompt: the test must fail
  } catch (const std::exception& error) {
    platform::ui::ReportUnhandledError(error);
    message = error.what();
  } catch (...) {
    platform::ui::ReportUnhandledError(std::current_exception());
    message = "Unknown error";
  }
  platform::ui::MessageDlg(message, platform::ui::PromptKind::Error, platform::ui::Buttons::OK);
}

}  // namespace kavex
