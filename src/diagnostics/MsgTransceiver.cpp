// The bus: registration, the two delivery passes, disabling and the one-shot group send.
#include "src/diagnostics/MsgTransceiver.h"

#include <algorithm>

namespace kavex {

TorBroadcaster& TorBroadcaster::Instance() {
  // Never destroyed: endpoints freed while the process ends still unregister safely.
  static TorBroadcaster* const instance = new TorBroadcaster;
  return *instance;
}

// A null pointer is ignored as well as a repeat, so each endpoint sits in the list once and is
// called at most once per pass.
void TorBroadcaster::RegisterTransceiver(TorMsgTransceiver* T) {
  if (T != nullptr &&
      std::find(FTransceivers.begin(), FTransceivers.end(), T) == FTransceivers.end()) {
    FTransceivers.push_back(T);
  }
}

void TorBroadcaster::UnRegisterTransceiver(TorMsgTransceiver* T) {
  // Registration keeps entries unique, so erasing the first match removes the endpoint entirely;
  // an endpoint that was never registered leaves the list unchanged.
  const auto found = std::find(FTransceivers.begin(), FTransceivers.end(), T);
  if (found != FTransceivers.end()) FTransceivers.erase(found);
}

void TorBroadcaster::Broadcast(const TorMsgTransceiver* Exclude, TorMsgGroup Group, TorMessage Msg,
                               TorSender Sender, const TorVariant& Data) {
  // A receiver may change what Data refers to (the shared slot, say); later ones still get the
  // value as sent.
  const TorVariant copy = Data;
  for (const TTransceiverLevel level : {tlBO, tlUI}) {
    // Indexes rather than iterators, because a receiver that registers or unregisters an endpoint
    // may reallocate or shift the vector during the call.
    for (std::size_t i = 0; i < FTransceivers.size(); ++i) {
      TorMsgTransceiver* const T = FTransceivers[i];
      if (Exclude != nullptr && T == Exclude) continue;
      if (T->TransceiverLevel() != level) continue;
      // Example: an mgpStore endpoint hears Group mgpStore or mgpAll but not msgPersistence; an
      // mgpAll endpoint hears every Group.
      if (T->Group() != mgpAll && T->Group() != Group && Group != mgpAll) continue;
      if (!T->Enabled()) continue;
      T->ReceiveMessage(Group, Msg, Sender, copy);
    }
  }
}

void TorBroadcaster::DisableAll() {
  for (TorMsgTransceiver* const T : FTransceivers) T->SetEnabled(false);
}

void TorBroadcaster::DisableForParent(const TorOwnerComponent* AParent) {
  for (TorMsgTransceiver* const T : FTransceivers) {
    const TorOwnerComponent* control = T->Owner();
    // Endpoints without an owner, the tlBO ones, are never disabled here, even when AParent is
    // null.
    if (control == nullptr || !control->IsWindowedControl()) continue;
    if (AParent == nullptr) {
      T->SetEnabled(false);
      continue;
    }
    // The walk starts at the owner itself, so an owner equal to AParent matches, then climbs
    // ParentControl until nullptr.
    for (; control != nullptr; control = control->ParentControl()) {
      if (control == AParent) {
        T->SetEnabled(false);
        break;
      }
    }
  }
}

TorMsgTransceiver::TorMsgTransceiver(TorOwnerComponent* AOwner)
    : TorMsgTransceiver(AOwner, TorBroadcaster::Instance()) {}

TorMsgTransceiver::TorMsgTransceiver(TorOwnerComponent* AOwner, TorBroadcaster& ABroadcaster)
    : FOwner(AOwner),
      FBroadcaster(&ABroadcaster),
      FTransceiverLevel(AOwner != nullptr ? tlUI : tlBO) {
  FBroadcaster->RegisterTransceiver(this);
}

TorMsgTransceiver::~TorMsgTransceiver() { FBroadcaster->UnRegisterTransceiver(this); }

void TorMsgTransceiver::SendMessage(TorMessage Msg, TorSender Sender, const TorVariant& Data) {
  // With ReceiveOwn set, nullptr excludes no one, so this endpoint hears its own message if level,
  // group and Enabled allow.
  FBroadcaster->Broadcast(FReceiveOwn ? nullptr : this, FMsgGroup, Msg, Sender, Data);
}

void TorMsgTransceiver::ReceiveMessage(TorMsgGroup Group, TorMessage Msg, TorSender Sender,
                                       const TorVariant& Data) {
  // With no handler set, the message is dropped without notice.
  if (!FOnReceiveMessage) return;
  // A copy, so a handler that frees this endpoint does not destroy itself while it runs.
  const TorReceiveMessage handler = FOnReceiveMessage;
  handler(Group, Msg, Sender, Data);
}

void TorMsgTransceiver::SendMessageToGroup(TorMsgGroup pGroup, TorMessage pMsg, TorSender pSender,
                                           const TorVariant& pData) {
  TorMsgTransceiver temporary(nullptr);
  // The group chosen here filters receivers; mgpAll reaches every enabled endpoint.
  temporary.SetGroup(pGroup);
  temporary.SendMessage(pMsg, pSender, pData);
}

}  // namespace kavex
