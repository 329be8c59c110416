// TSYSExtAppCommunicator and TSYSOutlookZelkCommunicator: sending, the request wait, the answers.
#include "src/emailmanager/untSYSExtAppCommunicator.h"

#include <algorithm>
#include <chrono>
#include <string_view>

#include "platform/ui/PromptService.h"
#include "platform/windows/desktop/Desktop.h"
#include "runtime/AnsiText.h"
#include "src/emailmanager/untCopyData.h"

namespace kavex {

namespace ui = platform::ui;
namespace win = platform::windows;

namespace {

// The line break of the link's messages: a line feed, then a carriage return.
constexpr std::string_view kLineBreak = "\n\r";
// The wait ends once the elapsed whole seconds reach this value; elapsed time is truncated to
// seconds, so a wait with no answer runs until the clock shows 5 full seconds, plus one pump step.
constexpr win::WORD kRequestWaitSecs = 5;
// How long one idle wait between pump steps may last; data arrives as a sent message, which is
// answered during the wait but does not end it.
constexpr win::DWORD kIdleWaitMs = 10;

// True for empty text and for text made only of codes 0 to 32, so a suffix of spaces adds no extra
// line to the warning.
bool IsBlank(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) <= ' '; });
}

// A null pointer or a size of zero or less gives empty text, so an empty WM_COPYDATA payload reads
// as "".
std::string Bytes(const void* DataPointer, std::int32_t DataSize) {
  if (DataPointer == nullptr || DataSize <= 0) return {};
  return std::string(static_cast<const char*>(DataPointer), static_cast<std::size_t>(DataSize));
}

}  // namespace

// Both handlers capture this; FCopyData is owned here and destroyed with the communicator, so the
// endpoint never calls back into a destroyed object.
TSYSExtAppCommunicator::TSYSExtAppCommunicator(std::shared_ptr<const win::TimerClock> Clock)
    : FCopyData(std::make_unique<TCopyData>()),
      FUserSourceName("Source"),
      FUserTargetName("Target"),
      FClock(Clock ? std::move(Clock) : std::make_shared<win::SteadyTimerClock>()) {
  // The handler's return value goes back to the partner as the reply to its request: Version, or 0
  // when answering failed.
  FCopyData->SetOnRequest(
      [this](TCopyData&, win::WORD Request) { return AnswerPartnerRequest(Request); });
  // This handler serves data the partner sends on its own; RequestDataSync swaps it out only for
  // the length of its wait.
  FCopyData->SetOnIncoming(
      [this](TCopyData&, std::int32_t, const void* DataPointer, std::int32_t DataSize) {
        return TakeUnrequestedData(DataPointer, DataSize);
      });
}

TSYSExtAppCommunicator::~TSYSExtAppCommunicator() = default;

bool TSYSExtAppCommunicator::TargetAvailable() {
  // StillLinked is checked first, so the search for the partner window runs only when the link is
  // not already up.
  return FCopyData->StillLinked() || FCopyData->LocateTarget();
}

void TSYSExtAppCommunicator::ShowFailure(const std::string& Text) const {
  ui::MessageDlg(Text, ui::PromptKind::Warning, ui::Buttons::OK);
}

bool TSYSExtAppCommunicator::SendData(const std::string& Data) {
  // The text is converted before the availability check, even though it is only used once the
  // partner is found.
  const std::string bytes = Utf8ToAnsi(Data);
  if (!TargetAvailable()) {
    std::string text = "Could not communicate from " + FUserSourceName + " to " + FUserTargetName +
                       "." + std::string(kLineBreak) + "Make sure " + FUserTargetName +
                       " is running.";
    // The suffix goes on its own line only when it has a character above code 32.
    if (!IsBlank(FUserMessageSuffix)) text += std::string(kLineBreak) + FUserMessageSuffix;
    ShowFailure(text);
    return false;
  }
  const std::int32_t answer =
      FCopyData->SendData(1, bytes.data(), static_cast<std::int32_t>(bytes.size()));
  if (answer == 0) {
    ShowFailure(FUserTargetName + " failed to perform operation requested by " + FUserSourceName +
                ".");
    return false;
  }
  // FVersionRequired starts at 0, so with that value only a negative reply fails this check.
  if (answer < FVersionRequired) {
    ShowFailure(FUserTargetName + " needs to be updated to a newer build" +
                std::string(kLineBreak) + "to communicate with this version of " + FUserSourceName +
                "." + std::string(kLineBreak) + "Please contact Kavex support.");
    return false;
  }
  return true;
}

std::string TSYSExtAppCommunicator::RequestDataSync(win::WORD Request, bool DoShowMessage) {
  // The three result fields are reset first, so nothing left from an earlier request can end this
  // wait or be returned.
  FYieldElapsedSecs = 0;
  FRequestedInfo.clear();
  FReceivedRequestedInfo = false;
  if (!TargetAvailable()) {
    FErrorInfo = "Could not connect";
  } else {
    // The answer comes by WM_COPYDATA; the usual handler is back in place however the wait ends.
    struct RestoreIncoming {
      TCopyData& endpoint;
      TIncomingDataEvent previous;
      ~RestoreIncoming() { endpoint.SetOnIncoming(std::move(previous)); }
    } restore{*FCopyData, FCopyData->OnIncoming()};
    FCopyData->SetOnIncoming(
        [this](TCopyData&, std::int32_t, const void* DataPointer, std::int32_t DataSize) {
          return TakeRequestedData(DataPointer, DataSize);
        });
    FCopyData->RequestData(Request, false);

    const auto start = FClock->Now();
    for (;;) {
      const auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(FClock->Now() - start);
      // The clamp keeps a very long wait from wrapping around when narrowed to the 16-bit field.
      FYieldElapsedSecs =
          static_cast<win::WORD>(std::clamp<std::int64_t>(elapsed.count(), 0, 0xFFFF));
      // One message is pumped before the checks, so an answer delivered during that step ends the
      // loop on the same pass.
      const bool quit = PumpMessageStep();
      if (quit || FReceivedRequestedInfo || FYieldElapsedSecs >= kRequestWaitSecs) break;
      win::MsgWaitForInput(kIdleWaitMs);
    }
    // This tests elapsed seconds of 5 or more. A quit seen at 2 seconds leaves FErrorInfo as it
    // was; reaching 5 seconds sets "Timed out".
    if (FYieldElapsedSecs > kRequestWaitSecs - 1) FErrorInfo = "Timed out";
  }
  const std::string result = FRequestedInfo;
  // Only an empty result triggers the message, so an answer that arrives but is empty also counts
  // as a failure.
  if (DoShowMessage && result.empty()) {
    ui::ShowMessage("Failed to communicate with " + FUserTargetName + " - " + FErrorInfo + "." +
                    std::string(kLineBreak) + "Make sure " + FUserTargetName + " is up.");
  }
  return result;
}

std::string TSYSExtAppCommunicator::AnswerRequest(win::WORD) { return {}; }

void TSYSExtAppCommunicator::ProcessIncoming(const std::string&) {}

std::int32_t TSYSExtAppCommunicator::AnswerPartnerRequest(win::WORD Request) {
  // The answer text goes out as a separate send. If that send fails, SendData has already shown
  // its warning, and the partner gets 0.
  return SendData(AnswerRequest(Request)) ? Version : 0;
}

std::int32_t TSYSExtAppCommunicator::TakeUnrequestedData(const void* DataPointer,
                                                         std::int32_t DataSize) {
  // Unrequested data reaches ProcessIncoming as raw 8-bit text, while requested data is converted
  // to UTF-8.
  ProcessIncoming(Bytes(DataPointer, DataSize));
  return Version;
}

std::int32_t TSYSExtAppCommunicator::TakeRequestedData(const void* DataPointer,
                                                       std::int32_t DataSize) {
  FRequestedInfo = AnsiToUtf8(Bytes(DataPointer, DataSize));
  // Setting this flag is what ends the loop in RequestDataSync.
  FReceivedRequestedInfo = true;
  return Version;
}

TSYSOutlookZelkCommunicator::TSYSOutlookZelkCommunicator(
    std::shared_ptr<const win::TimerClock> Clock)
    : TSYSExtAppCommunicator(std::move(Clock)) {
  CopyData().SetID(kAddinID);
  CopyData().SetTargetID(kEmailManagerID);
  SetUserTargetName("Kavex Email Manager");
  SetUserSourceName("Outlook COM Add-In");
  // This line must come after the source name is set, because the suffix copies UserSourceName at
  // this point.
  SetUserMessageSuffix("Make sure Outlook has the correct version of " + UserSourceName() + ".");
}

std::string TSYSOutlookZelkCommunicator::RequestKavexSessionGUID() {
  return RequestDataSync(kSessionGUIDRequest, true);
}

void TSYSOutlookZelkCommunicator::SendMailItemEntryID(const std::string& EntryID) {
  // An empty id gets an error box and nothing is sent; for any other id, SendData's own warnings
  // cover failures.
  if (EntryID.empty()) {
    ui::MessageDlg("Invalid EntryID", ui::PromptKind::Error, ui::Buttons::OK);
    return;
  }
  SendData(EntryID);
}

}  // namespace kavex
