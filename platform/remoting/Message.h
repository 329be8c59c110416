// The JSON message: options, client id, envelope; request, response, exception on both ends.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/remoting/MessageOptions.h"

namespace kavex::platform::windows {
class IGuidGenerator;
}

namespace kavex::platform::remoting {

using Json = nlohmann::ordered_json;
class TROAESEncryptionEnvelope;
class EROServerException;

// The head of a request as the server reads it.
struct TROCallInfo {
  std::string Service;
  std::string Operation;
  std::string RequestID;  // the request's "id", echoed in the answer
  std::string ClientID;   // the session id: the request's id under SessionIdAsId, else empty
  std::string Peer;       // the caller's network address, when the transport tells it
};

class TROJSONMessage {
 public:
  static constexpr std::string_view kVersion = "1.1";
  static constexpr std::string_view kExtendedExceptionName = "ROJSONException";

  // A message makes its client id once, here, and keeps it.
  explicit TROJSONMessage(TROMessageOptions options = {});
  TROJSONMessage(TROMessageOptions options, windows::IGuidGenerator& guids);
  ~TROJSONMessage();
  TROJSONMessage(const TROJSONMessage&) = delete;
  TROJSONMessage& operator=(const TROJSONMessage&) = delete;

  const TROMessageOptions& Options() const { return FOptions; }
  void SetOptions(const TROMessageOptions& options) { FOptions = options; }

  // "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}". SetClientID takes any GUID text form and raises
  // EConvertError for other text.
  const std::string& ClientID() const { return FClientID; }
  void SetClientID(std::string_view id);

  // The envelope every message is wrapped in; without one messages travel as plain JSON text.
  void SetEnvelope(std::shared_ptr<const TROAESEncryptionEnvelope> envelope);
  const TROAESEncryptionEnvelope* Envelope() const { return FEnvelope.get(); }

  // Runs when a response carries a server exception, before the exception is raised.
  std::function<void(const EROServerException&)> OnServerException;

  // Client side. params holds the sent parameters by name.
  std::string WriteRequest(std::string_view service, std::string_view operation, Json params) const;
  // The object holding "Result" (when the operation has one) and the out parameters. A server
  // exception runs OnServerException and is raised as its class. A body that does not read as a
  // message raises EROInvalidEnvelope or EROInvalidMessage.
  Json ReadResponse(std::string_view body) const;
  // The same, deciphering body where it lies (spent afterwards) instead of copying it. String
  // values longer than longTextLimit bytes are read as empty, for a caller that reads none of them
  // (a large text is then never held twice).
  static constexpr std::size_t kAllText = static_cast<std::size_t>(-1);
  Json ReadResponseInPlace(std::string& body, std::size_t longTextLimit = kAllText) const;

  // Server side: the parameters of a request, its head into call.
  Json ReadRequest(std::string_view body, TROCallInfo& call) const;
  // result holds "Result" and the out parameters by name.
  std::string WriteResponse(const TROCallInfo& call, Json result) const;
  std::string WriteException(const TROCallInfo& call, std::string_view className,
                             std::string_view message) const;

  // The envelope step alone. Unwrap refuses an enveloped body when no envelope is set, and a plain
  // body when one is.
  std::string Wrap(std::string text) const;
  std::string Unwrap(std::string_view body) const;

 private:
  Json ReadDocument(std::string_view body) const;
  Json ReadDocumentInPlace(std::string& body, std::size_t longTextLimit) const;
  static Json ObjectDocument(std::string_view text);
  Json ResponseValues(Json document) const;
  // The document's text, enveloped when an envelope is set.
  std::string Seal(const Json& document) const;
  std::string NewRequestID() const;

  TROMessageOptions FOptions;
  windows::IGuidGenerator* FGuids;
  std::string FClientID;
  std::shared_ptr<const TROAESEncryptionEnvelope> FEnvelope;
};

}  // namespace kavex::platform::remoting
