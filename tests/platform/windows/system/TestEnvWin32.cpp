// Environment values through _wputenv_s, which changes the C runtime's copy and Windows' own; stop
// requests as console control events.
#include <stdlib.h>
#include <windows.h>

#include "SystemTestSupport.h"
#include "platform/windows/win32/WideText.h"

namespace kavex::platform::windows::testing {

void SetEnvironmentValue(const std::string& name, const std::optional<std::string>& value) {
  // An empty value removes the variable on Windows; the tests' "empty" cases use std::nullopt.
  ::_wputenv_s(WideText(name).c_str(), WideText(value.value_or("")).c_str());
}

// Not Ctrl+Break: Wine's console sends Ctrl+C only (Ctrl+Break fails with ERROR_INVALID_HANDLE).
// No program can send the close, logoff and shutdown events.
std::vector<std::string> StopRequestKinds() { return {"Ctrl+C"}; }

bool AskOwnStop(const std::string& kind) {
  // A console of the test's own, so the event reaches no other program; under Wine a program
  // started with redirected streams has no console that can send one.
  static const bool ownConsole = (::FreeConsole(), ::AllocConsole() != FALSE);
  if (!ownConsole) return false;
  return ::GenerateConsoleCtrlEvent(kind == "Ctrl+C" ? CTRL_C_EVENT : CTRL_BREAK_EVENT, 0) != FALSE;
}

}  // namespace kavex::platform::windows::testing
