// The add-in module: start-up levels, the start-up report, file tracing, finalisation, events,
// ribbon commands and the tick.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <stdexcept>

#include "platform/outlook/Inspector.h"
#include "platform/outlook/OutlookEnums.h"
#include "platform/outlook/OutlookItem.h"
#include "platform/windows/desktop/Messages.h"
#include "src/addin/intAddinModule.h"
#include "src/addin/untBuildTime.h"
#include "src/diagnostics/MsgTransceiver.h"
#include "tests/addin/AddinModuleFixture.h"

// Qt after the logging kit, whose member "emit" Qt's keyword would rename.
#include <QCoreApplication>

#include "platform/addinhost/HostedUI.h"

namespace kavex::test {
namespace {

namespace addinhost = platform::addinhost;
namespace outlook = platform::outlook;
namespace ui = platform::ui;
using std::chrono::milliseconds;
using Lines = std::vector<std::string>;

// An endpoint standing for an email task pane: hears every group.
struct TPaneEndpoint {
  // Drives TAddInModule through AddinModuleFixture. Each test writes settings into the in-memory
  // registry and starts the module at some CodeLevel. It then reads the log records, the registry,
  // the ribbon, or the ticks heard by pane endpoints. Parameterised suites cover which start-up
  // stages a level runs, the report of registry values, the retry wait, the Special trace switch
  // and the inspector log. Single tests cover reconnection, the add-in list, finalisation, the
  // once-a-second tick under the fake clock and under a real Qt loop, stage wirings, a module
  // without forms, and the hosted ribbon.
  TPaneEndpoint() {
    endpoint.SetGroup(mgpAll);
    endpoint.SetOnReceiveMessage(
        [this](TorMsgGroup, TorMessage Msg, TorSender Sender, const TorVariant& Data) {
          // Only data-change messages are kept, as sender and text, so tick tests can compare them
          // with the module and "TIMERTICK".
          if (Msg == msgDataChange) ticks.push_back({Sender, Data.AsString()});
        });
  }
  TorMsgTransceiver endpoint{nullptr};
  std::vector<std::pair<TorSender, std::string>> ticks;
};

// Runs every Outlook event and ribbon command once.
void FireEverything(TAddInModule& module, outlook::MemoryApplication& app) {
  // One mail is created, shown, activated and sent, so the inspector and send events fire at
  // whatever level the module started.
  auto mail = std::dynamic_pointer_cast<outlook::MailItem>(app.CreateItem(outlook::olMailItem));
  mail->SetSubject("Fees for March");
  mail->SetTo("client@example.com");
  mail->GetInspector()->Display();
  mail->GetInspector()->Activate();
  mail->Send();
  // Each control of the first group that has a click handler is clicked once through Dispatch,
  // with its own id as the argument.
  for (addinhost::TadxRibbonControl& control : module.RibbonTabKavex().Groups()[0].Controls()) {
    if (control.OnClick) module.Dispatch([&] { control.OnClick(control, {control.Id}); });
  }
  // Called directly rather than by the timer, so it runs even where no tick timer was built.
  module.Dispatch([&] { module.OnTickTimer(); });
  module.Dispatch([&] {
    // A message arriving at the module's transceiver entry point with a text payload.
    module.MsgTransceiverReceiveMessage(mgpAll, msgUpdateDataView, nullptr, TorVariant("note"));
  });
  // Both commands return 0 even with no sender object given.
  EXPECT_EQ(module.CreateFee(nullptr, mail), 0);
  EXPECT_EQ(module.CreateJournalForIncomingEmail(nullptr, mail), 0);
}

// One start-up level and what it must build; each flag names the stage that creates its object.
struct LevelCase {
  const char* name;
  std::optional<int> codeLevel;
  bool appServer;     // stage 1
  bool communicator;  // stage 5
  bool tickTimer;     // stage 6
  bool transceiver;   // stage 9
  int lastStage;      // the last "CodeLevel > n" bracket, 0 for none
  friend void PrintTo(const LevelCase& row, std::ostream* os) { *os << row.name; }
};

class StartupLevelTest : public AddinModuleFixture,
                         public ::testing::WithParamInterface<LevelCase> {};

TEST_P(StartupLevelTest, buildsWhatTheLevelAllowsAndEveryEventIsHarmless) {
  const LevelCase& row = GetParam();
  // The pane exists before Start so that it hears every tick the module sends.
  TPaneEndpoint pane;
  // Only levels that reach stage 1 build the app server, and only then is the no-rights prompt
  // expected; verify below checks that it came.
  if (row.appServer) {
    // No server is configured, so nobody is a timekeeper.
    user.expect({ui::PromptKind::Information,
                 kNoRightsMessage,
                 ui::ModalResult::OK,
                 "Information",
                 ui::Buttons::OK,
                 {}});
  }
  Start(row.codeLevel);

  // An absent registry value leaves CodeLevel at 15.
  EXPECT_EQ(CodeLevel, row.codeLevel.value_or(15));
  EXPECT_NE(module->Log(), nullptr);
  EXPECT_NE(module->TimerObjList(), nullptr);
  EXPECT_EQ(module->AppServer() != nullptr, row.appServer);
  EXPECT_EQ(module->PropAccess() != nullptr, row.appServer);
  EXPECT_EQ(module->KavexCommunicator() != nullptr, row.communicator);
  EXPECT_EQ(module->TickTimer() != nullptr, row.tickTimer);
  EXPECT_EQ(module->MsgTransceiver() != nullptr, row.transceiver);
  EXPECT_EQ(RunningModule(), module.get());
  EXPECT_EQ(RunningAddinModule(), static_cast<IAddinModule*>(module.get()));
  // Stage n runs when the level is above n and logs an enter and an exit record named "CodeLevel >
  // n". Level 6 thus logs brackets 1 to 5 only.
  for (int stage = 1; stage <= 10; ++stage) {
    const std::string bracket = "CodeLevel > " + std::to_string(stage);
    EXPECT_EQ(HasRecord("enter|OA-" + bracket), stage <= row.lastStage) << bracket;
    EXPECT_EQ(HasRecord("exit|OA-" + bracket), stage <= row.lastStage) << bracket;
  }

  FireEverything(*module, *app);
  // One second on the fake clock fires the tick timer wherever stage 6 built it.
  TickAfter(milliseconds(1000));
  EXPECT_TRUE(errors.empty()) << errors.front();
  user.verify();
  // The mail went out: the module never cancels a send.
  EXPECT_EQ(
      app->GetNamespace("MAPI")->GetDefaultFolder(outlook::olFolderSentMail)->Items()->Count(), 1);
  // One tick from FireEverything, one from the timer, and only where a transceiver exists.
  EXPECT_EQ(pane.ticks.size(), row.transceiver ? 2u : 0u);
}

// An absent level runs every stage. Level 6 runs stages 1 to 5, so the communicator exists but the
// tick timer and transceiver do not. Level 0 builds none of the staged objects.
INSTANTIATE_TEST_SUITE_P(
    Levels, StartupLevelTest,
    ::testing::Values(LevelCase{"absentRunsAllTenStages", std::nullopt, true, true, true, true, 10},
                      LevelCase{"sixStopsBeforeTheTickTimer", 6, true, true, false, false, 5},
                      LevelCase{"zeroBuildsOnlyLoggerTimersAndQueue", 0, false, false, false, false,
                                0}),
    [](const auto& row) { return std::string(row.param.name); });

// Whether the seven reported settings are written, and the report lines they must produce.
struct RegistryCase {
  const char* name;
  bool withValues;
  Lines expected;
  friend void PrintTo(const RegistryCase& row, std::ostream* os) { *os << row.name; }
};

class StartupReportTest : public AddinModuleFixture,
                          public ::testing::WithParamInterface<RegistryCase> {};

TEST_P(StartupReportTest, logsTheBannerThenTheRegistryValuesInOrder) {
  if (GetParam().withValues) {
    WriteString("ServerIP", "10.1.2.3");
    WriteInteger("ServerPort", 8099);
    WriteString("KavexUser", "jroe");
    WriteString("AddInBitness", "64");
    WriteBool("UseHttps", true);
    WriteBool("UseOSID", false);
    WriteBool("WantFees", true);
  }
  Start(1);

  Lines messages;
  for (const std::string& record : Records()) {
    // Only message records with the OA- prefix count, and the 11 characters of "message|OA-" are
    // cut off.
    if (record.rfind("message|OA-", 0) == 0) messages.push_back(record.substr(11));
  }
  // Ten banner lines (indexes 0 to 9) come first, then the seven setting lines.
  ASSERT_GE(messages.size(), 17u);
  const std::string stars(32, '*');
  EXPECT_EQ(messages[0], stars);
  EXPECT_EQ(messages[1], "adxCOMAddInModuleAddInInitialize");
  // The start time ends in milliseconds of two or three digits.
  EXPECT_TRUE(FitsShape(messages[2], "9999-99-99 99:99:99:99") ||
              FitsShape(messages[2], "9999-99-99 99:99:99:999"))
      << messages[2];
  EXPECT_EQ(messages[3], "Build Time: " + BuildTimeResource());
  EXPECT_TRUE(FitsShape(BuildTimeResource(), "9999-99-99 99:99"));
  // The in-memory Outlook reports major version 16.
  EXPECT_EQ(messages[4], "Host Major Verson: 16");
  EXPECT_EQ(messages[5], "Host Verson: " + app->Version());
  // No .ini beside the test program: the module registers machine-wide.
  EXPECT_EQ(messages[6], "RegisterForAllUsers: 1");
  EXPECT_EQ(messages[7], std::string("ADX Version: ") + addinhost::kAddinPackVersion);
  EXPECT_EQ(messages[8], stars);
  EXPECT_EQ(messages[9], "**CodeLevel = 1");
  // The settings follow in a fixed order; absent values print as empty text, 0 or False.
  EXPECT_EQ(Lines(messages.begin() + 10, messages.begin() + 17), GetParam().expected);

  // Start-up also stores the build time it reported into the settings key.
  WithOfficeKey(
      [](auto& reg) { EXPECT_EQ(reg.ReadString("BuildTimeStamp"), BuildTimeResource()); });
}

INSTANTIATE_TEST_SUITE_P(
    Values, StartupReportTest,
    ::testing::Values(RegistryCase{"present",
                                   true,
                                   {"ServerIP = 10.1.2.3", "ServerPort = 8099", "KavexUser = jroe",
                                    "AddInBitness = 64", "UseHttps = True", "UseOSID = False",
                                    "WantFees = True"}},
                      RegistryCase{"absent",
                                   false,
                                   {"ServerIP = ", "ServerPort = 0",
                                    "KavexUser = ", "AddInBitness = ", "UseHttps = False",
                                    "UseOSID = False", "WantFees = False"}}),
    [](const auto& row) { return std::string(row.param.name); });

// The first wait between upload tries: a DWORD, the default for what is missing, zero or not a
// number, at most half an hour.
struct RetryCase {
  const char* name;
  std::optional<int> dword;
  const char* text;  // written instead as a string value when set
  std::int64_t seconds;
  friend void PrintTo(const RetryCase& row, std::ostream* os) { *os << row.name; }
};

class RetrySettingTest : public AddinModuleFixture,
                         public ::testing::WithParamInterface<RetryCase> {};

TEST_P(RetrySettingTest, readsTheFirstWaitAndLogsIt) {
  const RetryCase& row = GetParam();
  // A DWORD and a string can be written under the same name; the string case tests a value of the
  // wrong type.
  if (row.dword) WriteInteger("DurableFilingRetrySeconds", *row.dword);
  if (row.text != nullptr) WriteString("DurableFilingRetrySeconds", row.text);
  Start(1);
  EXPECT_EQ(module->DurableFilingRetrySeconds(), row.seconds);
  const std::string logged =
      "message|OA-DurableFilingRetrySeconds = " + std::to_string(row.seconds);
  const Lines records = Records();
  // The chosen wait is logged exactly once, whatever its source.
  EXPECT_EQ(std::count(records.begin(), records.end(), logged), 1);
}

// 3600 is capped at 1800. -1 written as a DWORD reads as 4294967295, which is above the int range
// and is capped the same way. The string "5" is no DWORD, so the default 30 applies, as it does
// for a missing or zero value.
INSTANTIATE_TEST_SUITE_P(
    Values, RetrySettingTest,
    ::testing::Values(RetryCase{"missing", std::nullopt, nullptr, 30},
                      RetryCase{"zero", 0, nullptr, 30}, RetryCase{"two", 2, nullptr, 2},
                      RetryCase{"an_hour_is_half_an_hour", 3600, nullptr, 1800},
                      RetryCase{"dword_above_int_range", -1, nullptr, 1800},
                      RetryCase{"a_string", std::nullopt, "5", 30}),
    [](const auto& row) { return std::string(row.param.name); });

struct SpecialCase {
  const char* name;
  const char* special;    // FOLDER stands for the test's folder
  const char* traceFile;  // relative to the folder; empty: no trace file
  friend void PrintTo(const SpecialCase& row, std::ostream* os) { *os << row.name; }
};

class SpecialTraceTest : public AddinModuleFixture,
                         public ::testing::WithParamInterface<SpecialCase> {};

TEST_P(SpecialTraceTest, tracesToTheFileNamedAfterTraceOn) {
  // "FOLDER" (six characters) is swapped for the test folder, so the trace file lands where the
  // test can read it.
  std::string special = GetParam().special;
  const std::size_t at = special.find("FOLDER");
  if (at != std::string::npos) special.replace(at, 6, folder.string());
  WriteString("Special", special);
  // With TraceOn off, Special is the only thing left that can turn tracing on.
  WriteBool("TraceOn", false);
  Start(1);
  EXPECT_EQ(module->RegCommand(), special);
  // Logged after start-up to prove the trace file keeps receiving records.
  module->Log()->Log("after start-up");

  const std::string traceFile = GetParam().traceFile;
  if (traceFile.empty()) {
    // "/TRACE" instead of "/TRACEON" leaves the kit off, so nothing reaches the kit file either.
    EXPECT_FALSE(kit.Enabled());
    EXPECT_FALSE(HasRecord("message|OA-after start-up"));
    return;
  }
  std::ifstream in(folder / traceFile);
  ASSERT_TRUE(in.good()) << (folder / traceFile);
  std::stringstream text;
  text << in.rdbuf();
  const std::string content = text.str();
  const std::size_t initialised = content.find("--- Outlook Plenwise Add-in Initialized --- ");
  const std::size_t buildTime = content.find("--- Build Time is " + BuildTimeResource() + " --- ");
  const std::size_t codeLevel = content.find("OA-**CodeLevel = 1");
  const std::size_t later = content.find("OA-after start-up");
  EXPECT_NE(initialised, std::string::npos) << content;
  // The initialised and build-time lines come before the CodeLevel line.
  EXPECT_LT(initialised, buildTime);
  EXPECT_LT(buildTime, codeLevel);
  EXPECT_NE(later, std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(folder / "trace.csl;more"));
}

// After "/TRACEON|" the path runs to the first ";" or to the end; any other switch word writes no
// file.
INSTANTIATE_TEST_SUITE_P(
    Special, SpecialTraceTest,
    ::testing::Values(
        SpecialCase{"pathEndsAtTheSemicolon", "/TRACEON|FOLDER/trace.csl;more", "trace.csl"},
        SpecialCase{"withoutSemicolonTheRestIsThePath", "-x /TRACEON|FOLDER/all.log", "all.log"},
        SpecialCase{"withoutTraceOnNoFile", "/TRACE|FOLDER/none.csl", ""}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(AddinModuleFixture, aReconnectionReadsSpecialAgain) {
  WriteString("Special", "/TRACEON|" + (folder / "trace.csl").string());
  WriteBool("TraceOn", false);
  // Level 0 still honours Special, so tracing turns on even though no stage runs.
  Start(0);
  EXPECT_TRUE(kit.Enabled());
  module->OnDisconnection(addinhost::ext_dm_UserClosed);
  WithOfficeKey([](auto& reg) { EXPECT_TRUE(reg.DeleteValue("Special")); });

  // On reconnection the missing Special value clears RegCommand and turns the kit off again.
  module->OnConnection(app, addinhost::ext_cm_AfterStartup);
  EXPECT_EQ(module->RegCommand(), "");
  EXPECT_FALSE(kit.Enabled());
}

TEST_F(AddinModuleFixture, reportsTheInstalledAddinsToTheKitsDefaultLogger) {
  Start(0);
  // With no COM add-ins in Outlook, the report is just its header and closing rule.
  EXPECT_EQ(
      RecordsBetween("enter|ReportInstalledAddIns", "exit|ReportInstalledAddIns"),
      (Lines{"enter|ReportInstalledAddIns", "message|------------Addins installed------------",
             "message|" + std::string(40, '-'), "exit|ReportInstalledAddIns"}));

  module->OnDisconnection(addinhost::ext_dm_HostShutdown);
  app->AddCOMAddIn("Kavex.One", "First add-in", true);
  app->AddCOMAddIn("Other.Two", "Second add-in", false);
  // The kit file is started empty again, so RecordsBetween, which begins at the first match, sees
  // the second report rather than the first.
  std::filesystem::remove(folder / "kit.csl");
  kit.DefaultDestination().SetLogFile({});
  kit.DefaultDestination().SetLogFile({true, folder.string(), "kit.csl", false});
  module->OnConnection(app, addinhost::ext_cm_Startup);
  // Each add-in is framed by 21 stars, and a disconnected one prints its Connect line between
  // double asterisks.
  const std::string stars = "message|" + std::string(21, '*');
  EXPECT_EQ(
      RecordsBetween("enter|ReportInstalledAddIns", "exit|ReportInstalledAddIns"),
      (Lines{"enter|ReportInstalledAddIns", "message|------------Addins installed------------",
             stars, "message|Outlook COM Add-In found, Description = First add-in",
             "message|Connect = True", "message|ProgID = Kavex.One", stars,
             "message|Outlook COM Add-In found, Description = Second add-in",
             "message|**Connect = False**", "message|ProgID = Other.Two",
             "message|" + std::string(40, '-'), "exit|ReportInstalledAddIns"}));
}

TEST_F(AddinModuleFixture, finalisationFreesEverythingAndEndsWithTheLog) {
  Start();
  const TorMsgTransceiver* transceiver = module->MsgTransceiver();
  // Host shutdown runs finalisation. Every staged object, the log and the running-module pointers
  // are released, and the transceiver leaves the broadcaster.
  module->OnDisconnection(addinhost::ext_dm_HostShutdown);

  EXPECT_EQ(module->KavexCommunicator(), nullptr);
  EXPECT_EQ(module->TickTimer(), nullptr);
  EXPECT_EQ(module->TimerObjList(), nullptr);
  EXPECT_EQ(module->PropAccess(), nullptr);
  EXPECT_EQ(module->MsgTransceiver(), nullptr);
  EXPECT_EQ(module->AppServer(), nullptr);
  EXPECT_EQ(module->Log(), nullptr);
  EXPECT_EQ(RunningModule(), nullptr);
  EXPECT_EQ(RunningAddinModule(), nullptr);
  const auto& onBus = TorBroadcaster::Instance().Transceivers();
  EXPECT_EQ(std::find(onBus.begin(), onBus.end(), transceiver), onBus.end());

  const Lines records = Records();
  ASSERT_GE(records.size(), 2u);
  // The enter record of finalisation and the note written before the log is disposed are the last
  // two records.
  EXPECT_EQ(records[records.size() - 2], "enter|OA-adxCOMAddInModuleAddInFinalize");
  EXPECT_EQ(records.back(), "message|OA-Before Log Dispose.");
  // No tick after finalisation.
  TPaneEndpoint pane;
  // A pane made after finalisation still hears nothing five seconds later.
  TickAfter(milliseconds(5000));
  EXPECT_TRUE(pane.ticks.empty());
}

TEST_F(AddinModuleFixture, theTickReachesEveryPaneEachSecond) {
  Start();
  TPaneEndpoint first;
  TPaneEndpoint second;
  // The tick fires at exactly 1000 ms: 999 ms give none, and one more gives one tick to each pane,
  // sent by the module with the text "TIMERTICK".
  TickAfter(milliseconds(999));
  EXPECT_TRUE(first.ticks.empty());
  TickAfter(milliseconds(1));
  const std::vector<std::pair<TorSender, std::string>> one{
      {static_cast<const TAddInModule*>(module.get()), "TIMERTICK"}};
  EXPECT_EQ(first.ticks, one);
  EXPECT_EQ(second.ticks, one);
  // Another second gives a second tick.
  TickAfter(milliseconds(1000));
  EXPECT_EQ(first.ticks.size(), 2u);
}

TEST_F(AddinModuleFixture, aTickErrorIsLoggedAndReachesTheHostsHandler) {
  Start();
  TorMsgTransceiver failing(nullptr);
  // A handler that throws stands for a pane that went away during the broadcast.
  failing.SetOnReceiveMessage([](TorMsgGroup, TorMessage, TorSender, const TorVariant&) {
    throw std::runtime_error("pane gone");
  });
  TickAfter(milliseconds(1000));
  // The error is logged with its text and also handed to the handler installed by Start, which
  // stores e.what().
  EXPECT_TRUE(HasRecord("message|OnTickTimer Error = pane gone"));
  EXPECT_EQ(errors, Lines{"pane gone"});
}

TEST_F(AddinModuleFixture, theHostsEventLoopRunsTheAddinsTimer) {
  int argc = 1;
  char name[] = "host";
  char* argv[] = {name, nullptr};
  {
    QCoreApplication host(argc, argv);
    Start();
    TPaneEndpoint pane;
    // The fake clock is moved once, and the module's timer must then fire through Qt's event loop
    // rather than through PumpDesktopMessages.
    clock->Advance(milliseconds(1000));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Events are processed in 50 ms slices until the tick arrives or 20 seconds pass; exactly one
    // tick is expected.
    while (pane.ticks.empty() && std::chrono::steady_clock::now() < deadline) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    EXPECT_EQ(pane.ticks.size(), 1u);
    // The pump goes with the connection, before the host's loop does.
    module->OnDisconnection(addinhost::ext_dm_HostShutdown);
  }
}

TEST_F(AddinModuleFixture, aQuitRequestOnTheAddinsQueueDoesNotKeepThePumpBusy) {
  int argc = 1;
  char name[] = "host";
  char* argv[] = {name, nullptr};
  {
    QCoreApplication host(argc, argv);
    Start(0);
    // A quit message waits on the add-in's own queue before Qt's loop runs.
    platform::windows::PostQuitMessage(0);
    platform::windows::MSG msg{};
    const auto pending = [&] {
      return platform::windows::PeekMessage(&msg, 0, 0, 0, platform::windows::PM_NOREMOVE);
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // PM_NOREMOVE only looks at the queue. The loop ends once the module's pump has taken the
    // message, and the message id is printed if it is still there after 5 seconds.
    while (pending() && std::chrono::steady_clock::now() < deadline) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    EXPECT_FALSE(pending()) << msg.message;
    module->OnDisconnection(addinhost::ext_dm_HostShutdown);
  }
}

struct InspectorCase {
  const char* name;
  int itemType;
  const char* subject;
  const char* logged;
  friend void PrintTo(const InspectorCase& row, std::ostream* os) { *os << row.name; }
};

class NewInspectorTest : public AddinModuleFixture,
                         public ::testing::WithParamInterface<InspectorCase> {};

TEST_P(NewInspectorTest, logsWhatTheInspectorShows) {
  Start(0);
  auto item = app->CreateItem(GetParam().itemType);
  item->SetSubject(GetParam().subject);
  item->GetInspector()->Display();
  // Each row expects one log line between the NewInspector records. An appointment is reported as
  // not an email, a mail shows its subject, and a mail with an empty subject is called a possible
  // new email.
  EXPECT_EQ(RecordsBetween("enter|OA-adxOutlookAppEvents1NewInspector",
                           "exit|OA-adxOutlookAppEvents1NewInspector"),
            (Lines{"enter|OA-adxOutlookAppEvents1NewInspector",
                   std::string("message|OA-") + GetParam().logged,
                   "exit|OA-adxOutlookAppEvents1NewInspector"}));
}

INSTANTIATE_TEST_SUITE_P(Items, NewInspectorTest,
                         ::testing::Values(InspectorCase{"appointment", outlook::olAppointmentItem,
                                                         "Meeting",
                                                         "**** Item is not an Email ****"},
                                           InspectorCase{"mailWithSubject", outlook::olMailItem,
                                                         "Re: lease", "**** Subject=Re: lease"},
                                           InspectorCase{"mailWithoutSubject", outlook::olMailItem,
                                                         "", "**** Possible New Email ****"}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(AddinModuleFixture, stagesHandTheSharedObjectsToTheRegisteredClasses) {
  std::vector<std::pair<int, TAddinSharedObjects>> wired;
  // One callback per wiring stage records its stage and the shared objects it received.
  for (int stage = kFirstWiringStage; stage <= kLastWiringStage; ++stage) {
    RegisterClassWiring(stage, [&wired, stage](const TAddinSharedObjects& shared) {
      wired.push_back({stage, shared});
    });
  }
  int settingsOpened = 0;
  // The hook stands in for the settings dialog, so the Settings click below can be counted.
  AddinDialogHooks().EditConnectionSettings = [&] { ++settingsOpened; };
  // Stage 5 is refused with std::out_of_range.
  EXPECT_THROW(RegisterClassWiring(5, [](const TAddinSharedObjects&) {}), std::out_of_range);
  Start(3);

  ASSERT_EQ(wired.size(), 2u);  // stages 1 and 2 run at level 3
  for (const auto& [stage, shared] : wired) {
    // Every wiring gets the same objects the module exposes, with the log passed as ILogInterface.
    EXPECT_EQ(shared.AppServer, module->AppServer()) << stage;
    EXPECT_EQ(shared.PropAccess, module->PropAccess()) << stage;
    EXPECT_EQ(shared.TimerList, module->TimerObjList()) << stage;
    EXPECT_EQ(shared.Log, static_cast<ILogInterface*>(module->Log())) << stage;
  }
  EXPECT_NE(wired[0].second.AppServer, nullptr);
  auto& settings = *module->RibbonTabKavex().FindControl(kRibbonSettingsID);
  settings.OnClick(settings, {settings.Id});
  EXPECT_EQ(settingsOpened, 1);
}

TEST_F(AddinModuleFixture, aModuleWithoutFormsSkipsJustTheFormsStages) {
  int wirings = 0;
  for (int stage = kFirstWiringStage; stage <= kLastWiringStage; ++stage) {
    RegisterClassWiring(stage, [&wirings](const TAddinSharedObjects&) { ++wirings; });
  }
  // No server is configured, so nobody is a timekeeper.
  user.expect({ui::PromptKind::Information,
               kNoRightsMessage,
               ui::ModalResult::OK,
               "Information",
               ui::Buttons::OK,
               {}});
  // withoutForms makes Start pass an empty TFormsManagerFactory, which gives a module without a
  // forms manager.
  withoutForms = true;
  Start();

  EXPECT_EQ(module->FormsManager(), nullptr);
  Lines brackets;
  for (const std::string& record : Records()) {
    if (record.find("CodeLevel > ") != std::string::npos) brackets.push_back(record);
  }
  Lines expected;
  for (const int stage : {1, 5, 6, 7, 9, 10}) {
    expected.push_back("enter|OA-CodeLevel > " + std::to_string(stage));
    expected.push_back("exit|OA-CodeLevel > " + std::to_string(stage));
  }
  EXPECT_EQ(brackets, expected) << "2 to 4 wire forms, 8 makes the message window";
  // None of the registered wirings runs, yet every object outside the forms stages is still built.
  EXPECT_EQ(wirings, 0);
  EXPECT_NE(module->AppServer(), nullptr);
  EXPECT_NE(module->PropAccess(), nullptr);
  EXPECT_NE(module->KavexCommunicator(), nullptr);
  EXPECT_NE(module->TickTimer(), nullptr);
  EXPECT_NE(module->EmailControler(), nullptr);
  EXPECT_NE(module->QueEmailItemList(), nullptr);
  EXPECT_NE(module->MsgTransceiver(), nullptr);
  EXPECT_NE(module->FolderHook(), nullptr);

  TPaneEndpoint pane;
  // Events, commands and ticks still work without forms: no error, the prompt seen, and two ticks.
  FireEverything(*module, *app);
  TickAfter(milliseconds(1000));
  EXPECT_TRUE(errors.empty()) << errors.front();
  user.verify();
  EXPECT_EQ(pane.ticks.size(), 2u);

  // Finalisation of a module without forms still ends with the same two log records.
  module->OnDisconnection(addinhost::ext_dm_HostShutdown);
  EXPECT_EQ(module->Log(), nullptr);
  EXPECT_EQ(RunningModule(), nullptr);
  const Lines records = Records();
  ASSERT_GE(records.size(), 2u);
  EXPECT_EQ(records[records.size() - 2], "enter|OA-adxCOMAddInModuleAddInFinalize");
  EXPECT_EQ(records.back(), "message|OA-Before Log Dispose.");
}

TEST_F(AddinModuleFixture, offersItsRibbonTabToTheHost) {
  Start(0);
  // The hosted UI is reached by interface id, and an unknown id gives nullptr, as the last check
  // shows.
  auto* hosted = static_cast<addinhost::IadxHostedUI*>(
      module->QueryInterface("{6f3b2c1a-0d4e-4b8f-9a7c-2e5d1f8b3c40}"));
  ASSERT_NE(hosted, nullptr);
  EXPECT_EQ(&hosted->HostedModule(), static_cast<addinhost::TadxCOMAddInModule*>(module.get()));
  const auto tabs = hosted->RibbonTabs();
  ASSERT_EQ(tabs.size(), 1u);
  const addinhost::TadxRibbonTab& tab = *tabs[0];
  EXPECT_EQ(tab.Id, kRibbonTabKavexID);
  EXPECT_EQ(tab.Caption, "KAVEX");
  // The tab shows in the explorer window only, not in a mail compose window.
  EXPECT_TRUE(tab.ShownOn(addinhost::msrOutlookExplorer));
  EXPECT_FALSE(tab.ShownOn(addinhost::msrOutlookMailCompose));
  ASSERT_EQ(tab.Groups().size(), 1u);
  EXPECT_EQ(tab.Groups()[0].Id, kRibbonGroupKavexID);
  EXPECT_EQ(tab.Groups()[0].Caption, "Kavex");
  const auto& controls = tab.Groups()[0].Controls();
  // The controls are Settings, a separator, New Fee Entry and the counter of waiting uploads, in
  // that order.
  ASSERT_EQ(controls.size(), 4u);
  EXPECT_EQ(controls[0].Id, kRibbonSettingsID);
  EXPECT_EQ(controls[0].Caption(), "Settings");
  EXPECT_FALSE(controls[0].Image().empty());
  EXPECT_EQ(controls[1].Kind, addinhost::TadxRibbonControlKind::Separator);
  EXPECT_EQ(controls[1].Id, kRibbonSeparatorID);
  EXPECT_EQ(controls[2].Id, kRibbonNewFeeID);
  EXPECT_EQ(controls[2].Caption(), "New Fee Entry");
  EXPECT_EQ(controls[2].ScreenTip(), "Create a new fee.");
  EXPECT_FALSE(controls[2].Image().empty());
  // The count of uploads waiting: hidden while none waits.
  EXPECT_EQ(controls[3].Id, kRibbonWaitingID);
  EXPECT_FALSE(controls[3].Visible());
  EXPECT_FALSE(controls[3].Image().empty());
  EXPECT_EQ(module->QueryInterface("{11111111-2222-3333-4444-555555555555}"), nullptr);
}

}  // namespace
}  // namespace kavex::test
