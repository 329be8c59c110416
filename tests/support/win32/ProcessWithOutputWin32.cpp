// CreateProcessW with an inheritable handle of the output file as standard output.
#include "platform/windows/win32/WideText.h"
#include "tests/support/ProcessWithOutput.h"

// After our headers: the system's macros must not rename our functions.
#include <windows.h>

namespace kavex::test {

// Returns an empty StartedProcess, with a null handle and id 0, when the output file cannot be
// made or the process does not start.
StartedProcess StartWithOutput(const std::filesystem::path& program, const std::wstring& arguments,
                               const std::filesystem::path& output) {
  // The file handle is made inheritable, and CreateProcessW is told to inherit handles, so the
  // child receives it as its standard output.
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  const HANDLE file =
      ::CreateFileW(platform::windows::WidePath(output).c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                    &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return {};
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  // This flag makes all three handles count, so input and error are explicitly set to this
  // process's own.
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = file;
  startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
  const std::wstring programText = platform::windows::WidePath(program);
  // Quoting the program keeps a path with spaces as one word; the arguments follow exactly as
  // given.
  std::wstring commandLine = L"\"" + programText + L"\" " + arguments;
  PROCESS_INFORMATION started{};
  StartedProcess result;
  if (::CreateProcessW(programText.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                       nullptr, &startup, &started)) {
    ::CloseHandle(started.hThread);
    result.Handle = started.hProcess;
    result.ProcessId = static_cast<int>(started.dwProcessId);
  }
  ::CloseHandle(file);
  return result;
}

}  // namespace kavex::test
