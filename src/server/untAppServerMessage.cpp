// The client's message options and envelope, on the remoting pack's message and envelope.
#include "src/server/untAppServerMessage.h"

#include "platform/remoting/Envelope.h"
#include "platform/remoting/Message.h"
#include "src/server/contract/AppServerLibrary_Options.h"
#include "src/server/untServerSecrets.h"

namespace kavex {

using platform::remoting::TROAESEncryptionEnvelope;
using platform::remoting::TROJSONMessage;

std::unique_ptr<TROJSONMessage> TAppServerMessage::CreateJSONMessage() {
  // Each call builds a new message with the library's option set.
  return std::make_unique<TROJSONMessage>(AppServerLibraryMessageOptions());
}

std::shared_ptr<TROAESEncryptionEnvelope> TAppServerMessage::SetupAES() {
  // The password is read on every call, so each new envelope uses the current secret.
  return SetupAES(ReadEnvelopePassword());
}

std::shared_ptr<TROAESEncryptionEnvelope> TAppServerMessage::SetupAES(std::string_view aPassword) {
  return std::make_shared<TROAESEncryptionEnvelope>(aPassword);
}

void TAppServerMessage::AddEncryptedEnvelope(
    TROJSONMessage& aMessage, std::shared_ptr<const TROAESEncryptionEnvelope> aEnvelope) {
  // A null envelope is replaced by a new one; one shared envelope can serve several messages.
  if (!aEnvelope) aEnvelope = SetupAES();
  aMessage.SetEnvelope(std::move(aEnvelope));
}

}  // namespace kavex
