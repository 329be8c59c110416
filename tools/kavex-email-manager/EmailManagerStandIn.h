// The stand-in Kavex Email Manager: the endpoint for ID 22 that takes entry ids, answers the
// session GUID request and can itself ask the add-in (ID 21) for something; it records every event.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "src/emailmanager/untCopyData.h"

namespace kavex::tools {

// How the stand-in answers: its version, 0 (not done), -1 (too old), or no answer to requests.
enum class AnswerMode { Ok, Zero, MinusOne, Silent };

struct EmailManagerOptions {
  AnswerMode Answer = AnswerMode::Ok;
  std::int32_t VersionNumber = 1;
  std::string SessionGUID;             // the registry text form
  std::optional<WORD> RequestToAddin;  // asked of the add-in once its window answers
};

class EmailManagerStandIn {
 public:
  static constexpr WORD kManagerID = 22;
  static constexpr WORD kAddinID = 21;
  static constexpr WORD kSessionGUIDRequest = 100;

  // Record: called with every line of the record ("KIND\tvalue..."), tabs and line breaks escaped.
  EmailManagerStandIn(EmailManagerOptions Options, std::function<void(const std::string&)> Record);

  // Sends the request to the add-in once its window is there; called from a timer.
  void Tick();
  HWND WinHandle() const { return FEndpoint.WinHandle(); }

 private:
  std::int32_t Incoming(std::int32_t Data, const void* DataPointer, std::int32_t DataSize);
  std::int32_t Request(WORD Request);
  std::int32_t AnswerForData() const;

  EmailManagerOptions FOptions;
  std::function<void(const std::string&)> FRecord;
  TCopyData FEndpoint;
  bool FRequestSent = false;
  bool FAwaitingAnswer = false;
};

// Escapes backslash, tab, line feed and carriage return so one event stays on one line.
std::string EscapeRecordField(const std::string& text);

}  // namespace kavex::tools
