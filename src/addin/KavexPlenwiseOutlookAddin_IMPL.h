// TAddInModule: the add-in's module, which builds every long-lived object at start-up, handles
// Outlook's events, the ribbon and the tick, and frees everything again at finalisation.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/addinhost/AddinModule.h"
#include "platform/addinhost/OutlookAppEvents.h"
#include "platform/addinhost/RibbonModel.h"
#include "src/addin/intAddinModule.h"
#include "src/addin/intFormsManager.h"
#include "src/diagnostics/MsgTransceiver.h"

namespace kavex {

namespace platform::logkit {
class Manager;
}
class TAddinEmailControler;
class TAppServer;
class TEmailJournalStore;
class TFolderHook;
class TLogger;
class TQueEmailItem;
class TQueEmailItemList;
class TOfficePropertyAccess;
class TTimerObjList;
class TWindowTimer;
class TSYSOutlookZelkCommunicator;

// The start-up stage level: stage n runs when it exceeds n. Read from the registry value
// CodeLevel at every start-up; 15 when absent.
extern std::int32_t CodeLevel;
inline constexpr std::int32_t kDefaultCodeLevel = 15;

// The ids and captions of the ribbon tab.
inline constexpr const char* kRibbonTabKavexID = "adxRibbonTabDEB2719C03854F03B01A1ED96D3A8CF2";
inline constexpr const char* kRibbonGroupKavexID = "adxRibbonGroupECA74AAAEF354D8EB166C73124D3BE85";
inline constexpr const char* kRibbonSettingsID = "adxRibbonButton4BA8078C192546AC92D2F535620D1CDA";
inline constexpr const char* kRibbonSeparatorID =
    "adxRibbonSeparator958D29993E334253BA484C1CFBBB224C";
inline constexpr const char* kRibbonNewFeeID = "adxRibbonButtonC7A0A8E62C0C44D5BDBA2412225084C0";
inline constexpr const char* kRibbonWaitingID = "adxRibbonButton2C9B1DD112A84BA7B08A9F4EC0D3C7A4";
inline constexpr const char* kRibbonWaitingTip =
    "Sent emails filed with a journal whose data waits to be stored on the Kavex App Server. Click "
    "to try again now.";
inline constexpr const char* kNoRightsMessage = "You do not have rights to perform this action.";

class TAddInModule final : public platform::addinhost::TadxCOMAddInModule, public IAddinModule {
 public:
  using TadxCOMAddInModule = platform::addinhost::TadxCOMAddInModule;
  using TadxOutlookAppEvents = platform::addinhost::TadxOutlookAppEvents;

  // On the process's logging kit, with the forms manager of the build: the widget toolkit's, or
  // none in a build without it (untQtFormsManager.cpp, untModuleWithoutForms.cpp).
  TAddInModule();
  // On a logging kit of the caller's (tests, benchmarks); it must outlive the module. With the
  // forms manager of the build.
  explicit TAddInModule(platform::logkit::Manager& aKit);
  // With the forms manager aForms makes; an empty aForms gives a module without forms, whose
  // start-up skips the forms' stages (2 to 4, the message window of 8, the wiring of 1) as a lower
  // CodeLevel would.
  TAddInModule(platform::logkit::Manager& aKit, const TFormsManagerFactory& aForms);
  ~TAddInModule() override;

  // Also answers kHostedUIInterfaceID with the module's IadxHostedUI: its ribbon tab, and where
  // its inspector panes dock.
  void* QueryInterface(std::string_view interfaceID) override;

  // ---- Module and Outlook events
  void adxCOMAddInModuleAddInInitialize(TadxCOMAddInModule& Sender);
  void adxCOMAddInModuleAddInStartupComplete(TadxCOMAddInModule& Sender);
  void adxCOMAddInModuleAddInFinalize(TadxCOMAddInModule& Sender);
  // Never sets Cancel.
  void adxOutlookAppEvents1ItemSend(TadxOutlookAppEvents& Sender,
                                    std::shared_ptr<platform::outlook::OutlookItem> Item,
                                    bool& Cancel);
  void adxOutlookAppEvents1NewInspector(TadxOutlookAppEvents& Sender,
                                        std::shared_ptr<platform::outlook::Inspector> Inspector);
  void adxOutlookAppEvents1InspectorActivate(TadxOutlookAppEvents& Sender);

  // ---- Ribbon: "Settings", "New Fee Entry" and the emails waiting for their upload
  void RibbonTabKavexControls0Controls0Click(
      platform::addinhost::TadxRibbonControl& Sender,
      const platform::addinhost::IRibbonControl& RibbonControl);
  void RibbonTabKavexControls0Controls2Click(
      platform::addinhost::TadxRibbonControl& Sender,
      const platform::addinhost::IRibbonControl& RibbonControl);
  // Makes every waiting upload due now; the tick takes them one at a time.
  void RibbonTabKavexControls0Controls3Click(
      platform::addinhost::TadxRibbonControl& Sender,
      const platform::addinhost::IRibbonControl& RibbonControl);

  // ---- Tick and bus
  // msgDataChange "TIMERTICK" from the module's transceiver; nothing without one.
  void OnTickTimer();
  void MsgTransceiverReceiveMessage(TorMsgGroup Group, TorMessage Msg, TorSender Sender,
                                    const TorVariant& Data);

  // Writes the host's COM add-ins to the logging kit's default logger.
  void ReportInstalledAddIns();
  // Seeds the mail's first To recipient into Worldox with the case's codes; errors of Worldox and
  // Outlook are logged and go to the error handler, never to the caller.
  void SendInfoToWorldox(std::int32_t CaseOID,
                         const std::shared_ptr<platform::outlook::MailItem>& Mail);

  // Opens the Journal Entry dialog for the sent mail and queues the saved journal for its data;
  // the journal's OID, 0 when none was saved.
  std::int32_t CreateJournalDelayedData(TTimerObj* pTimerObj,
                                        const std::shared_ptr<platform::outlook::MailItem>& pMail);
  // A mail added to Sent Items: its queued journal gets the mail as its data, or a collection
  // email goes to the Email Manager.
  void Event_OnSentItemsAddEvent(const std::shared_ptr<platform::outlook::OutlookItem>& Item);

  // ---- The durable queue (registry DurableFilingQueue, on unless 0): the queue is kept on disk
  // and an upload that did not store the data is tried again.
  bool DurableFilingQueue() const { return FDurableQueue; }
  std::int64_t DurableFilingRetrySeconds() const { return FRetrySeconds; }
  // Queued sent emails whose data waits for an upload.
  int WaitingUploadCount() const;
  // One due item of the queue per call: its sent copy found in Sent Items and uploaded; run by the
  // tick.
  void RetryDueQueuedItem();

  // ---- For the email read pane (IAddinModule)
  std::int32_t CreateFee(TTimerObj* pTimerObj,
                         const std::shared_ptr<platform::outlook::MailItem>& pMail) override;
  std::int32_t CreateJournalForIncomingEmail(
      TTimerObj* pTimerObj, const std::shared_ptr<platform::outlook::MailItem>& pMail) override;

  // Takes and dispatches every window message of the add-in's own windows and timers waiting now;
  // what the Qt pump runs when the desktop has something for the add-in. Errors go to the
  // module's error handler.
  void PumpDesktopMessages();

  // ---- What start-up built; null for what the level reached did not build.
  TAppServer* AppServer() const { return FAppServer.get(); }
  TLogger* Log() const { return FLog.get(); }
  TOfficePropertyAccess* PropAccess() const { return FPropAccess.get(); }
  TTimerObjList* TimerObjList() const { return FTimerObjList.get(); }
  TorMsgTransceiver* MsgTransceiver() const { return FMsgTransceiver.get(); }
  TWindowTimer* TickTimer() const { return FTickTimer.get(); }
  TSYSOutlookZelkCommunicator* KavexCommunicator() const { return FKavexCommunicator.get(); }
  TAddinEmailControler* EmailControler() const { return FEmailControler.get(); }
  TQueEmailItemList* QueEmailItemList() const { return FQueEmailItemList.get(); }
  TFolderHook* FolderHook() const { return FFolderHook.get(); }
  const std::string& RegCommand() const { return FRegCommand; }
  platform::addinhost::TadxRibbonTab& RibbonTabKavex() { return FRibbonTab; }
  // nullptr in a module without forms.
  IAddinFormsManager* FormsManager() { return adxOlFormsManager.get(); }

  // Chooses the Worldox COM server (true) or the Worldox API for seeding; true from start-up on.
  bool WorldoxUseCom = true;

 private:
  void BuildRibbon();
  void AddTaskPanes();
  void LogBanner();
  void ReadRegistrySettings();
  void StartSpecialTrace(const std::string& TraceFile);
  void RunStage(int Stage);
  // Whether the stage is the forms' own, skipped by a module without forms.
  bool SkipsFormsStage(int Stage) const;
  void StartDesktopPump();
  // The To recipients' name: one name, "Multiple" or empty.
  static std::string PossibleParty(platform::outlook::MailItem& pMail);
  // The durable queue's steps (untQueuedUpload.cpp).
  void OpenQueStore();
  void SaveQueStore();
  void QueueJournal(const std::string& EmailGuid, std::int32_t JournalOID, bool Durable);
  void UploadQueued(TQueEmailItem& Item, const std::shared_ptr<platform::outlook::MailItem>& Mail);
  // Given up for Why; the user is told when Tell.
  void DropQueued(TQueEmailItem& Item, const std::string& Why, bool Tell);
  void MakeWaitingItemsDue();
  // The ribbon's count of waiting uploads: shown with it, hidden when none waits or the durable
  // queue is off.
  void ShowWaitingCount();
  std::shared_ptr<platform::outlook::MailItem> FindSentCopy(const std::string& EmailGuid);
  static bool IsCollectionEmail(const std::string& JournalInfo, TLogger* Log);

  // In the order of the module's design.
  std::unique_ptr<TAppServer> FAppServer;
  std::unique_ptr<TLogger> FLog;
  std::unique_ptr<TOfficePropertyAccess> FPropAccess;
  std::unique_ptr<TTimerObjList> FTimerObjList;
  std::unique_ptr<TorMsgTransceiver> FMsgTransceiver;
  std::unique_ptr<TWindowTimer> FTickTimer;
  std::unique_ptr<TAddinEmailControler> FEmailControler;
  std::unique_ptr<TQueEmailItemList> FQueEmailItemList;
  std::unique_ptr<TFolderHook> FFolderHook;
  std::unique_ptr<TSYSOutlookZelkCommunicator> FKavexCommunicator;
  std::string FRegCommand;
  bool FDurableQueue = true;
  // The first wait between tries of an upload (registry DurableFilingRetrySeconds); 0 until read,
  // which the schedule takes as its default.
  std::int64_t FRetrySeconds = 0;
  std::unique_ptr<TEmailJournalStore> FQueStore;

  platform::logkit::Manager& FKit;
  TadxOutlookAppEvents adxOutlookAppEvents1;
  platform::addinhost::TadxRibbonTab FRibbonTab;
  std::unique_ptr<IAddinFormsManager> adxOlFormsManager;  // nullptr: a module without forms
  class THostedUI;
  std::unique_ptr<THostedUI> FHostedUI;
  bool FTaskPanesAdded = false;
};

// The running module, or nullptr.
TAddInModule* RunningModule();
// The message window the module made at stage 8, or nullptr.
IAddinMessageWindow* AddinMessageWindow();

}  // namespace kavex
