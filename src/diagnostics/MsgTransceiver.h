// The in-process message bus: transceiver endpoints and the process-wide broadcaster that delivers
// their messages synchronously, in order.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "src/diagnostics/TorVariant.h"

namespace kavex {

enum TorMessage : std::uint8_t {
  msgFormActivate,
  msgFormDeactivate,
  msgViewActivate,
  msgTimerTick,
  msgDataChange,
  msgStartWorking,
  msgStopWorking,
  msgUpdateDataView,
  msgConfigChange,
  msgShowApplicationTree,
  msgDisableAppTree,
  msgEnableAppTree,
  msgCopyToClipBoard,
  msgCopyFromClipBoard,
  msgPersonChanged,
  msgPersisCRUD,
  msgShowQuickDoc,
  msgShowDocLibrary,
  msgSendToDocDataBrowser,
  msgDBInitialized,
  msgSendEMail,
  msgSentEMail,
  msgEMailRecipients,
  msgStartDrag,
  msgGetSideBarDefaults,
  msgAppInitializing,
  msgTableClosing,
  msgCascadeAllForms,
  msgTimerChanged,
};

// mgpAll is the wildcard: sent to it, a message reaches every group; listening on it, an endpoint
// hears every group.
enum TorMsgGroup : std::uint8_t { mgpAll, mgpApplicationUI, msgPersistence, mgpStore };

// The delivery pass an endpoint belongs to: every business-object endpoint hears a message before
// any user-interface endpoint.
enum TTransceiverLevel : std::uint8_t { tlBO, tlUI };

// The sender of a message: any object, compared by identity only.
using TorSender = const void*;

using TorReceiveMessage = std::function<void(TorMsgGroup Group, TorMessage Msg, TorSender Sender,
                                             const TorVariant& Data)>;

// The owner component of an endpoint as the bus sees it: a form or a control, and for a windowed
// control its parent control. Owners are not owned by their endpoints.
class TorOwnerComponent {
 public:
  virtual bool IsWindowedControl() const = 0;
  // The parent control; nullptr at the top or for a component that is no control.
  virtual TorOwnerComponent* ParentControl() const = 0;

 protected:
  virtual ~TorOwnerComponent() = default;
};

class TorMsgTransceiver;

// Delivers messages to the registered endpoints. One exists per process (TorBroadcaster::Instance)
// and lives until the process ends; it never frees an endpoint. Single-threaded: sending, delivery
// and every callback run on the sender's thread.
class TorBroadcaster {
 public:
  TorBroadcaster() = default;
  TorBroadcaster(const TorBroadcaster&) = delete;
  TorBroadcaster& operator=(const TorBroadcaster&) = delete;

  static TorBroadcaster& Instance();

  // Appends T unless it is registered already.
  void RegisterTransceiver(TorMsgTransceiver* T);
  void UnRegisterTransceiver(TorMsgTransceiver* T);

  // Two passes (tlBO, then tlUI) over the endpoints by position, the count read again before each
  // step, so an endpoint registered during a delivery is reached by it while its pass runs, and
  // one unregistered meanwhile is not called. An endpoint hears the message when it is not
  // Exclude, is in the pass's level, is enabled, and its group or Group is mgpAll or they are
  // equal. Every receiver gets the same copy of Data taken at the start. An error raised by a
  // receiver ends the delivery and goes back to the sender.
  void Broadcast(const TorMsgTransceiver* Exclude, TorMsgGroup Group, TorMessage Msg,
                 TorSender Sender, const TorVariant& Data);

  void DisableAll();
  // Disables every endpoint whose owner is a windowed control that is AParent or lies below it;
  // with AParent null every endpoint owned by a windowed control.
  void DisableForParent(const TorOwnerComponent* AParent);

  // The registered endpoints in registration order.
  const std::vector<TorMsgTransceiver*>& Transceivers() const { return FTransceivers; }

  const TorVariant& GlobalData() const { return FGlobalData; }
  void SetGlobalData(TorVariant value) { FGlobalData = std::move(value); }
  TorSender GlobalObj() const { return FGlobalObj; }
  void SetGlobalObj(TorSender value) { FGlobalObj = value; }

 private:
  std::vector<TorMsgTransceiver*> FTransceivers;
  TorVariant FGlobalData;
  TorSender FGlobalObj = nullptr;
};

// An endpoint of the bus: registered with the process's broadcaster from construction to
// destruction; sends to and listens to its Group.
class TorMsgTransceiver {
 public:
  // With an owner the endpoint is of level tlUI, without one tlBO.
  explicit TorMsgTransceiver(TorOwnerComponent* AOwner = nullptr);
  // On a broadcaster of the caller's (tests); the broadcaster must outlive the endpoint.
  TorMsgTransceiver(TorOwnerComponent* AOwner, TorBroadcaster& ABroadcaster);
  virtual ~TorMsgTransceiver();
  TorMsgTransceiver(const TorMsgTransceiver&) = delete;
  TorMsgTransceiver& operator=(const TorMsgTransceiver&) = delete;

  // Delivers (Msg, Sender, Data) to this endpoint's Group, itself included only with ReceiveOwn.
  void SendMessage(TorMessage Msg, TorSender Sender, const TorVariant& Data);
  // Calls OnReceiveMessage when one is set. The handler may free this endpoint while it runs.
  virtual void ReceiveMessage(TorMsgGroup Group, TorMessage Msg, TorSender Sender,
                              const TorVariant& Data);

  // Sends through a temporary endpoint of level tlBO in pGroup, which is gone again afterwards
  // (also when a receiver raises) and does not hear its own message.
  static void SendMessageToGroup(TorMsgGroup pGroup, TorMessage pMsg, TorSender pSender,
                                 const TorVariant& pData);

  TorMsgGroup Group() const { return FMsgGroup; }
  void SetGroup(TorMsgGroup value) { FMsgGroup = value; }
  const TorReceiveMessage& OnReceiveMessage() const { return FOnReceiveMessage; }
  void SetOnReceiveMessage(TorReceiveMessage value) { FOnReceiveMessage = std::move(value); }
  bool ReceiveOwn() const { return FReceiveOwn; }
  void SetReceiveOwn(bool value) { FReceiveOwn = value; }
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool value) { FEnabled = value; }
  TTransceiverLevel TransceiverLevel() const { return FTransceiverLevel; }
  void SetTransceiverLevel(TTransceiverLevel value) { FTransceiverLevel = value; }
  TorOwnerComponent* Owner() const { return FOwner; }

  // The broadcaster's shared slots, the same for every endpoint.
  const TorVariant& GlobalData() const { return FBroadcaster->GlobalData(); }
  void SetGlobalData(TorVariant value) { FBroadcaster->SetGlobalData(std::move(value)); }
  TorSender GlobalObj() const { return FBroadcaster->GlobalObj(); }
  void SetGlobalObj(TorSender value) { FBroadcaster->SetGlobalObj(value); }

 private:
  TorOwnerComponent* FOwner;
  TorBroadcaster* FBroadcaster;
  TorMsgGroup FMsgGroup = mgpAll;
  TorReceiveMessage FOnReceiveMessage;
  bool FReceiveOwn = false;
  bool FEnabled = true;
  TTransceiverLevel FTransceiverLevel;
};

}  // namespace kavex
