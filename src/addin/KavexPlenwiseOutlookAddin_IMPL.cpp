// TAddInModule: start-up stages, finalisation, events, ribbon, tick and bus.
#include "src/addin/KavexPlenwiseOutlookAddin_IMPL.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <string>
#include <utility>

#include "platform/addinhost/ComRegistration.h"
#include "platform/addinhost/HostedUI.h"
#include "platform/logkit/LogKit.h"
#include "platform/outlook/Application.h"
#include "platform/outlook/Inspector.h"
#include "platform/outlook/OutlookEnums.h"
#include "platform/outlook/OutlookItem.h"
#include "platform/outlook/Recipients.h"
#include "platform/ui/PromptService.h"
#include "platform/windows/desktop/Messages.h"
#include "platform/windows/desktop/Timers.h"
#include "platform/windows/registry/Registry.h"
#include "platform/windows/system/Guid.h"
#include "platform/windows/system/LocaleFormat.h"
#include "platform/windows/system/ModuleFile.h"
#include "runtime/DateTimeFormat.h"
#include "src/addin/AddinIdentity.h"
#include "src/addin/untAddinEmailControler.h"
#include "src/addin/untAddinHooks.h"
#include "src/addin/untBuildTime.h"
#include "src/addin/untDOTimer.h"
#include "src/addin/untEmailJournalQue.h"
#include "src/addin/untEmailJournalStore.h"
#include "src/addin/untWindowTimer.h"
#include "src/diagnostics/untLogger.h"
#include "src/emailmanager/untSYSExtAppCommunicator.h"
#include "src/itemdata/untSYSJournalInfo.h"
#include "src/itemdata/untSysOfficePropertyAccess.h"
#include "src/server/untAppServer.h"
#include "src/server/untSysMatterCache.h"
#include "src/worldox/untSysWDSeeding.h"

namespace kavex {

// Gates start-up. RunStage runs stage N only while CodeLevel is greater than N. Each
// initialisation resets it to the default, and the registry value CodeLevel may then raise or
// lower it.
std::int32_t CodeLevel = kDefaultCodeLevel;

namespace {

namespace addinhost = platform::addinhost;
namespace outlook = platform::outlook;
namespace windows = platform::windows;

// The module connected to the host, as RunningModule returns it. Initialisation sets it.
// Finalisation clears it, and so does the destructor, but only when it still points at that
// module.
TAddInModule*& Running() {
  static TAddInModule* running = nullptr;
  return running;
}

// The one message window, without owner: made at stage 8, freed at finalisation. A plain pointer:
// a window must never be freed at the library's unloading, after the application object is gone.
IAddinMessageWindow*& MessageWindow() {
  static IAddinMessageWindow* window = nullptr;
  return window;
}

constexpr const char* kKavexOfficeKey = "\\Software\\Kavex\\KavexOffice";
// Looked for inside the Special value. The text after it, up to the next ';', is the trace file
// path.
constexpr const char* kTraceOnCommand = "/TRACEON|";
constexpr int kTickInterval = 1000;
constexpr const char* kSpecialSend = "SpecialSend";
constexpr const char* kSelectCaseForFee = "Please select a Case before trying to create a Fee.";
constexpr const char* kSelectCaseForJournal =
    "Please select a Case before trying to create a Journal.";

const std::string kBannerLine(32, '*');
const std::string kAddinSeparator(21, '*');
const std::string kAddinListEnd(40, '-');

std::string BoolText(bool value) { return value ? "True" : "False"; }

// An absent value reads as its type's empty value.
std::string ReadStringOrEmpty(windows::TRegistry& reg, std::string_view name) {
  return reg.ValueExists(name) ? reg.ReadString(name) : std::string();
}
std::int32_t ReadIntegerOrZero(windows::TRegistry& reg, std::string_view name) {
  return reg.ValueExists(name) ? reg.ReadInteger(name) : 0;
}
bool ReadBoolOrFalse(windows::TRegistry& reg, std::string_view name) {
  return reg.ValueExists(name) && reg.ReadBool(name);
}

// DurableFilingRetrySeconds, a DWORD: missing, zero or unreadable keeps the default; more than the
// longest wait is the longest wait.
std::int64_t ReadRetrySeconds(windows::TRegistry& reg) {
  try {
    if (!reg.ValueExists("DurableFilingRetrySeconds")) return kQueFirstRetrySeconds;
    // A DWORD above the signed range reads negative. The unsigned cast turns it into a large
    // value, so it clamps to the longest wait rather than going below zero.
    const auto seconds = static_cast<std::uint32_t>(reg.ReadInteger("DurableFilingRetrySeconds"));
    if (seconds == 0) return kQueFirstRetrySeconds;
    return std::min<std::int64_t>(seconds, kQueLongestRetrySeconds);
  } catch (const std::exception&) {
    return kQueFirstRetrySeconds;
  }
}

// Compares the parsed values rather than the texts, so two spellings of one GUID match. If either
// text fails to parse, they count as different.
bool SameGuid(std::string_view a, std::string_view b) {
  const auto left = windows::TryStringToGUID(a);
  const auto right = windows::TryStringToGUID(b);
  return left && right && *left == *right;
}

}  // namespace

TAddInModule* RunningModule() { return Running(); }

// Null until stage 8 has made the window. It stays null when that stage is skipped, and it is null
// again after finalisation.
IAddinMessageWindow* AddinMessageWindow() { return MessageWindow(); }

// What the host's windows reach through QueryInterface.
class TAddInModule::THostedUI final : public addinhost::IadxHostedUI {
 public:
  // Holds a reference to the module and is owned by the module's FHostedUI, so it cannot outlive
  // the module it forwards to.
  explicit THostedUI(TAddInModule& aModule) : FModule(aModule) {}
  TadxCOMAddInModule& HostedModule() override { return FModule; }
  // The host sees exactly one tab, the one BuildRibbon filled.
  std::vector<addinhost::TadxRibbonTab*> RibbonTabs() override { return {&FModule.FRibbonTab}; }
  void SetInspectorContainer(addinhost::TadxInspectorContainer Container) override {
    // Without a forms manager the container is dropped.
    if (FModule.adxOlFormsManager)
      FModule.adxOlFormsManager->SetInspectorContainer(std::move(Container));
  }

 private:
  TAddInModule& FModule;
};

// A null factory leaves adxOlFormsManager null. The stages, the pump and the pane code all check
// for that and run without forms. The event handlers set below only forward to the module's
// methods. The ribbon is built last, once every handler is in place.
TAddInModule::TAddInModule(platform::logkit::Manager& aKit, const TFormsManagerFactory& aForms)
    : FKit(aKit),
      adxOutlookAppEvents1(*this),
      FRibbonTab(kRibbonTabKavexID, "KAVEX",
                 addinhost::msrOutlookExplorer | addinhost::msrOutlookExplorer2010),
      adxOlFormsManager(aForms ? aForms(*this) : nullptr),
      FHostedUI(std::make_unique<THostedUI>(*this)) {
  AddInName = kAddInName;
  SupportedApps = addinhost::ohaOutlook;
  // The order is: pump first, then task panes (added once, so a reconnection does not add them
  // twice), then the forms manager, and only then the start-up stages.
  OnAddInInitialize = [this](TadxCOMAddInModule& Sender) {
    StartDesktopPump();
    // The forms manager watches for inspectors from the connection on, whatever the level.
    if (adxOlFormsManager) {
      if (!FTaskPanesAdded) AddTaskPanes();
      FTaskPanesAdded = true;
      adxOlFormsManager->Initialize();
    }
    adxCOMAddInModuleAddInInitialize(Sender);
  };
  OnAddInStartupComplete = [this](TadxCOMAddInModule& Sender) {
    adxCOMAddInModuleAddInStartupComplete(Sender);
  };
  // The forms manager is finalised before the module frees its objects, and its desktop pump is
  // stopped only after everything else is freed.
  OnAddInFinalize = [this](TadxCOMAddInModule& Sender) {
    if (adxOlFormsManager) adxOlFormsManager->Finalize();
    adxCOMAddInModuleAddInFinalize(Sender);
    if (adxOlFormsManager) adxOlFormsManager->StopDesktopPump();
  };
  adxOutlookAppEvents1.OnItemSend =
      [this](TadxOutlookAppEvents& Sender, std::shared_ptr<outlook::OutlookItem> Item,
             bool& Cancel) { adxOutlookAppEvents1ItemSend(Sender, std::move(Item), Cancel); };
  adxOutlookAppEvents1.OnNewInspector = [this](TadxOutlookAppEvents& Sender,
                                               std::shared_ptr<outlook::Inspector> Inspector) {
    adxOutlookAppEvents1NewInspector(Sender, std::move(Inspector));
  };
  adxOutlookAppEvents1.OnInspectorActivate = [this](TadxOutlookAppEvents& Sender) {
    adxOutlookAppEvents1InspectorActivate(Sender);
  };
  BuildRibbon();
}

// Each step undoes only what this module did. The static logger is cleared only if this module
// made one, and the running pointer only if it is still this module.
TAddInModule::~TAddInModule() {
  if (FLog) TOfficePropertyAccess::SetLogger(nullptr);
  if (Running() == this) {
    Running() = nullptr;
    SetRunningAddinModule(nullptr);
  }
}

// Only the hosted-UI interface is answered here, from FHostedUI. Every other id goes to the base
// class.
void* TAddInModule::QueryInterface(std::string_view interfaceID) {
  if (SameGuid(interfaceID, addinhost::kHostedUIInterfaceID)) {
    return static_cast<addinhost::IadxHostedUI*>(FHostedUI.get());
  }
  return TadxCOMAddInModule::QueryInterface(interfaceID);
}

// Settings, a separator, New Fee and the hidden waiting button are added in that order. The tab is
// validated only after its last control is in place.
void TAddInModule::BuildRibbon() {
  addinhost::TadxRibbonGroup& group = FRibbonTab.AddGroup(kRibbonGroupKavexID, "Kavex");
  addinhost::TadxRibbonControl& settings = group.AddButton(kRibbonSettingsID, "Settings");
  settings.SetImage(":/kavex/addin/settings.png");
  settings.OnClick = [this](addinhost::TadxRibbonControl& Sender,
                            const addinhost::IRibbonControl& Control) {
    RibbonTabKavexControls0Controls0Click(Sender, Control);
  };
  group.AddSeparator(kRibbonSeparatorID);
  addinhost::TadxRibbonControl& newFee = group.AddButton(kRibbonNewFeeID, "New Fee Entry");
  newFee.SetScreenTip("Create a new fee.");
  newFee.SetImage(":/kavex/addin/newfee.png");
  newFee.OnClick = [this](addinhost::TadxRibbonControl& Sender,
                          const addinhost::IRibbonControl& Control) {
    RibbonTabKavexControls0Controls2Click(Sender, Control);
  };
  // Shown with its count while the durable queue has uploads waiting.
  addinhost::TadxRibbonControl& waiting = group.AddButton(kRibbonWaitingID, "");
  waiting.SetScreenTip(kRibbonWaitingTip);
  waiting.SetImage(":/kavex/addin/waiting.png");
  waiting.SetVisible(false);
  waiting.OnClick = [this](addinhost::TadxRibbonControl& Sender,
                           const addinhost::IRibbonControl& Control) {
    RibbonTabKavexControls0Controls3Click(Sender, Control);
  };
  FRibbonTab.Validate();
}

void TAddInModule::AddTaskPanes() {
  // Design-time items of the forms manager; a kind whose pane class is not registered gets none.
  struct TItem {
    TTaskPaneKind Kind;
    unsigned ItemTypes;
    unsigned Modes;
  };
  static constexpr TItem kItems[] = {
      {TTaskPaneKind::Appointment, addinhost::insAppointment,
       addinhost::imCompose | addinhost::imRead},
      {TTaskPaneKind::Task, addinhost::insTask, addinhost::imCompose | addinhost::imRead},
      {TTaskPaneKind::EmailCompose, addinhost::insMail, addinhost::imCompose},
      {TTaskPaneKind::EmailRead, addinhost::insMail, addinhost::imRead},
  };
  for (const TItem& item : kItems) {
    TTaskPaneClass formClass = TaskPaneClass(item.Kind);
    // A kind that yields no pane class is skipped; the other kinds are registered for their item
    // types and modes.
    if (!formClass) continue;
    adxOlFormsManager->AddTaskPane(item.ItemTypes, item.Modes, std::move(formClass));
  }
}

void TAddInModule::StartDesktopPump() {
  // Without forms the host's own message loop serves the add-in's windows.
  if (!adxOlFormsManager) return;
  try {
    adxOlFormsManager->StartDesktopPump([this] { PumpDesktopMessages(); });
  } catch (const std::exception& error) {
    // Without a desktop the add-in's windows get no messages; the rest still works.
    FKit.CodeSite().Send(std::string("Desktop messages not pumped: ") + error.what());
  }
}

void TAddInModule::PumpDesktopMessages() {
  windows::MSG msg{};
  // Drains every pending message without waiting for more. Each one is dispatched through
  // Dispatch, as the tick and the Sent Items event are.
  while (windows::PeekMessage(&msg, 0, 0, 0, windows::PM_REMOVE)) {
    if (msg.message == windows::WM_QUIT) {
      // This is the outermost loop of the add-in's windows and the host's loop decides when the
      // host ends, so the request ends here: posted again it would wake this pump at once, for
      // ever.
      continue;
    }
    Dispatch([&] {
      windows::TranslateMessage(&msg);
      windows::DispatchMessage(&msg);
    });
  }
}

// ---- Start-up

void TAddInModule::adxCOMAddInModuleAddInInitialize(TadxCOMAddInModule& Sender) {
  // 1.
  CodeLevel = kDefaultCodeLevel;
  // Published before any stage runs, so code the stages reach can find the module.
  Running() = this;
  SetRunningAddinModule(this);
  WorldoxUseCom = true;
  // Tracing stays off unless the Special value turns it on in ReadRegistrySettings.
  FKit.SetEnabled(false);
  // A reconnected module starts from an absent Special, not the last connection's.
  FRegCommand.clear();
  // 2.
  FLog = std::make_unique<TLogger>(FKit);
  FLog->SetPrefix("OA-");
  FLog->En("adxCOMAddInModuleAddInInitialize");
  TOfficePropertyAccess::SetLogger(FLog.get());
  // 3. and 4.
  LogBanner();
  // Runs before the stages because it sets CodeLevel, which decides how many stages run.
  ReadRegistrySettings();
  // 5.
  try {
    // Throws, among other cases, when there is no host application.
    ReportInstalledAddIns();
  } catch (...) {
    // The report is information only.
  }
  // 6.
  FTimerObjList = std::make_unique<TTimerObjList>();
  // 7.
  for (int stage = 1; stage <= 9; ++stage) RunStage(stage);
  // After the transceiver (stage 9): a notice of a damaged store that no system toast shows
  // reaches the message window through it. Before the Sent Items hook (stage 10).
  FQueEmailItemList = std::make_unique<TQueEmailItemList>();
  if (FDurableQueue) OpenQueStore();
  // What was read back, or nothing when the queue is off (a reconnection may have turned it off).
  ShowWaitingCount();
  RunStage(10);
  // 8.
  FLog->Ex("adxCOMAddInModuleAddInInitialize");
}

void TAddInModule::LogBanner() {
  FLog->Log(kBannerLine);
  FLog->Log("adxCOMAddInModuleAddInInitialize");
  FLog->Log(FormatDateTime(kStartupBannerFormat, Now(), windows::GetFormatSettings()));
  FLog->Log("Build Time: " + BuildTimeResource());
  FLog->Log("Host Major Verson: " + std::to_string(HostMajorVersion()));
  FLog->Log("Host Verson: " + HostVersion());
  // The scope the library really registers in: machine-wide unless the .ini beside it says USER.
  const bool allUsers = addinhost::RegistrationScopeFor(windows::ModuleFileName(&kBannerLine)) ==
                        addinhost::TRegistrationScope::AllUsers;
  FLog->Log(std::string("RegisterForAllUsers: ") + (allUsers ? "1" : "0"));
  FLog->Log("ADX Version: " + AddinPackVersion());
  FLog->Log(kBannerLine);
}

void TAddInModule::ReadRegistrySettings() {
  // Set before the key is opened, so a missing key leaves the queue on. FRetrySeconds is left as
  // it was in that case.
  FDurableQueue = true;
  windows::TRegistry reg;
  reg.SetRootKey(windows::RegistryRoot::CurrentUser);
  bool opened = false;
  try {
    opened = reg.OpenKey(kKavexOfficeKey, true);
  } catch (const std::exception&) {
    opened = false;  // a key that cannot be opened leaves the defaults
  }
  if (!opened) return;
  // 4.1: build stamp, command text and file tracing never stop the start-up.
  try {
    reg.WriteString("BuildTimeStamp", BuildTimeResource());
    // FRegCommand was cleared at initialisation, so an absent Special leaves it empty and no trace
    // starts.
    if (reg.ValueExists("Special")) FRegCommand = reg.ReadString("Special");
    const std::size_t at = FRegCommand.find(kTraceOnCommand);
    if (at != std::string::npos) {
      // For example, "x/TRACEON|C:\logs\oa.log;y" gives the trace file C:\logs\oa.log. Without a
      // ';', all the remaining text is the path.
      const std::string rest = FRegCommand.substr(at + std::string_view(kTraceOnCommand).size());
      StartSpecialTrace(rest.substr(0, rest.find(';')));
    }
  } catch (...) {
    // Swallowed: start-up goes on without them.
  }
  // 4.2
  if (reg.ValueExists("CodeLevel")) CodeLevel = reg.ReadInteger("CodeLevel");
  FLog->Log("**CodeLevel = " + std::to_string(CodeLevel));
  // 4.3
  FLog->Log("ServerIP = " + ReadStringOrEmpty(reg, "ServerIP"));
  FLog->Log("ServerPort = " + std::to_string(ReadIntegerOrZero(reg, "ServerPort")));
  FLog->Log("KavexUser = " + ReadStringOrEmpty(reg, "KavexUser"));
  FLog->Log("AddInBitness = " + ReadStringOrEmpty(reg, "AddInBitness"));
  FLog->Log("UseHttps = " + BoolText(ReadBoolOrFalse(reg, "UseHttps")));
  FLog->Log("UseOSID = " + BoolText(ReadBoolOrFalse(reg, "UseOSID")));
  FLog->Log("WantFees = " + BoolText(ReadBoolOrFalse(reg, "WantFees")));
  try {
    // Any nonzero integer turns the queue on and zero turns it off.
    if (reg.ValueExists("DurableFilingQueue"))
      FDurableQueue = reg.ReadInteger("DurableFilingQueue") != 0;
  } catch (const std::exception&) {
    FDurableQueue = true;  // a value of another type leaves the default
  }
  FRetrySeconds = ReadRetrySeconds(reg);
  FLog->Log("DurableFilingRetrySeconds = " + std::to_string(FRetrySeconds));
  // 4.4
  reg.CloseKey();
}

void TAddInModule::StartSpecialTrace(const std::string& TraceFile) {
  FKit.SetEnabled(true);
  // For example, "C:\logs\oa.log" gives FilePath "C:\logs" and FileName "oa.log".
  const std::filesystem::path path(TraceFile);
  platform::logkit::LogFileOptions options;
  options.Active = true;
  options.FilePath = path.parent_path().string();
  options.FileName = path.filename().string();
  auto destination = std::make_shared<platform::logkit::Destination>();
  destination->SetLogFile(options);
  destination->SetViewerActive(true);
  platform::logkit::Logger& codeSite = FKit.CodeSite();
  codeSite.SetDestination(destination);
  FKit.ConnectUsingTcp();
  codeSite.Send("--- Outlook Plenwise Add-in Initialized --- ");
  codeSite.Send("--- Build Time is " + BuildTimeResource() + " --- ");
}

void TAddInModule::ReportInstalledAddIns() {
  platform::logkit::Logger& codeSite = FKit.CodeSite();
  codeSite.EnterMethod("ReportInstalledAddIns");
  const std::shared_ptr<outlook::Application>& app = HostApplication();
  if (!app) throw std::logic_error("the add-in is not connected to Outlook");
  const std::shared_ptr<outlook::COMAddIns> addins = app->COMAddIns();
  const int count = addins->Count();
  codeSite.Send("------------Addins installed------------");
  // Outlook's collections count from 1 to Count.
  for (int index = 1; index <= count; ++index) {
    codeSite.Send(kAddinSeparator);
    const std::shared_ptr<outlook::COMAddIn> addin = addins->Item(index);
    const std::string description = addin->Description();
    const bool connect = addin->Connect();
    const std::string progID = addin->ProgID();
    codeSite.Send("Outlook COM Add-In found, Description = " + description);
    codeSite.Send(connect ? "Connect = True" : "**Connect = False**");
    codeSite.Send("ProgID = " + progID);
  }
  codeSite.Send(kAddinListEnd);
  codeSite.ExitMethod("ReportInstalledAddIns");
}

bool TAddInModule::SkipsFormsStage(int Stage) const {
  // 2 to 4 wire the dialog and pane classes, 8 makes the message window.
  return !adxOlFormsManager && ((Stage >= 2 && Stage <= kLastWiringStage) || Stage == 8);
}

void TAddInModule::RunStage(int Stage) {
  if (CodeLevel <= Stage || SkipsFormsStage(Stage)) return;
  const std::string name = "CodeLevel > " + std::to_string(Stage);
  FLog->En(name);
  // Taken before the switch, so at stage 1 it holds the facade and accessor from before they are
  // made. That is why case 1 passes a fresh set.
  const TAddinSharedObjects shared{FAppServer.get(), FPropAccess.get(), FTimerObjList.get(),
                                   FLog.get(), BuildTimeResource()};
  switch (Stage) {
    case 1:
      FAppServer = std::make_unique<TAppServer>();
      FPropAccess = std::make_unique<TOfficePropertyAccess>();
      // The Settings dialog's wiring: a form too.
      if (adxOlFormsManager) {
        RunClassWiring(Stage, {FAppServer.get(), FPropAccess.get(), FTimerObjList.get(), FLog.get(),
                               BuildTimeResource()});
      }
      break;
    case 2:
    case 3:
    case 4:
      RunClassWiring(Stage, shared);
      break;
    case 5:
      FKavexCommunicator = std::make_unique<TSYSOutlookZelkCommunicator>(windows::GetTimerClock());
      break;
    case 6: {
      auto timer = std::make_unique<TWindowTimer>();
      // Milliseconds: one tick a second.
      timer->SetInterval(kTickInterval);
      // Through the module, so an error of the tick reaches the host's handler.
      timer->OnTimer = [this] { Dispatch([this] { OnTickTimer(); }); };
      timer->SetEnabled(true);
      FTickTimer = std::move(timer);
      break;
    }
    case 7:
      FEmailControler = std::make_unique<TAddinEmailControler>();
      break;
    case 9: {
      auto transceiver = std::make_unique<TorMsgTransceiver>(nullptr);
      // Sends and receives within the application UI group.
      transceiver->SetGroup(mgpApplicationUI);
      transceiver->SetOnReceiveMessage(
          [this](TorMsgGroup Group, TorMessage Msg, TorSender Sender, const TorVariant& Data) {
            MsgTransceiverReceiveMessage(Group, Msg, Sender, Data);
          });
      FMsgTransceiver = std::move(transceiver);
      break;
    }
    case 10: {
      const std::shared_ptr<outlook::Application>& app = HostApplication();
      if (!app) throw std::logic_error("the add-in is not connected to Outlook");
      // Watches the default Sent Items folder of the MAPI namespace.
      auto hook = std::make_unique<TFolderHook>(
          app->GetNamespace("MAPI")->GetDefaultFolder(outlook::olFolderSentMail));
      // As an event sink of the add-in: an error of the handler goes to the add-in's handler,
      // never back into Outlook's filing of the sent copy.
      hook->SetOnSentItemsAddEvent([this](const std::shared_ptr<outlook::OutlookItem>& Item) {
        Dispatch([&] { Event_OnSentItemsAddEvent(Item); });
      });
      FFolderHook = std::move(hook);
      break;
    }
    case 8:
      // A host without windows (a headless one) has nowhere to show it.
      MessageWindow() = adxOlFormsManager->CreateMessageWindow().release();
      break;
    default:
      break;
  }
  FLog->Ex(name);
}

void TAddInModule::adxCOMAddInModuleAddInStartupComplete(TadxCOMAddInModule& Sender) {
  // Nothing to log when initialisation never made the logger.
  if (!FLog) return;
  FLog->En("adxCOMAddInModuleAddInStartupComplete");
  FLog->Ex("adxCOMAddInModuleAddInStartupComplete");
}

// ---- Finalisation

void TAddInModule::adxCOMAddInModuleAddInFinalize(TadxCOMAddInModule& Sender) {
  if (FLog) FLog->En("adxCOMAddInModuleAddInFinalize");
  // No dialog or pane class keeps a reference to what is freed below.
  RunClassUnwiring();
  // Each reset is harmless when the stage that made its object never ran.
  FKavexCommunicator.reset();
  FTickTimer.reset();
  FTimerObjList.reset();
  FPropAccess.reset();
  FEmailControler.reset();
  FQueEmailItemList.reset();
  FQueStore.reset();
  // The pointer is cleared in the same step as the delete, so MsgTransceiverReceiveMessage sees
  // null afterwards.
  delete std::exchange(MessageWindow(), nullptr);
  FFolderHook.reset();
  FMsgTransceiver.reset();
  // The field is empty before the facade goes, so nothing reaches it while it is freed.
  std::unique_ptr<TAppServer> appServer = std::move(FAppServer);
  appServer.reset();
  if (FLog) FLog->Log("Before Log Dispose.");
  // Detached before FLog is freed, so no property access writes to a freed logger.
  TOfficePropertyAccess::SetLogger(nullptr);
  FLog.reset();
  Running() = nullptr;
  SetRunningAddinModule(nullptr);
}

// ---- Outlook events

void TAddInModule::adxOutlookAppEvents1ItemSend(TadxOutlookAppEvents& Sender,
                                                std::shared_ptr<outlook::OutlookItem> Item,
                                                bool& Cancel) {
  if (!FLog) return;
  FLog->En("adxOutlookAppEvents1ItemSend");
  // Filing needs the facade, the accessor, the timers and the controller of the level reached.
  const bool filingBuilt = FAppServer && FPropAccess && FTimerObjList && FEmailControler;
  const auto mail = std::dynamic_pointer_cast<outlook::MailItem>(Item);
  // Filing happens only when no earlier handler cancelled, the global state lacks SpecialSend, the
  // item is a mail, and the task pane should show.
  if (filingBuilt && !Cancel && FAppServer->GlobalState().find(kSpecialSend) == std::string::npos &&
      mail && FAppServer->ShouldEmailTaskPaneShow()) {
    FLog->Log("AppServer is NOT disabled.");
    const std::string guid = FPropAccess->GetItemGuid(mail);
    FLog->Log("itemguid=[" + guid + "]");
    TTimerObj* timer = FTimerObjList->GetTimer(guid);
    if (timer == nullptr) {
      FLog->Log("Could not find a timer for this item!");
    } else {
      FLog->Log("Timer Found!");
      // The timer stops at send, and its accumulated seconds go into the fee or journal below.
      timer->StopRunning();
      // A timer with neither a case nor a contact files nothing.
      if (timer->CaseOID() <= 0 && timer->ContactOID() <= 0) {
        FLog->Log("** OID not found on Item. Journal or Fee not created.");
      } else {
        FLog->Log("CaseOID=" + std::to_string(timer->CaseOID()));
        FLog->Log("ContactOID=" + std::to_string(timer->ContactOID()));
        // Seeding happens only for a case, never for a contact-only timer, and always before the
        // fee or journal is made.
        if (FAppServer->WhatDMisFirmUsing() == dmtWorldox && timer->CaseOID() > 0) {
          SendInfoToWorldox(timer->CaseOID(), mail);
        }
        if (FAppServer->HowToFileNewEmail() == ftFee) {
          FLog->Log("Create Fee");
          CreateFee(timer, mail);
        } else {
          FLog->Log("Create Journal");
          // The journal is made without the mail's data. QueueJournal's true marks it to wait for
          // the Sent Items copy, which supplies the data in Event_OnSentItemsAddEvent.
          CreateJournalDelayedData(timer, mail);
        }
      }
    }
  }
  FLog->Ex("adxOutlookAppEvents1ItemSend");
}

std::string TAddInModule::PossibleParty(outlook::MailItem& pMail) {
  const std::shared_ptr<outlook::Recipients> recipients = pMail.Recipients();
  std::string name;
  int found = 0;
  const int count = recipients->Count();
  // Only To recipients count. Two To and one Cc give "Multiple", one To gives that name, and none
  // gives an empty text.
  for (int index = 1; index <= count; ++index) {
    const std::shared_ptr<outlook::Recipient> recipient = recipients->Item(index);
    if (recipient->Type() != outlook::olTo) continue;
    name = recipient->Name();
    ++found;
  }
  if (found > 1) return "Multiple";
  return found == 1 ? name : std::string();
}

std::int32_t TAddInModule::CreateJournalDelayedData(
    TTimerObj* pTimerObj, const std::shared_ptr<outlook::MailItem>& pMail) {
  if (!FLog || !FPropAccess || !FEmailControler || !FQueEmailItemList || !pTimerObj || !pMail) {
    return 0;
  }
  FLog->En("CreateJournalDelayedData");
  const std::string journalInfo = FPropAccess->GetJournalInfo(pMail);
  FLog->Log("JounalInfo=" + journalInfo);
  const std::string recipientsInfo = FPropAccess->GetRecipientsInfo(pMail);
  FLog->Log("RecipientsInfo=" + recipientsInfo);
  const std::string possibleParty = PossibleParty(*pMail);
  std::int32_t result = 0;
  // A case wins over a contact when the timer has both.
  if (pTimerObj->CaseOID() >= 1) {
    FLog->Log("CaseOID = " + std::to_string(pTimerObj->CaseOID()));
    result = FEmailControler->CreateSentEmailJournalForCaseNoData(
        pMail, pTimerObj->CaseOID(), pTimerObj->GetAccumulatedSecondsNow(), journalInfo,
        recipientsInfo, possibleParty);
  } else if (pTimerObj->ContactOID() >= 1) {
    FLog->Log("ContactOID = " + std::to_string(pTimerObj->ContactOID()));
    result = FEmailControler->CreateSentEmailJournalForContactNoData(
        pMail, pTimerObj->ContactOID(), pTimerObj->GetAccumulatedSecondsNow(), journalInfo,
        recipientsInfo, possibleParty);
  }
  FLog->Log("Result = " + std::to_string(result));
  // Zero means no journal was made, so the timer keeps its time and nothing is queued.
  if (result != 0) {
    pTimerObj->ResetTime();
    QueueJournal(pTimerObj->ItemGuid(), result, true);
  }
  FLog->Ex("CreateJournalDelayedData");
  return result;
}

void TAddInModule::Event_OnSentItemsAddEvent(const std::shared_ptr<outlook::OutlookItem>& Item) {
  if (!FLog) return;
  FLog->En("Event_OnSentItemsAddEvent");
  const auto mail = std::dynamic_pointer_cast<outlook::MailItem>(Item);
  // A collection email goes to the communicator by EntryID, and any waiting upload for it is
  // dropped. Otherwise a waiting queued journal is uploaded now, or an unhandled one that is not
  // waiting gets the sent copy's data and is marked handled.
  if (mail && FPropAccess) {
    const std::string guid = FPropAccess->GetItemGuid(mail);
    const bool collectionEmail = IsCollectionEmail(FPropAccess->GetJournalInfo(mail), FLog.get());
    if (collectionEmail) {
      if (FKavexCommunicator) FKavexCommunicator->SendMailItemEntryID(mail->EntryID());
      TQueEmailItem* queued =
          FQueEmailItemList ? FQueEmailItemList->GetUnHandledItemByEmailGuid(guid) : nullptr;
      if (queued != nullptr && queued->Waiting())
        DropQueued(*queued, "it goes to the Kavex Email Manager", false);
    } else if (FAppServer && FEmailControler && FQueEmailItemList &&
               FAppServer->ShouldEmailTaskPaneShow()) {
      TQueEmailItem* queued = FQueEmailItemList->GetUnHandledItemByEmailGuid(guid);
      if (queued != nullptr && queued->Waiting()) {
        // Not again while a retry of the same journal is under way.
        if (!queued->Uploading()) UploadQueued(*queued, mail);
      } else if (queued != nullptr) {
        // The sent copy's data moves on: a message of many megabytes is never copied.
        FAppServer->JournalUpdateData(queued->JournalOID(),
                                      FEmailControler->GetDataFromEmail(mail));
        queued->SetHandled(true);
      }
    }
  }
  FLog->Ex("Event_OnSentItemsAddEvent");
}

void TAddInModule::adxOutlookAppEvents1NewInspector(TadxOutlookAppEvents& Sender,
                                                    std::shared_ptr<outlook::Inspector> Inspector) {
  if (!FLog) return;
  FLog->En("adxOutlookAppEvents1NewInspector");
  // A null inspector or a missing item is logged the same as a non-mail item.
  const std::shared_ptr<outlook::OutlookItem> item = Inspector ? Inspector->CurrentItem() : nullptr;
  if (!item || item->Class() != outlook::olMail) {
    FLog->Log("**** Item is not an Email ****");
  } else {
    const std::string subject = item->Subject();
    // A mail with an empty subject is logged as a possible new email.
    FLog->Log(subject.empty() ? "**** Possible New Email ****" : "**** Subject=" + subject);
  }
  FLog->Ex("adxOutlookAppEvents1NewInspector");
}

void TAddInModule::adxOutlookAppEvents1InspectorActivate(TadxOutlookAppEvents& Sender) {
  if (!FLog) return;
  FLog->En("adxOutlookAppEvents1InspectorActivate");
  FLog->Ex("adxOutlookAppEvents1InspectorActivate");
}

// ---- Ribbon

void TAddInModule::RibbonTabKavexControls0Controls0Click(
    addinhost::TadxRibbonControl& Sender, const addinhost::IRibbonControl& RibbonControl) {
  if (!FLog) return;
  FLog->En("RibbonTabKavexControls0Controls0Click");
  // The Settings dialog class works with the facade it was given at stage 1.
  const auto& editSettings = AddinDialogHooks().EditConnectionSettings;
  // Without the facade nothing happens, not even the log line.
  if (FAppServer && editSettings) {
    editSettings();
  } else if (FAppServer) {
    FLog->Log("Settings dialog not available");
  }
  FLog->Ex("RibbonTabKavexControls0Controls0Click");
}

void TAddInModule::RibbonTabKavexControls0Controls2Click(
    addinhost::TadxRibbonControl& Sender, const addinhost::IRibbonControl& RibbonControl) {
  if (!FLog || !FAppServer) return;
  FLog->En("RibbonTabKavexControls0Controls2Click");
  // Connects before the timekeeper check reads the user's rights.
  FAppServer->Connect(false);
  if (FAppServer->IsPersonTimekeeper()) {
    const auto& createNewFee = AddinDialogHooks().CreateNewFee;
    if (createNewFee) {
      createNewFee();
    } else {
      FLog->Log("Fee Entry dialog not available");
    }
  } else {
    // A user who is not a timekeeper gets kNoRightsMessage instead of the dialog.
    platform::ui::MessageDlg(kNoRightsMessage, platform::ui::PromptKind::Information,
                             platform::ui::Buttons::OK);
  }
  FLog->Ex("RibbonTabKavexControls0Controls2Click");
}

void TAddInModule::RibbonTabKavexControls0Controls3Click(
    addinhost::TadxRibbonControl& Sender, const addinhost::IRibbonControl& RibbonControl) {
  // Does nothing while the durable queue is off or its list was never made.
  if (!FLog || !FDurableQueue || !FQueEmailItemList) return;
  FLog->En("RibbonTabKavexControls0Controls3Click");
  FLog->Log("Waiting uploads tried again now: " + std::to_string(WaitingUploadCount()));
  // One upload per tick, so the click never holds the user's thread for more than one.
  MakeWaitingItemsDue();
  FLog->Ex("RibbonTabKavexControls0Controls3Click");
}

// ---- Tick and bus

void TAddInModule::OnTickTimer() {
  try {
    // Retry errors are only logged. Transceiver errors below are logged and rethrown, so through
    // the timer's Dispatch they reach the host's handler.
    RetryDueQueuedItem();
  } catch (const std::exception& error) {
    // A retry that fails stays queued; the tick goes on.
    if (FLog) FLog->Log(std::string("RetryDueQueuedItem Error = ") + error.what());
  }
  if (!FMsgTransceiver) return;
  try {
    // Broadcasts TIMERTICK as a data change once a tick.
    FMsgTransceiver->SendMessage(msgDataChange, static_cast<const TAddInModule*>(this),
                                 TorVariant("TIMERTICK"));
  } catch (const std::exception& error) {
    FKit.CodeSite().Send(std::string("OnTickTimer Error = ") + error.what());
    throw;
  }
}

void TAddInModule::MsgTransceiverReceiveMessage(TorMsgGroup Group, TorMessage Msg, TorSender Sender,
                                                const TorVariant& Data) {
  if (!FLog) return;
  FLog->En("MsgTransceiverReceiveMessage");
  // The facade's notifications that no system toast could show.
  if (Msg == msgUpdateDataView && MessageWindow()) MessageWindow()->ShowMessage(Data.AsString());
  FLog->Ex("MsgTransceiverReceiveMessage");
}

// ---- Worldox

void TAddInModule::SendInfoToWorldox(std::int32_t CaseOID,
                                     const std::shared_ptr<outlook::MailItem>& Mail) {
  if (!FLog || !FAppServer || !Mail) return;
  FLog->En("SendInfoToWorldox");
  // The journal or fee of the mail follows the seeding: a seeding error is logged and goes to the
  // error handler (the crash report), never to the caller.
  Dispatch([&] {
    try {
      const std::string state = FAppServer->GetWDEmailDataState();
      const TCachedCase* cached = FAppServer->CaseCache().FindCaseByOID(CaseOID);
      TWDSeedCase seedCase;
      std::string personID;
      // A case missing from the cache passes no seed case and an empty person ID.
      if (cached != nullptr) {
        seedCase.ClientCode = cached->ClientCode();
        seedCase.MatterCode = cached->MatterCode();
        personID = FAppServer->PersonID();
      }
      // WorldoxUseCom is set true at each initialisation.
      SendMailInfoToWorldox(state, WorldoxUseCom, cached != nullptr ? &seedCase : nullptr, personID,
                            *Mail);
    } catch (const std::exception& error) {
      FLog->Log(std::string("SendInfoToWorldox Error = ") + error.what());
      throw;
    }
  });
  FLog->Ex("SendInfoToWorldox");
}

// ---- For the email read pane

std::int32_t TAddInModule::CreateFee(TTimerObj* pTimerObj,
                                     const std::shared_ptr<outlook::MailItem>& pMail) {
  if (!FLog || !FEmailControler || !pTimerObj) return 0;
  FLog->En("CreateFee");
  std::int32_t result = 0;
  // With no case the user is prompted and 0 is returned. The timer is reset only when a fee was
  // made, and fees are never queued.
  if (pTimerObj->CaseOID() <= 0) {
    platform::ui::MessageDlg(kSelectCaseForFee, platform::ui::PromptKind::Information,
                             platform::ui::Buttons::OK);
  } else {
    result = FEmailControler->CreateFeeForEmail(pMail, pTimerObj->GetAccumulatedSecondsNow());
    if (result != 0) pTimerObj->ResetTime();
  }
  FLog->Ex("CreateFee");
  return result;
}

std::int32_t TAddInModule::CreateJournalForIncomingEmail(
    TTimerObj* pTimerObj, const std::shared_ptr<outlook::MailItem>& pMail) {
  if (!FLog || !FEmailControler || !FQueEmailItemList || !pTimerObj) return 0;
  FLog->En("CreateJournalForIncomingEmail");
  std::int32_t result = 0;
  if (pTimerObj->CaseOID() <= 0) {
    platform::ui::MessageDlg(kSelectCaseForJournal, platform::ui::PromptKind::Information,
                             platform::ui::Buttons::OK);
  } else {
    // Only a case is used here; a contact-only timer gets the prompt above.
    result = FEmailControler->CreateNewEmailJournal(pMail, pTimerObj->CaseOID(),
                                                    pTimerObj->GetAccumulatedSecondsNow());
    if (result != 0) {
      pTimerObj->ResetTime();
      // Saved with its data: nothing waits for a sent copy.
      QueueJournal(pTimerObj->ItemGuid(), result, false);
    }
  }
  FLog->Ex("CreateJournalForIncomingEmail");
  return result;
}

}  // namespace kavex
