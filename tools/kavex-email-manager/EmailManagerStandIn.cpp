// The stand-in Email Manager's answers to the add-in, and the record of what it received.
#include "EmailManagerStandIn.h"

#include "runtime/AnsiText.h"

namespace kavex::tools {

namespace {

// A null pointer or a size of 0 or less gives an empty string, so a message without a payload is
// recorded as empty text and nothing is read through the pointer.
std::string Bytes(const void* DataPointer, std::int32_t DataSize) {
  if (DataPointer == nullptr || DataSize <= 0) return {};
  return std::string(static_cast<const char*>(DataPointer), static_cast<std::size_t>(DataSize));
}

}  // namespace

std::string EscapeRecordField(const std::string& text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '\\':
        escaped += "\\\\";
        break;
      case '\t':
        escaped += "\\t";
        break;
      case '\n':
        escaped += "\\n";
        break;
      case '\r':
        escaped += "\\r";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

EmailManagerStandIn::EmailManagerStandIn(EmailManagerOptions Options,
                                         std::function<void(const std::string&)> Record)
    : FOptions(std::move(Options)), FRecord(std::move(Record)) {
  // The endpoint identifies itself as 22 and targets 21; its callbacks capture this, which holds
  // because the endpoint is a member and dies with the object.
  FEndpoint.SetDebugMsg(false);
  FEndpoint.SetID(kManagerID);
  FEndpoint.SetTargetID(kAddinID);
  FEndpoint.SetOnIncoming(
      [this](TCopyData&, std::int32_t Data, const void* DataPointer, std::int32_t DataSize) {
        return Incoming(Data, DataPointer, DataSize);
      });
  FEndpoint.SetOnRequest([this](TCopyData&, WORD Code) { return Request(Code); });
  FRecord("SESSION\t" + FOptions.SessionGUID);
}

// Ok and Silent both answer data with the version number; Silent only changes how Request behaves.
std::int32_t EmailManagerStandIn::AnswerForData() const {
  switch (FOptions.Answer) {
    case AnswerMode::Zero:
      return 0;
    case AnswerMode::MinusOne:
      return -1;
    case AnswerMode::Ok:
    case AnswerMode::Silent:
      break;
  }
  return FOptions.VersionNumber;
}

std::int32_t EmailManagerStandIn::Incoming(std::int32_t Data, const void* DataPointer,
                                           std::int32_t DataSize) {
  const std::string text = AnsiToUtf8(Bytes(DataPointer, DataSize));
  // Only data code 1 carries text that is answered; any other code is recorded with its size and
  // answered 0.
  if (Data != 1) {
    FRecord("DATA\t" + std::to_string(Data) + "\t" + std::to_string(DataSize) + "\t0");
    return 0;
  }
  const std::int32_t answer = AnswerForData();
  // While the request sent by Tick is outstanding, the first code-1 message is taken as its answer
  // and recorded as ANSWER with the request code; every later one is recorded as an entry id.
  if (FAwaitingAnswer) {
    FAwaitingAnswer = false;
    FRecord("ANSWER\t" + std::to_string(*FOptions.RequestToAddin) + "\t" + EscapeRecordField(text) +
            "\t" + std::to_string(answer));
  } else {
    FRecord("ENTRYID\t" + EscapeRecordField(text) + "\t" + std::to_string(answer));
  }
  return answer;
}

std::int32_t EmailManagerStandIn::Request(WORD Code) {
  // The requester's window is now the target: the answer goes back to it.
  if (Code != kSessionGUIDRequest) {
    FRecord("REQUEST\t" + std::to_string(Code) + "\tunknown");
    return 0;
  }
  if (FOptions.Answer == AnswerMode::Silent) {
    FRecord("REQUEST\t" + std::to_string(Code) + "\tsilent");
    return 0;
  }
  // The GUID is sent as ANSI text, and the add-in's reply to it decides this method's result.
  const std::string bytes = Utf8ToAnsi(FOptions.SessionGUID);
  const std::int32_t answer =
      FEndpoint.SendData(1, bytes.data(), static_cast<std::int32_t>(bytes.size()));
  FRecord("REQUEST\t" + std::to_string(Code) + "\t" + FOptions.SessionGUID + "\t" +
          std::to_string(answer));
  // Answers 0 when the add-in answered the GUID with 0; otherwise it answers the version number.
  return answer == 0 ? 0 : FOptions.VersionNumber;
}

void EmailManagerStandIn::Tick() {
  // Does nothing when no request was configured or the request has already gone out, so the
  // request is sent at most once.
  if (!FOptions.RequestToAddin || FRequestSent) return;
  if (!FEndpoint.LocateTarget()) return;
  FRequestSent = true;
  // The answer may come while the request is being posted.
  FAwaitingAnswer = true;
  FRecord("REQUESTED\t" + std::to_string(*FOptions.RequestToAddin));
  FEndpoint.RequestData(*FOptions.RequestToAddin, false);
}

}  // namespace kavex::tools
