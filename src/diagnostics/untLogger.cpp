// TLogger: the kit messages, the tracer lines and their copy to the tracer window.
#include "src/diagnostics/untLogger.h"

#include <algorithm>

#include "platform/logkit/LogKit.h"
#include "platform/windows/desktop/DesktopError.h"
#include "platform/windows/desktop/LastError.h"
#include "platform/windows/desktop/Messages.h"
#include "platform/windows/desktop/Window.h"
#include "platform/windows/registry/Registry.h"
#include "platform/windows/system/LocaleFormat.h"
#include "runtime/DateTimeFormat.h"
#include "runtime/Utf16.h"

namespace kavex {
namespace {

namespace windows = platform::windows;

std::string& TargetTitle() {
  static std::string title = "Debug Receiver";
  return title;
}

windows::HWND& ApplicationWindow() {
  static windows::HWND hwnd = 0;
  return hwnd;
}

// The viewer window that let a line wait out the limit: a hung viewer would otherwise cost the
// host's thread the limit for every line, freezing Outlook. A viewer started anew has a new
// window and gets the lines again.
windows::HWND& HungViewer() {
  static windows::HWND hwnd = 0;
  return hwnd;
}

// The value's Boolean when it exists and reads as one.
void ReadSwitch(windows::TRegistry& registry, std::string_view name, bool& target) {
  if (!registry.ValueExists(name)) return;
  try {
    target = registry.ReadBool(name);
  } catch (const windows::ERegistryFileError&) {
    throw;
  } catch (const windows::ERegistryException&) {
    // Not a Boolean: ignored.
  }
}

// Sends the line to the tracer window when one has the title; none there is no error.
void SendToTracerWindow(const std::string& line) {
  try {
    const std::string title = TargetTitle();
    const windows::HWND target = windows::FindWindow(nullptr, title.c_str());
    if (target == 0 || target == HungViewer()) return;
    std::string bytes = Utf8ToUtf16LE(line);
    windows::COPYDATASTRUCT data;
    data.dwData = 0;
    data.cbData = static_cast<windows::DWORD>(bytes.size());
    data.lpData = bytes.data();
    // A hung viewer costs the host's thread at most this long per line; the line is still kept.
    constexpr windows::UINT kViewerWaitMs = 1000;
    windows::LRESULT answer = 0;
    if (!windows::SendMessageTimeout(target, windows::WM_COPYDATA, ApplicationWindow(),
                                     reinterpret_cast<windows::LPARAM>(&data),
                                     windows::SMTO_ABORTIFHUNG, kViewerWaitMs, &answer) &&
        windows::GetLastError() == windows::ERROR_TIMEOUT) {
      HungViewer() = target;
    }
  } catch (const windows::DesktopError&) {
    // No usable desktop is the same as no tracer window: the line is still kept.
  }
}

}  // namespace

std::string TracerTargetTitle() { return TargetTitle(); }

void SetTracerApplicationWindow(windows::HWND hwnd) { ApplicationWindow() = hwnd; }

TLogger::TLogger() : TLogger(platform::logkit::CodeSiteManager()) {}

TLogger::TLogger(platform::logkit::Manager& aKit) : FKit(aKit), FClock([] { return Now(); }) {
  TargetTitle() = "Kavex Tracer";
  FKit.SetEnabled(false);
  try {
    windows::TRegistry registry;
    registry.SetRootKey(windows::RegistryRoot::CurrentUser);
    if (registry.OpenKey("\\Software\\Kavex\\KavexOffice", true)) {
      bool traceOn = false;
      bool useKavexTracer = false;
      ReadSwitch(registry, "TraceOn", traceOn);
      ReadSwitch(registry, "KavexTracer", useKavexTracer);
      FKit.SetEnabled(traceOn);
      FUseKavexTracer = useKavexTracer;
      registry.CloseKey();
    }
  } catch (const windows::ERegistryFileError& error) {
    // A damaged registry file must not stop the start-up: both switches stay off.
    FKit.SetEnabled(false);
    FUseKavexTracer = false;
    Log(std::string("Registry unreadable, TraceOn and KavexTracer left off: ") + error.what());
  }
}

TLogger::~TLogger() = default;

void TLogger::Log(std::string_view pMsg) {
  FKit.CodeSite().Send(FPrefix + std::string(pMsg));
  if (FUseKavexTracer) WriteTracerLine(TTracerKind::Plain, pMsg);
}

void TLogger::En(std::string_view pMsg) {
  FKit.CodeSite().EnterMethod(FPrefix + std::string(pMsg));
  if (FUseKavexTracer) WriteTracerLine(TTracerKind::Enter, pMsg);
}

void TLogger::Ex(std::string_view pMsg) {
  FKit.CodeSite().ExitMethod(FPrefix + std::string(pMsg));
  if (FUseKavexTracer) WriteTracerLine(TTracerKind::Exit, pMsg);
}

void TLogger::SetActive(bool pActive) {
  FKit.SetEnabled(pActive);
  Log("Logger Active set to True");
}

bool TLogger::GetActive() { return FKit.Enabled(); }

std::string TLogger::Contents() {
  std::string text;
  for (const std::string& line : FListOfLines) text += line + "\r\n";
  return text;
}

void TLogger::WriteTracerLine(TTracerKind aKind, std::string_view pMsg) {
  if (aKind == TTracerKind::Enter) ++FIndentLevel;
  const long long blanks = 2LL * FIndentLevel + 1;
  std::string line(static_cast<std::size_t>(std::max(0LL, blanks)), ' ');
  switch (aKind) {
    case TTracerKind::Enter:
      line += "Enter\t";
      break;
    case TTracerKind::Exit:
      line += "Exit\t";
      break;
    case TTracerKind::Plain:
      line += "     \t";
      break;
  }
  line += FPrefix;
  line += FormatDateTime(kTracerTimeStampFormat, FClock(), windows::GetFormatSettings());
  line += '|';
  line += pMsg;
  SendToTracerWindow(line);
  FListOfLines.push_back(std::move(line));
  if (aKind == TTracerKind::Exit) --FIndentLevel;
}

}  // namespace kavex
