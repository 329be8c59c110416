// The process's command line from GetCommandLineW, split by Windows' own rules.
#include <windows.h>
// After <windows.h>, which it needs.
#include <shellapi.h>

#include "platform/windows/system/CommandLine.h"
#include "platform/windows/system/ModuleFile.h"
#include "platform/windows/system/SystemError.h"
#include "platform/windows/win32/WideText.h"
#include "runtime/Utf8Path.h"

namespace kavex::platform::windows {

CommandLine ReadProcessCommandLine() {
  int count = 0;
  LPWSTR* arguments = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (arguments == nullptr) throw SystemError("Cannot read the process's command line");
  std::vector<std::string> parameters;
  for (int i = 1; i < count; ++i) parameters.push_back(Utf8Text(arguments[i]));
  ::LocalFree(arguments);
  return CommandLine(Utf8FromPath(ProgramFileName()), std::move(parameters));
}

}  // namespace kavex::platform::windows
