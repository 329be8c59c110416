// TCopyData: locating and pinging the partner, sending, requesting, and answering the partner.
#include "src/emailmanager/untCopyData.h"

#include <stdexcept>
#include <string>

#include "platform/windows/desktop/Desktop.h"
#include "src/emailmanager/untCopyDataDebug.h"
#include "src/emailmanager/untMessageStream.h"

namespace kavex {

namespace win = platform::windows;

namespace {

// Category and subcategory of every record this endpoint sends through Debug.
constexpr std::string_view kDebugCategory = "TCopyData";
constexpr std::string_view kDebugSubCategory = "Connection";

// Upper-case words, as they appear in the debug texts.
std::string Text(bool value) { return value ? "TRUE" : "FALSE"; }

// A partner that stops answering (hung, or stopped) must not freeze Outlook: an exchange waits a
// bounded time and then counts as no answer, as a missing window does.
constexpr win::UINT kPingTimeoutMs = 2000;
// A data send gets longer than the 2000 ms ping, because the partner answers only after its
// handler has dealt with the bytes.
constexpr win::UINT kSendTimeoutMs = 10000;

// A failed or timed-out send gives 0, the same as a partner that answers 0, so callers cannot tell
// the two apart.
LRESULT BoundedSend(HWND target, win::UINT message, WPARAM wParam, LPARAM lParam,
                    win::UINT timeoutMs) {
  LRESULT answer = 0;
  if (!win::SendMessageTimeout(target, message, wParam, lParam, win::SMTO_NORMAL, timeoutMs,
                               &answer))
    return 0;
  return answer;
}

}  // namespace

// RegisterWindowMessage gives the same number for the same name in every process, so both partners
// agree on the ping and request numbers without exchanging them.
TCopyData::TCopyData()
    : TMiniWin(kCopyDataTitlePrefix),
      FPingMessage(win::RegisterWindowMessage(kCopyDataPingMessage)),
      FRequestMessage(win::RegisterWindowMessage(kCopyDataRequestMessage)),
      FHereMessage(win::RegisterWindowMessage(kCopyDataHereMessage)) {}

void TCopyData::Debug(std::uint8_t Level, std::string_view Text) const {
  // The debug endpoint has FDebugMsg off. Otherwise CopyDataDebug, through StillLinked, would call
  // Debug and so CopyDataDebug again without end.
  if (FDebugMsg) CopyDataDebug(Level, kDebugCategory, kDebugSubCategory, Text);
}

bool TCopyData::LocateTarget() {
  Debug(2, std::to_string(ID()) + " Location " + std::to_string(FTargetID));
  // A window is found by title alone, so the ping then checks it: the partner answers only when
  // the ID asked for is its own ID. Example: TargetID 7771 looks for the title ending "#7771" and
  // needs 7771 back.
  FTarget = win::FindWindow(nullptr, TitleForID(FTargetID).c_str());
  if (FTarget != 0 &&
      BoundedSend(FTarget, FPingMessage, FTargetID, 0, kPingTimeoutMs) != FTargetID) {
    FTarget = 0;
  }
  Debug(3, "Target Located: " + Text(FTarget != 0) + " (" + std::to_string(FTargetID) + ")");
  return FTarget != 0;
}

bool TCopyData::StillLinked() {
  // With no target there is nobody to answer, whatever the partner's ID.
  const bool linked =
      FTarget != 0 && BoundedSend(FTarget, FPingMessage, FTargetID, 0, kPingTimeoutMs) == FTargetID;
  Debug(4, std::to_string(ID()) + " linked to " + std::to_string(FTargetID) + " (" + Text(linked) +
               ")");
  return linked;
}

std::int32_t TCopyData::SendData(std::int32_t Data, const void* DataPointer,
                                 std::int32_t SizeOfData) {
  if (SizeOfData < 0) throw std::invalid_argument("SendData: the byte count cannot be negative");
  Debug(2, std::to_string(ID()) + " sending to " + std::to_string(FTargetID) + " (" +
               std::to_string(Data) + ")");
  win::COPYDATASTRUCT record;
  // Widened through intptr_t, so a negative Data is sign-extended. WndMethod narrows it back
  // through uint32, so -1 arrives as -1.
  record.dwData = static_cast<win::ULONG_PTR>(static_cast<std::intptr_t>(Data));
  // A null pointer always sends a count of 0, whatever SizeOfData says.
  record.cbData = DataPointer == nullptr ? 0 : static_cast<win::DWORD>(SizeOfData);
  record.lpData = const_cast<void*>(DataPointer);
  // The wParam carries this endpoint's window, so the receiver knows where the bytes came from.
  const LRESULT answer = BoundedSend(FTarget, win::WM_COPYDATA, WinHandle(),
                                     reinterpret_cast<LPARAM>(&record), kSendTimeoutMs);
  // Only the low 32 bits of the partner's answer are kept.
  return static_cast<std::int32_t>(answer);
}

void TCopyData::RequestData(WORD Request, bool Wait) {
  Debug(2, std::to_string(ID()) + " requesting from " + std::to_string(FTargetID) + " (" +
               std::to_string(Request) + ")");
  // No request is posted to a target that fails the ping.
  if (!StillLinked()) return;
  // Cleared before posting, so data that came in earlier does not end the wait.
  FGotStuff = false;
  // Posted rather than sent. The partner answers later with a WM_COPYDATA to the window in lParam,
  // which DoIncoming records by setting FGotStuff.
  win::PostMessage(FTarget, FRequestMessage, Request, static_cast<LPARAM>(WinHandle()));
  // Without Wait, only this one pump step runs, dispatching whatever is already queued.
  bool quit = PumpMessageStep();
  while (Wait && !quit && !FGotStuff) {
    // Data arrives as a sent message, answered while waiting; a short wait notices it soon.
    win::MsgWaitForInput(10);
    quit = PumpMessageStep();
  }
}

void TCopyData::ReadStream(TMessageStream& Stream, const void* DataPointer, std::int32_t Size) {
  if (Size < 0) throw std::invalid_argument("ReadStream: the byte count cannot be negative");
  Stream.Clear();
  // The stream was cleared first, so no pointer or no bytes leaves it empty at position 0.
  if (DataPointer == nullptr || Size == 0) return;
  Stream.SetSize(Size);
  Stream.SetPosition(0);
  // The copy is written at position 0 over the zeroed bytes SetSize made. Position is then reset
  // so reading starts at the front.
  Stream.WriteBuffer(DataPointer, static_cast<std::size_t>(Size));
  Stream.SetPosition(0);
}

std::int32_t TCopyData::WriteStream(std::int32_t Data, TMessageStream& Stream) {
  const std::int32_t answer =
      SendData(Data, Stream.Memory(), static_cast<std::int32_t>(Stream.Size()));
  Stream.SetPosition(0);
  return answer;
}

std::int32_t TCopyData::DoRequest(WORD Request) {
  // A copy, so a handler that replaces OnRequest keeps its own call alive. With no handler the
  // request is answered 0.
  const TRequestDataEvent handler = FOnRequest;
  return handler ? handler(*this, Request) : 0;
}

std::int32_t TCopyData::DataFilter(std::int32_t, const void*, std::int32_t) { return 0; }

std::int32_t TCopyData::DoIncoming(std::int32_t Data, const void* DataPointer, std::int32_t Size) {
  Debug(2, "Received Data (" + std::to_string(ID()) + ")");
  // The filter's answer stands only when no OnIncoming handler is set; the handler's answer
  // replaces it.
  std::int32_t result = DataFilter(Data, DataPointer, Size);
  const TIncomingDataEvent handler = FOnIncoming;
  if (handler) result = handler(*this, Data, DataPointer, Size);
  // Set after the handler, so RequestData's wait ends only once the handler has run.
  FGotStuff = true;
  return result;
}

LRESULT TCopyData::WndMethod(UINT Msg, WPARAM WParam, LPARAM LParam) {
  // The base runs first for every message, so OnMessage sees copy-data, ping and request messages
  // too. Its answer is used only for other messages.
  const LRESULT inherited = TMiniWin::WndMethod(Msg, WParam, LParam);
  if (Msg == win::WM_COPYDATA) {
    // A copy-data message without its record carries nothing to take.
    if (LParam == 0) return 0;
    const auto* record = reinterpret_cast<const win::COPYDATASTRUCT*>(LParam);
    return DoIncoming(static_cast<std::int32_t>(static_cast<std::uint32_t>(record->dwData)),
                      record->cbData == 0 ? nullptr : record->lpData,
                      static_cast<std::int32_t>(record->cbData));
  }
  // A ping for another ID falls through to the base answer, which LocateTarget and StillLinked
  // treat as no match.
  if (Msg == FPingMessage && WParam == ID()) return ID();
  if (Msg == FRequestMessage) {
    // The requester becomes the target, so the OnRequest handler can answer with SendData to it.
    FTarget = static_cast<HWND>(LParam);
    return DoRequest(static_cast<WORD>(WParam));
  }
  return inherited;
}

bool PumpMessageStep() {
  win::MSG message;
  // Drains the whole queue without waiting; PeekMessage returns false as soon as it is empty.
  while (win::PeekMessage(&message, 0, 0, 0, win::PM_REMOVE)) {
    if (message.message == win::WM_QUIT) {
      // WM_QUIT is posted again so the outer message loop still sees it and ends with the same
      // exit code.
      win::PostQuitMessage(static_cast<int>(message.wParam));
      return true;
    }
    win::TranslateMessage(&message);
    win::DispatchMessage(&message);
  }
  return false;
}

}  // namespace kavex
