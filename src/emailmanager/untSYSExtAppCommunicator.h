// The link to an external desktop application over the copy-data channel, and its Email Manager
// form: sends text, asks for text with a five-second wait, answers the partner's requests.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/windows/desktop/WinTypes.h"

namespace kavex::platform::windows {
class TimerClock;
}

namespace kavex {

class TCopyData;

class TSYSExtAppCommunicator {
 public:
  // Clock: where the request wait reads the time; the system's steady clock when null.
  explicit TSYSExtAppCommunicator(
      std::shared_ptr<const platform::windows::TimerClock> Clock = nullptr);
  virtual ~TSYSExtAppCommunicator();
  TSYSExtAppCommunicator(const TSYSExtAppCommunicator&) = delete;
  TSYSExtAppCommunicator& operator=(const TSYSExtAppCommunicator&) = delete;

  // Linked already, or the partner was found now.
  bool TargetAvailable();
  // Sends the text in the ANSI code page; a warning box tells why when the partner cannot be
  // reached, did not take it or is too old. True when it was taken.
  bool SendData(const std::string& Data);
  // Asks the partner for text and waits about five seconds for it, pumping messages; empty when
  // nothing came (with DoShowMessage a message box says why).
  std::string RequestDataSync(platform::windows::WORD Request, bool DoShowMessage);

  TCopyData& CopyData() { return *FCopyData; }
  const std::string& UserSourceName() const { return FUserSourceName; }
  void SetUserSourceName(std::string Value) { FUserSourceName = std::move(Value); }
  const std::string& UserMessageSuffix() const { return FUserMessageSuffix; }
  void SetUserMessageSuffix(std::string Value) { FUserMessageSuffix = std::move(Value); }
  const std::string& UserTargetName() const { return FUserTargetName; }
  void SetUserTargetName(std::string Value) { FUserTargetName = std::move(Value); }
  const std::string& ErrorInfo() const { return FErrorInfo; }
  bool ReceivedRequestedInfo() const { return FReceivedRequestedInfo; }
  const std::string& RequestedInfo() const { return FRequestedInfo; }
  platform::windows::WORD YieldElapsedSecs() const { return FYieldElapsedSecs; }
  std::int32_t VersionRequired() const { return FVersionRequired; }

 protected:
  // The text sent back when the partner requests something; empty here.
  virtual std::string AnswerRequest(platform::windows::WORD Request);
  // Data the partner sent without being asked, as 8-bit text; nothing is done with it here.
  virtual void ProcessIncoming(const std::string& Data);

  std::int32_t Version = 1;

 private:
  std::int32_t AnswerPartnerRequest(platform::windows::WORD Request);
  std::int32_t TakeUnrequestedData(const void* DataPointer, std::int32_t DataSize);
  std::int32_t TakeRequestedData(const void* DataPointer, std::int32_t DataSize);
  void ShowFailure(const std::string& Text) const;

  std::unique_ptr<TCopyData> FCopyData;
  bool FReceivedRequestedInfo = false;
  std::string FRequestedInfo;
  platform::windows::WORD FYieldElapsedSecs = 0;
  std::string FErrorInfo;
  std::int32_t FVersionRequired = 0;
  std::string FUserSourceName;
  std::string FUserMessageSuffix;
  std::string FUserTargetName;
  std::shared_ptr<const platform::windows::TimerClock> FClock;
};

// The link to the Kavex Email Manager: this end is ID 21, the manager ID 22.
class TSYSOutlookZelkCommunicator : public TSYSExtAppCommunicator {
 public:
  static constexpr platform::windows::WORD kAddinID = 21;
  static constexpr platform::windows::WORD kEmailManagerID = 22;
  static constexpr platform::windows::WORD kSessionGUIDRequest = 100;

  explicit TSYSOutlookZelkCommunicator(
      std::shared_ptr<const platform::windows::TimerClock> Clock = nullptr);

  // The manager's session GUID; nothing in the add-in asks for it.
  std::string RequestKavexSessionGUID();
  // Hands the Sent Items copy's entry id to the manager; an empty one gives an error box.
  void SendMailItemEntryID(const std::string& EntryID);
};

}  // namespace kavex
