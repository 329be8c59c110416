// The real add-in library under Wine: its resources and exports, Windows' own regsvr32 on it, and
// the console mail client loading it through its class key and running its start-up and shutdown
// with the tracer copy on, so its lines reach a real "Kavex Tracer" window.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/addinhost/AddinDiscovery.h"
#include "platform/addinhost/ComRegistration.h"
#include "platform/windows/registry/Registry.h"
#include "platform/windows/registry/RegistryKeys.h"
#include "platform/windows/system/RawResources.h"
#include "platform/windows/win32/WideText.h"
#include "runtime/Utf8Path.h"
#include "src/addin/AddinIdentity.h"
#include "tests/diagnostics/DiagnosticsTestSupport.h"
#include "tests/diagnostics/TracerProcess.h"
#include "tests/platform/addinhost/RegisteredKeys.h"
#include "tests/platform/addinhost/SystemRegsvr32.h"
#include "tests/support/ProcessWithOutput.h"

// After our headers: the system's macros must not rename our functions.
#include <windows.h>

namespace kavex {
namespace {

namespace addinhost = platform::addinhost;
namespace windows = platform::windows;
using windows::RegistryRoot;

constexpr const char* kOfficeKey = "\\Software\\Kavex\\KavexOffice";

// Whether the viewer printed a tracer line of the add-in's logger ("OA-") of that kind ("Enter",
// "Exit", or "" for a plain line) and text: "<kind, right-aligned>\tOA-<time>|<text>".
bool Traced(const std::vector<std::string>& lines, const std::string& kind,
            const std::string& text) {
  for (const std::string& line : lines) {
    const std::size_t tab = line.find('\t');
    const std::size_t bar = line.find('|');
    if (tab == std::string::npos || bar == std::string::npos || bar < tab) continue;
    const std::size_t start = line.find_first_not_of(' ');
    const std::string seenKind = start < tab ? line.substr(start, tab - start) : std::string();
    if (seenKind == kind && line.compare(tab + 1, 3, "OA-") == 0 && line.substr(bar + 1) == text)
      return true;
  }
  return false;
}

// Runs a program with its standard output in a file and waits for its end; its exit code, or -1.
int RunWithOutput(const std::filesystem::path& program, const std::wstring& arguments,
                  const std::filesystem::path& output) {
  const test::StartedProcess started = test::StartWithOutput(program, arguments, output);
  if (started.Handle == nullptr) return -1;
  DWORD code = static_cast<DWORD>(-1);
  if (::WaitForSingleObject(started.Handle, 120000) != WAIT_OBJECT_0 ||
      !::GetExitCodeProcess(started.Handle, &code)) {
    ::TerminateProcess(started.Handle, 1);
    code = static_cast<DWORD>(-1);
  }
  ::CloseHandle(started.Handle);
  return static_cast<int>(code);
}

class AddinLibraryWin32Test : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = std::filesystem::temp_directory_path() / "addin-library" /
             ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    // A copy of its own, so the ".ini" beside it belongs to this test only.
    library = folder / "KavexPlenwiseOutlookAddin.dll";
    std::filesystem::copy_file(PathFromUtf8(KAVEX_ADDIN_LIBRARY), library);
    addinhost::test::ForgetRegistration(info);
  }
  void TearDown() override {
    addinhost::test::ForgetRegistration(info);
    windows::TRegistry reg;
    if (reg.OpenKey(kOfficeKey, false)) {
      for (const char* name : {"TraceOn", "KavexTracer"})
        if (reg.ValueExists(name)) reg.DeleteValue(name);
    }
  }

  std::string LibraryText() const { return Utf8FromPath(library); }

  addinhost::TComClassInfo info = KavexPlenwiseOutlookAddinClass();
  std::filesystem::path folder;
  std::filesystem::path library;
};

TEST_F(AddinLibraryWin32Test, carriesItsBuildTimeAndPushStamp) {
  const windows::RawResource built = windows::ReadStringResource(library, 1001);
  ASSERT_EQ(built.Status, windows::ResourceLookup::Found);
  ASSERT_EQ(built.Data.size(), 16u) << built.Data;
  EXPECT_EQ(built.Data.substr(4, 1) + built.Data.substr(7, 1) + built.Data.substr(10, 1) +
                built.Data.substr(13, 1),
            "-- :");
  const windows::RawResource stamp = windows::ReadRawResource(library, "LastPushTrigger");
  ASSERT_EQ(stamp.Status, windows::ResourceLookup::Found);
  EXPECT_EQ(stamp.Data, testing::ReadFile(PathFromUtf8(KAVEX_LAST_PUSH_TRIGGER)));
}

TEST_F(AddinLibraryWin32Test, regsvr32RegistersPerUserWithTheIniAndMachineWideWithout) {
  std::ofstream(folder / "KavexPlenwiseOutlookAddin.ini") << "[CONFIG]\r\nPRIVILEGES=USER\r\n";
  ASSERT_EQ(addinhost::test::RunSystemRegsvr32({LibraryText()}), 0);
  EXPECT_EQ(addinhost::test::InprocServer(RegistryRoot::CurrentUser, info), LibraryText());
  EXPECT_TRUE(addinhost::test::AddinKeyExists(RegistryRoot::CurrentUser, info));
  EXPECT_FALSE(addinhost::test::AddinKeyExists(RegistryRoot::LocalMachine, info));
  const auto addins = addinhost::ListRegisteredAddins(windows::DefaultRegistryKeys());
  ASSERT_EQ(addins.size(), 1u);
  EXPECT_EQ(addins[0].ProgID, "KavexPlenwiseOutlookAddin.Kavex_Plenwise");
  EXPECT_TRUE(addins[0].LoadsAtStartup());
  ASSERT_EQ(addinhost::test::RunSystemRegsvr32({"/u", LibraryText()}), 0);
  EXPECT_EQ(addinhost::test::InprocServer(RegistryRoot::CurrentUser, info), "<none>");
  EXPECT_FALSE(addinhost::test::AddinKeyExists(RegistryRoot::CurrentUser, info));

  std::filesystem::remove(folder / "KavexPlenwiseOutlookAddin.ini");
  ASSERT_EQ(addinhost::test::RunSystemRegsvr32({LibraryText()}), 0);
  EXPECT_EQ(addinhost::test::InprocServer(RegistryRoot::LocalMachine, info), LibraryText());
  EXPECT_TRUE(addinhost::test::AddinKeyExists(RegistryRoot::LocalMachine, info));
  EXPECT_FALSE(addinhost::test::AddinKeyExists(RegistryRoot::CurrentUser, info));
  ASSERT_EQ(addinhost::test::RunSystemRegsvr32({"/u", LibraryText()}), 0);
  EXPECT_EQ(addinhost::test::InprocServer(RegistryRoot::LocalMachine, info), "<none>");
  EXPECT_FALSE(addinhost::test::AddinKeyExists(RegistryRoot::LocalMachine, info));
  EXPECT_TRUE(addinhost::ListRegisteredAddins(windows::DefaultRegistryKeys()).empty());
}

// Windows' own COM creates the add-in through the class key regsvr32 wrote: it loads the DLL,
// asks its DllGetClassObject for an IClassFactory and has it make the add-in's object; released,
// the DLL can go. The add-in's dispatch interface is not served: the pack's host drives it.
// Registered machine-wide: Wine's COM does not read the classes of HKEY_CURRENT_USER.
TEST_F(AddinLibraryWin32Test, windowsComCreatesTheAddinThroughItsClassKey) {
  ASSERT_EQ(addinhost::test::RunSystemRegsvr32({LibraryText()}), 0);
  ASSERT_EQ(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
  CLSID classID{};
  ASSERT_EQ(::CLSIDFromString(windows::WideText(info.ClassID).c_str(), &classID), NOERROR);

  IUnknown* addin = nullptr;
  ASSERT_EQ(::CoCreateInstance(classID, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                               reinterpret_cast<void**>(&addin)),
            S_OK);
  ASSERT_NE(addin, nullptr);
  ASSERT_NE(::GetModuleHandleW(windows::WidePath(library).c_str()), nullptr) << "loaded by COM";
  IUnknown* dispatch = nullptr;
  EXPECT_EQ(addin->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch)),
            E_NOINTERFACE);
  EXPECT_EQ(addin->Release(), 0u);

  // The library's own answer to COM's question whether it may be unloaded.
  const HMODULE loaded = ::GetModuleHandleW(windows::WidePath(library).c_str());
  const auto canUnloadNow = reinterpret_cast<HRESULT (*)()>(
      reinterpret_cast<void*>(::GetProcAddress(loaded, "DllCanUnloadNow")));
  ASSERT_NE(canUnloadNow, nullptr);
  EXPECT_EQ(canUnloadNow(), S_OK) << "nothing of the add-in is held";

  IClassFactory* factory = nullptr;
  ASSERT_EQ(::CoGetClassObject(classID, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                               reinterpret_cast<void**>(&factory)),
            S_OK);
  EXPECT_EQ(canUnloadNow(), S_FALSE) << "the class object is held";
  IUnknown* second = nullptr;
  EXPECT_EQ(factory->CreateInstance(nullptr, IID_IDispatch, reinterpret_cast<void**>(&second)),
            E_NOINTERFACE);
  EXPECT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void**>(&second)),
            S_OK);
  ASSERT_NE(second, nullptr);
  factory->Release();
  EXPECT_EQ(canUnloadNow(), S_FALSE) << "the add-in's object lives";
  second->Release();
  EXPECT_EQ(canUnloadNow(), S_OK);
  ::CoUninitialize();
  ASSERT_EQ(addinhost::test::RunSystemRegsvr32({"/u", LibraryText()}), 0);
}

// The console mail client finds the add-in regsvr32 registered, loads it, starts it and shuts it
// down; the add-in's logger sends its lines to the tracer viewer's window all along.
TEST_F(AddinLibraryWin32Test, theConsoleHostRunsItsStartupAndShutdownWithTheTracerCopy) {
  std::ofstream(folder / "KavexPlenwiseOutlookAddin.ini") << "[CONFIG]\r\nPRIVILEGES=USER\r\n";
  ASSERT_EQ(addinhost::test::RunSystemRegsvr32({LibraryText()}), 0);
  {
    windows::TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kOfficeKey, true));
    reg.WriteBool("TraceOn", true);
    reg.WriteBool("KavexTracer", true);
  }
  testing::TracerProcess tracer(folder / "tracer-stdout.txt", folder / "tracer.txt");
  ASSERT_TRUE(tracer.Started());
  ASSERT_TRUE(testing::WaitForTracerWindow()) << "kavex-tracer did not open its window";

  const int code =
      RunWithOutput(PathFromUtf8(KAVEX_OUTLOOK_CONSOLE), L"--run-seconds 2", folder / "host.txt");
  const std::vector<std::string> host =
      testing::PrintedLines(testing::ReadFile(folder / "host.txt"));
  EXPECT_EQ(code, 0);
  const std::string say = "kavex-outlook-console: ";
  const std::string progID = "add-in KavexPlenwiseOutlookAddin.Kavex_Plenwise";
  EXPECT_EQ(host,
            (std::vector<std::string>{
                host.empty() ? std::string() : host.front(),
                say + progID + " (\"" + info.FriendlyName + "\") loaded from " + LibraryText(),
                say + progID + " connected", say + "started with 1 add-in(s) connected",
                say + "run time is up", say + "stopping", say + progID + " disconnected",
                say + progID + " unloaded", say + "stopped"}));
  EXPECT_TRUE(tracer.Terminate()) << "the viewer did not end cleanly";

  // The start-up's banner with the library's string 1001, its stages, and the finalisation.
  const std::string built = windows::ReadStringResource(library, 1001).Data;
  const std::vector<std::string> traced =
      testing::PrintedLines(testing::ReadFile(folder / "tracer.txt"));
  EXPECT_TRUE(Traced(traced, "Enter", "adxCOMAddInModuleAddInInitialize"));
  EXPECT_TRUE(Traced(traced, "", "Build Time: " + built));
  EXPECT_TRUE(Traced(traced, "", "RegisterForAllUsers: 0")) << "registered per user";
  // The forms' stages (2 to 4, 8) are skipped in a library without them; the others run.
  for (const int stage : {1, 5, 6, 7, 9, 10})
    EXPECT_TRUE(Traced(traced, "Enter", "CodeLevel > " + std::to_string(stage))) << stage;
  for (const int stage : {2, 3, 4, 8})
    EXPECT_FALSE(Traced(traced, "Enter", "CodeLevel > " + std::to_string(stage))) << stage;
  EXPECT_TRUE(Traced(traced, "Exit", "adxCOMAddInModuleAddInStartupComplete"));
  EXPECT_TRUE(Traced(traced, "Enter", "adxCOMAddInModuleAddInFinalize"));
  EXPECT_TRUE(Traced(traced, "", "Before Log Dispose."));
  windows::TRegistry reg;
  ASSERT_TRUE(reg.OpenKeyReadOnly(kOfficeKey));
  EXPECT_EQ(reg.ReadString("BuildTimeStamp"), built);

  ASSERT_EQ(addinhost::test::RunSystemRegsvr32({"/u", LibraryText()}), 0);
}

}  // namespace
}  // namespace kavex
