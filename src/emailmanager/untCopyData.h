// TCopyData: an endpoint of the copy-data window channel. It finds its partner by the partner's
// window title, checks it with a ping, sends bytes with WM_COPYDATA and asks for data by request.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "src/emailmanager/untMiniWin.h"

namespace kavex {

class TMessageStream;

inline constexpr std::string_view kCopyDataTitlePrefix = "Vimbo Ze Software CopyData: #";
// The registered messages: the ping (wParam: the ID asked for), the request (wParam: the request
// code, lParam: the requester's window) and one registered but not used.
inline constexpr std::string_view kCopyDataPingMessage = "Vimbo.Ze.Software.CopyData";
inline constexpr std::string_view kCopyDataRequestMessage = "Vimbo.Ze.Software.CopyData.Request";
inline constexpr std::string_view kCopyDataHereMessage = "Vimbo.Ze.Software.CopyData.Here";

class TCopyData;

// Received data: the 32-bit Data value, the bytes (null when none) and their count; the answer
// goes back to the sender.
using TIncomingDataEvent = std::function<std::int32_t(
    TCopyData& Sender, std::int32_t Data, const void* DataPointer, std::int32_t DataSize)>;
// A request from a partner, which has become the target; the answer is the message's result.
using TRequestDataEvent = std::function<std::int32_t(TCopyData& Sender, WORD Request)>;

class TCopyData : public TMiniWin {
 public:
  // The window carries the CopyData title for ID 1 while ID is still 0; the partner's ID is 1.
  TCopyData();

  bool GotStuff() const { return FGotStuff; }
  // Whether the endpoint reports its own events to the debug channel; True after creation.
  bool DebugMsg() const { return FDebugMsg; }
  void SetDebugMsg(bool Value) { FDebugMsg = Value; }
  const TIncomingDataEvent& OnIncoming() const { return FOnIncoming; }
  void SetOnIncoming(TIncomingDataEvent Value) { FOnIncoming = std::move(Value); }
  const TRequestDataEvent& OnRequest() const { return FOnRequest; }
  void SetOnRequest(TRequestDataEvent Value) { FOnRequest = std::move(Value); }
  HWND Target() const { return FTarget; }
  void SetTarget(HWND Value) { FTarget = Value; }
  WORD TargetID() const { return FTargetID; }
  void SetTargetID(WORD Value) { FTargetID = Value; }

  UINT PingMessage() const { return FPingMessage; }
  UINT RequestMessage() const { return FRequestMessage; }
  UINT HereMessage() const { return FHereMessage; }

  // Finds the window titled for TargetID and keeps it as the target when it answers the ping.
  virtual bool LocateTarget();
  // Whether the target answers the ping for TargetID with TargetID.
  virtual bool StillLinked();
  // Sends the bytes by WM_COPYDATA (dwData = Data; a zero count when DataPointer is null) and
  // yields the partner's answer, 0 when there is no partner. Throws std::invalid_argument for a
  // negative size.
  virtual std::int32_t SendData(std::int32_t Data, const void* DataPointer,
                                std::int32_t SizeOfData);
  // Posts the request to a linked target, pumps once and, with Wait, until data has arrived or a
  // quit message was met. Nothing happens when the target does not answer.
  virtual void RequestData(WORD Request, bool Wait);
  // The stream holds a copy of the bytes, at position 0.
  virtual void ReadStream(TMessageStream& Stream, const void* DataPointer, std::int32_t Size);
  // Sends the whole stream, then moves it to position 0.
  virtual std::int32_t WriteStream(std::int32_t Data, TMessageStream& Stream);

  LRESULT WndMethod(UINT Msg, WPARAM WParam, LPARAM LParam) override;

 protected:
  virtual std::int32_t DoRequest(WORD Request);
  // Filters received data before OnIncoming; yields 0 here.
  virtual std::int32_t DataFilter(std::int32_t Data, const void* DataPointer, std::int32_t Size);
  virtual std::int32_t DoIncoming(std::int32_t Data, const void* DataPointer, std::int32_t Size);

 private:
  void Debug(std::uint8_t Level, std::string_view Text) const;

  bool FGotStuff = false;
  bool FDebugMsg = true;
  TIncomingDataEvent FOnIncoming;
  TRequestDataEvent FOnRequest;
  HWND FTarget = 0;
  WORD FTargetID = 1;
  UINT FPingMessage = 0;
  UINT FRequestMessage = 0;
  UINT FHereMessage = 0;
};

// One step of the thread's message pump: every waiting message is dispatched in order; a quit
// message is posted again (with its exit code) and ends the step with True. False when the queue
// ran empty.
bool PumpMessageStep();

}  // namespace kavex
