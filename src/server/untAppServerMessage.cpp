// The client's message options and envelope, on the remoting pack's message and envelope.
#include "src/server/untAppServerMessage.h"

#include "platform/remoting/Envelope.h"
#include "platform/remoting/Message.h"
#include "src/server/untServerSecrets.h"

namespace kavex {

using platform::remoting::TROAESEncryptionEnvelope;
using platform::remoting::TROJSONMessage;
using platform::remoting::TROMessageOptions;

std::unique_ptr<TROJSONMessage> TAppServerMessage::CreateJSONMessage() {
  TROMessageOptions options;
  options.WrapResult = true;
  options.SessionIdAsId = true;
  options.IncludeTypeName = true;
  options.SendExtendedException = true;
  options.AllowToReadMissingFields = true;
  return std::make_unique<TROJSONMessage>(options);
}

std::shared_ptr<TROAESEncryptionEnvelope> TAppServerMessage::SetupAES() {
  return SetupAES(ReadEnvelopePassword());
}

std::shared_ptr<TROAESEncryptionEnvelope> TAppServerMessage::SetupAES(std::string_view aPassword) {
  return std::make_shared<TROAESEncryptionEnvelope>(aPassword);
}

void TAppServerMessage::AddEncryptedEnvelope(
    TROJSONMessage& aMessage, std::shared_ptr<const TROAESEncryptionEnvelope> aEnvelope) {
  if (!aEnvelope) aEnvelope = SetupAES();
  aMessage.SetEnvelope(std::move(aEnvelope));
}

}  // namespace kavex
