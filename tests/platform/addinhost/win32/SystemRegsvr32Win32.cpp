// regsvr32 from the system folder, through the process facility.
#include <chrono>
#include <filesystem>

#include "platform/windows/system/Process.h"
#include "tests/platform/addinhost/SystemRegsvr32.h"

// After our headers: the system's macros must not rename our functions.
#include <windows.h>

namespace kavex::platform::addinhost::test {

int RunSystemRegsvr32(std::vector<std::string> arguments) {
  wchar_t folder[MAX_PATH];
  const UINT length = ::GetSystemDirectoryW(folder, MAX_PATH);
  const std::filesystem::path program =
      std::filesystem::path(std::wstring(folder, length)) / "regsvr32.exe";
  arguments.insert(arguments.begin(), "/s");
  auto process = windows::SpawnProcessStarter().Start({program, arguments, {}});
  if (!process->WaitForExit(std::chrono::seconds(60), [] {})) return -1;
  return process->ExitCode().value_or(-1);
}

}  // namespace kavex::platform::addinhost::test
