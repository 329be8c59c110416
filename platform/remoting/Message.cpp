// The JSON message's four forms: request, response and exception, written and read on both ends.
#include "platform/remoting/Message.h"

#include <utility>

#include "platform/remoting/Envelope.h"
#include "platform/remoting/Json.h"
#include "platform/remoting/RemotingErrors.h"
#include "platform/windows/system/Guid.h"
#include "platform/windows/system/SecureWipe.h"

namespace kavex::platform::remoting {

namespace {

// A function-local static generator, made on first use and shared by every message built without
// its own generator.
windows::IGuidGenerator& SystemGuids() {
  static windows::SystemGuidGenerator generator;
  return generator;
}

// A missing member, or one that is not a string, gives an empty string.
std::string StringMember(const Json& object, const char* name) {
  const auto it = object.find(name);
  return (it != object.end() && it->is_string()) ? it->get<std::string>() : std::string();
}

// The server's class name and message, as WIRE's error object gives them.
std::unique_ptr<EROServerException> ServerExceptionFrom(const Json& error) {
  if (!error.is_object()) {
    throw EROInvalidMessage("The response's error is not an object");
  }
  std::string className = StringMember(error, "name");
  std::string message = StringMember(error, "message");
  // In the extended form, roexception's type replaces the outer name when present, and its message
  // replaces the outer message whenever the member exists, even an empty one.
  if (className == TROJSONMessage::kExtendedExceptionName) {
    const auto extended = error.find("roexception");
    if (extended != error.end() && extended->is_object()) {
      const std::string type = StringMember(*extended, "type");
      if (!type.empty()) className = type;
      if (extended->contains("message")) message = StringMember(*extended, "message");
    }
  }
  // With no class name in either form, the generic server exception class is named.
  if (className.empty()) className = "EROServerException";
  return MakeServerException(className, message);
}

// An empty request ID is written as JSON null.
Json IdValue(const std::string& id) { return id.empty() ? Json(nullptr) : Json(id); }

}  // namespace

TROJSONMessage::TROJSONMessage(TROMessageOptions options)
    : TROJSONMessage(options, SystemGuids()) {}

TROJSONMessage::TROJSONMessage(TROMessageOptions options, windows::IGuidGenerator& guids)
    : FOptions(options), FGuids(&guids), FClientID(windows::GUIDToString(guids.NewGuid())) {}

TROJSONMessage::~TROJSONMessage() = default;

void TROJSONMessage::SetClientID(std::string_view id) {
  // The text is parsed and written again, so the stored ID always has GUIDToString's form,
  // whatever form was given.
  const auto guid = windows::TryStringToGUID(id);
  if (!guid) throw EConvertError("'" + std::string(id) + "' is not a GUID");
  FClientID = windows::GUIDToString(*guid);
}

void TROJSONMessage::SetEnvelope(std::shared_ptr<const TROAESEncryptionEnvelope> envelope) {
  FEnvelope = std::move(envelope);
}

std::string TROJSONMessage::NewRequestID() const {
  // With SessionIdAsId set, every request carries the client ID as its ID; otherwise each request
  // gets a fresh GUID.
  return FOptions.SessionIdAsId ? FClientID : windows::GUIDToString(FGuids->NewGuid());
}

std::string TROJSONMessage::Wrap(std::string text) const {
  return FEnvelope ? FEnvelope->Wrap(text) : text;
}

std::string TROJSONMessage::Unwrap(std::string_view body) const {
  if (FEnvelope) return FEnvelope->Unwrap(body);
  // Without an envelope, an enveloped body is refused instead of being parsed as broken JSON.
  if (TROAESEncryptionEnvelope::IsEnveloped(body)) {
    throw EROInvalidEnvelope("An enveloped message came, but no envelope is set");
  }
  return std::string(body);
}

Json TROJSONMessage::ReadDocument(std::string_view body) const {
  // The deciphered text of a login request holds the password.
  std::string text = Unwrap(body);
  const windows::TWipeOnExit wipe(text);
  return ObjectDocument(text);
}

Json TROJSONMessage::ReadDocumentInPlace(std::string& body, std::size_t longTextLimit) const {
  std::string_view text;
  if (FEnvelope) {
    text = FEnvelope->UnwrapInPlace(body);
  } else if (TROAESEncryptionEnvelope::IsEnveloped(body)) {
    throw EROInvalidEnvelope("An enveloped message came, but no envelope is set");
  } else {
    text = body;
  }
  // Cutting happens only when the text is longer than the limit. text points into body, either at
  // the deciphered message or at body itself, so its offset gives a writable pointer for
  // CutLongStringValues.
  if (longTextLimit < text.size()) {
    char* start = body.data() + (text.data() - body.data());
    text = std::string_view(start, CutLongStringValues(start, text.size(), longTextLimit));
  }
  return ObjectDocument(text);
}

Json TROJSONMessage::ObjectDocument(std::string_view text) {
  Json document = ReadJsonText(text);
  if (!document.is_object()) throw EROInvalidMessage("The message is not a JSON object");
  return document;
}

// The text is written after room for the envelope's header, so the envelope wraps it in place.
std::string TROJSONMessage::Seal(const Json& document) const {
  if (!FEnvelope) return WriteJsonText(document);
  // The zero bytes of room become the envelope's header. The envelope pads the text with fewer
  // than kBlockSize bytes, so one block of spare lets WrapInPlace work without a reallocation.
  std::string buffer = WriteJsonText(document, TROAESEncryptionEnvelope::kHeaderSize,
                                     TROAESEncryptionEnvelope::kBlockSize);
  FEnvelope->WrapInPlace(buffer);
  return buffer;
}

std::string TROJSONMessage::WriteRequest(std::string_view service, std::string_view operation,
                                         Json params) const {
  Json request = Json::object();
  request["version"] = std::string(kVersion);
  request["method"] = std::string(service) + "." + std::string(operation);
  // A null params is written as an empty object.
  request["params"] = params.is_null() ? Json::object() : std::move(params);
  request["id"] = NewRequestID();
  return Seal(request);
}

Json TROJSONMessage::ReadResponse(std::string_view body) const {
  return ResponseValues(ReadDocument(body));
}

Json TROJSONMessage::ReadResponseInPlace(std::string& body, std::size_t longTextLimit) const {
  return ResponseValues(ReadDocumentInPlace(body, longTextLimit));
}

// An error that is present and not null wins over any result. OnServerException sees the exception
// before it is raised.
Json TROJSONMessage::ResponseValues(Json document) const {
  const auto error = document.find("error");
  if (error != document.end() && !error->is_null()) {
    const std::unique_ptr<EROServerException> exception = ServerExceptionFrom(*error);
    if (OnServerException) OnServerException(*exception);
    exception->Raise();
  }
  const auto params = document.find("params");
  const auto result = document.find("result");
  if (params == document.end() && result == document.end()) {
    throw EROInvalidMessage("The response carries neither a result nor an error");
  }
  Json values = Json::object();
  // The params members come first. Under WrapResult the result's members are then merged in and
  // replace any params of the same name; otherwise the whole result goes under "Result".
  if (params != document.end() && params->is_object()) values = std::move(*params);
  if (result != document.end() && !result->is_null()) {
    if (!FOptions.WrapResult) {
      values["Result"] = std::move(*result);
    } else if (result->is_object()) {
      for (auto& [name, value] : result->items()) values[name] = std::move(value);
    } else {
      throw EROInvalidMessage("The response's result is not an object");
    }
  }
  return values;
}

Json TROJSONMessage::ReadRequest(std::string_view body, TROCallInfo& call) const {
  Json document = ReadDocument(body);
  const std::string method = StringMember(document, "method");
  const std::size_t dot = method.find('.');
  // The method needs a dot with text on both sides: "A.B.C" gives service "A" and operation "B.C",
  // while "A." and ".B" are refused.
  if (dot == std::string::npos || dot == 0 || dot + 1 == method.size()) {
    throw EROInvalidMessage("The request names no method of the form Service.Operation");
  }
  call.Service = method.substr(0, dot);
  call.Operation = method.substr(dot + 1);
  const auto id = document.find("id");
  // A numeric ID is kept as its exact text; an ID of any other kind becomes empty.
  call.RequestID = id == document.end() ? std::string()
                   : id->is_string()    ? id->get<std::string>()
                   : IsNumber(*id)      ? NumberText(*id)
                                        : std::string();
  call.ClientID = FOptions.SessionIdAsId ? call.RequestID : std::string();

  const auto params = document.find("params");
  // A missing or null params gives an empty object, just as WriteRequest writes one.
  if (params == document.end() || params->is_null()) return Json::object();
  if (!params->is_object()) throw EROInvalidMessage("The request's params is not an object");
  return std::move(*params);
}

std::string TROJSONMessage::WriteResponse(const TROCallInfo& call, Json result) const {
  Json response = Json::object();
  response["version"] = std::string(kVersion);
  response["id"] = IdValue(call.RequestID);
  if (FOptions.WrapResult) {
    response["result"] = result.is_null() ? Json::object() : std::move(result);
  } else {
    // Unwrapped: the bare result, and any out parameters beside it in "params".
    Json outs = Json::object();
    for (auto& [name, value] : result.items()) {
      if (name != "Result") outs[name] = std::move(value);
    }
    // Without a "Result" member the result is written as null.
    response["result"] = result.contains("Result") ? std::move(result["Result"]) : Json(nullptr);
    if (!outs.empty()) response["params"] = std::move(outs);
  }
  return Seal(response);
}

std::string TROJSONMessage::WriteException(const TROCallInfo& call, std::string_view className,
                                           std::string_view message) const {
  Json error = Json::object();
  // The extended form sends a fixed name and puts the real class in roexception, which
  // ServerExceptionFrom reads back.
  if (FOptions.SendExtendedException) {
    error["name"] = std::string(kExtendedExceptionName);
    error["message"] = std::string(message);
    error["roexception"] = {{"type", std::string(className)}, {"message", std::string(message)}};
  } else {
    error["name"] = std::string(className);
    error["message"] = std::string(message);
  }
  Json response = Json::object();
  response["version"] = std::string(kVersion);
  response["id"] = IdValue(call.RequestID);
  response["error"] = std::move(error);
  return Seal(response);
}

}  // namespace kavex::platform::remoting
