// TSYSWorldoxCOM::CheckWDComInstallation: compares the "LastPushTrigger" stamps and runs the
// installer of the Worldox COM server when they differ.
#include <chrono>

#include "platform/automation/KnownFolders.h"
#include "platform/ui/PromptService.h"
#include "platform/windows/desktop/Messages.h"
#include "platform/windows/system/LocaleFormat.h"
#include "platform/windows/system/ModuleFile.h"
#include "platform/windows/system/Process.h"
#include "platform/windows/system/RawResources.h"
#include "runtime/DateTimeParse.h"
#include "runtime/Exceptions.h"
#include "src/diagnostics/untSYSCodeSite.h"
#include "src/worldox/untSYSWorldoxCOM.h"

namespace kavex {

namespace {

namespace windows = platform::windows;

// Names the string resource read from both the add-in's module and the installed server's
// executable; the two values are compared as date-times.
constexpr const char* StampResource = "LastPushTrigger";
// Passed to both EnterMethod and ExitMethod, so the trace pairs the two records under one name.
constexpr const char* MethodName = "TSYSWorldoxCOM.CheckWDComInstallation";
// A static of this module: its address names the module file the add-in's code lives in.
const char ModuleAnchor = 0;

// Brackets CheckWDComInstallation in the trace. It is built as the method's first statement, so
// the exit record is written on every early return and also when an EConvertError from OwnStamp
// leaves the method.
struct MethodMark {
  explicit MethodMark(TCodeSiteWrapper& aSite) : Site(aSite) { Site.EnterMethod(MethodName); }
  // Runs while an error may be on its way out: a failing exit record must not end the host.
  ~MethodMark() {
    try {
      Site.ExitMethod(MethodName);
    } catch (...) {
      // The trace loses one exit record.
    }
  }
  TCodeSiteWrapper& Site;
};

// Strips leading and trailing bytes up to the space character. It is used only to decide whether
// the installer path is blank; the untrimmed path is the one handed to RunInstaller.
std::string_view Trimmed(std::string_view aText) {
  // The unsigned cast keeps bytes of 0x80 and above, such as UTF-8 lead bytes, from counting as
  // blank; tabs, CR and LF do count as blank.
  const auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  while (!aText.empty() && blank(aText.front())) aText.remove_prefix(1);
  while (!aText.empty() && blank(aText.back())) aText.remove_suffix(1);
  return aText;
}

// Unlike InstalledStamp, this raises: a lookup status other than Found becomes an EConvertError
// naming the file and the status text.
TDateTime OwnStamp(const windows::IResourceReader& aResources, const std::filesystem::path& aFile) {
  const windows::RawResource stamp = aResources.Read(aFile, StampResource);
  if (stamp.Status != windows::ResourceLookup::Found)
    throw EConvertError("The add-in's \"LastPushTrigger\" stamp cannot be read from " +
                        aFile.string() + ": " +
                        std::string(windows::DescribeResourceLookup(stamp.Status)));
  // Parsed with the user's locale format settings, the same ones InstalledStamp uses, so both
  // stamps are read alike.
  return StrToDateTimeLocale(stamp.Data, windows::GetFormatSettings());
}

// Anything wrong with the installed server only makes its stamp 0.
TDateTime InstalledStamp(const windows::IResourceReader& aResources,
                         const std::filesystem::path& aAppData) {
  const std::filesystem::path file =
      aAppData / "Kavex" / "KavexWorldoxIntegration" / "KavexWorldoxComServer.exe";
  std::error_code error;
  // The error_code overload turns an unreadable path into false instead of an exception. A missing
  // or inaccessible server therefore yields stamp 0, which compares unequal to any own stamp other
  // than 0.
  if (!std::filesystem::is_regular_file(file, error)) return 0;
  const windows::RawResource stamp = aResources.Read(file, StampResource);
  TDateTime value = 0;
  // An empty resource is rejected before parsing, and a text that TryStrToDateTimeLocale cannot
  // read also gives 0 rather than an error.
  if (stamp.Status != windows::ResourceLookup::Found || stamp.Data.empty() ||
      !TryStrToDateTimeLocale(stamp.Data, windows::GetFormatSettings(), value))
    return 0;
  return value;
}

// Application.ProcessMessages: answers what waits for the calling thread's windows.
void ProcessMessages() {
  windows::MSG message{};
  // PM_REMOVE takes each message off the queue and the loop ends when none is left, so one call
  // drains what was waiting and returns.
  while (windows::PeekMessage(&message, 0, 0, 0, windows::PM_REMOVE)) {
    if (message.message == windows::WM_QUIT) {
      // Left for the host's own loop to see.
      windows::PostQuitMessage(static_cast<int>(message.wParam));
      // Stops pumping once quit has been requested; whatever is still queued stays for the host.
      break;
    }
    windows::TranslateMessage(&message);
    windows::DispatchMessage(&message);
  }
}

bool RunInstaller(std::string_view aPath, windows::IProcessStarter& aStarter,
                  const std::function<void()>& aPump) {
  // Logs the path before the emptiness test, so an empty path still shows up in the trace.
  CodeSiteWrapper().Send("Worldox COM installer path and file is [" + std::string(aPath) + "]");
  if (aPath.empty()) return false;
  const std::filesystem::path program(aPath);
  windows::ProcessStartInfo info;
  info.Program = program;
  // /VERYSILENT is the only argument, and the working folder is the installer's own folder.
  info.Arguments = {"/VERYSILENT"};
  info.WorkingFolder = program.parent_path();
  bool installed = false;
  try {
    auto process = aStarter.Start(info);
    // Passes aPump to WaitForExit along with a 20-second limit and a 100 ms interval; the boolean
    // it returns is taken as success.
    installed =
        process->WaitForExit(std::chrono::seconds(20), aPump, std::chrono::milliseconds(100));
  } catch (const windows::ProcessStartError&) {
    installed = false;
  }
  // A start failure and a wait that returns false both show this same error box.
  if (!installed)
    platform::ui::MessageDlg(
        "The Kavex Worldox Integration was not installed correctly. Installation file not\r\n"
        "found or timed out.",
        platform::ui::PromptKind::Error, platform::ui::Buttons::OK);
  return installed;
}

}  // namespace

void TSYSWorldoxCOM::CheckWDComInstallation(std::string_view aBinaryLocation,
                                            const TOnShowMessage& aDoShowMsgProc) {
  // Uses a default-constructed environment, so every dependency falls back to the real one.
  CheckWDComInstallation(aBinaryLocation, aDoShowMsgProc, TWDComInstallEnvironment{});
}

void TSYSWorldoxCOM::CheckWDComInstallation(std::string_view aBinaryLocation,
                                            const TOnShowMessage& aDoShowMsgProc,
                                            const TWDComInstallEnvironment& aEnvironment) {
  MethodMark mark(CodeSiteWrapper());
  // A blank installer path skips the whole check, including the stamp reads, so a missing own
  // stamp cannot raise in that case.
  if (Trimmed(aBinaryLocation).empty()) return;

  // Each member of aEnvironment overrides one dependency. moduleResources and spawner are built
  // anyway but used only when the matching pointer is null.
  const windows::ModuleResourceReader moduleResources;
  const windows::IResourceReader& resources =
      aEnvironment.Resources != nullptr ? *aEnvironment.Resources : moduleResources;
  const std::filesystem::path ownModule = aEnvironment.OwnModuleFile.empty()
                                              ? windows::ModuleFileName(&ModuleAnchor)
                                              : aEnvironment.OwnModuleFile;
  const std::filesystem::path appData = aEnvironment.AppDataFolder.empty()
                                            ? platform::automation::RoamingAppDataFolder()
                                            : aEnvironment.AppDataFolder;

  // Equal stamps mean nothing runs. Example: the own stamp parses to a date and the installed
  // server is absent, so InstalledStamp gives 0, the stamps differ and the installer runs.
  if (OwnStamp(resources, ownModule) == InstalledStamp(resources, appData)) return;

  windows::SpawnProcessStarter spawner;
  windows::IProcessStarter& starter =
      aEnvironment.ProcessStarter != nullptr ? *aEnvironment.ProcessStarter : spawner;
  // An empty std::function in Pump selects ProcessMessages.
  const std::function<void()> pump = aEnvironment.Pump ? aEnvironment.Pump : ProcessMessages;
  if (aDoShowMsgProc) aDoShowMsgProc("Installing Kavex's Worldox Integration.");
  // The boolean result is not used here; a failure has already shown its error box inside
  // RunInstaller.
  RunInstaller(aBinaryLocation, starter, pump);
  // The empty text clears the progress message once RunInstaller returns.
  if (aDoShowMsgProc) aDoShowMsgProc("");
}

}  // namespace kavex
