// TAppServerMessage: the factories of the client's JSON message and its AES envelope.
#pragma once

#include <memory>
#include <string_view>

namespace kavex {

namespace platform::remoting {
class TROJSONMessage;
class TROAESEncryptionEnvelope;
}  // namespace platform::remoting

class TAppServerMessage {
 public:
  // A JSON message with WrapResult, SessionIdAsId, IncludeTypeName, SendExtendedException and
  // AllowToReadMissingFields on; every other option at the platform's default.
  static std::unique_ptr<platform::remoting::TROJSONMessage> CreateJSONMessage();
  // An envelope with the marker "AES" and the envelope password of the shared secrets. Raises
  // EServerSecretMissing when the password is not set.
  static std::shared_ptr<platform::remoting::TROAESEncryptionEnvelope> SetupAES();
  // The same with a password of the caller's.
  static std::shared_ptr<platform::remoting::TROAESEncryptionEnvelope> SetupAES(
      std::string_view aPassword);
  // Attaches aEnvelope to aMessage, or one made by SetupAES when aEnvelope is null.
  static void AddEncryptedEnvelope(
      platform::remoting::TROJSONMessage& aMessage,
      std::shared_ptr<const platform::remoting::TROAESEncryptionEnvelope> aEnvelope = nullptr);
};

}  // namespace kavex
