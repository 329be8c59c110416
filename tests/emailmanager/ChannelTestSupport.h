// Helpers of the Email Manager link tests: a raw partner window that records what reaches it, and
// a clock that moves a second each time it is read.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/windows/desktop/Desktop.h"
#include "platform/windows/desktop/DesktopTestSupport.h"

namespace kavex::testing {

namespace win = platform::windows;

// A copy-data block as it reached a window.
struct ReceivedBlock {
  win::WPARAM sender = 0;
  win::ULONG_PTR dwData = 0;
  win::DWORD cbData = 0;
  bool nullData = false;
  std::string bytes;
};

// A plain window (not a mini window) of a class of its own, speaking the channel's wire by hand:
// it answers the ping for its ID, records copy-data blocks and requests.
class RawPartner {
 public:
  RawPartner(const std::string& title, win::WORD id, bool answersPing = true)
      : window_(title,
                [this, id, answersPing](win::UINT message, win::WPARAM wParam,
                                        win::LPARAM lParam) -> std::optional<win::LRESULT> {
                  if (message == ping_) {
                    return answersPing && wParam == id ? std::optional<win::LRESULT>(id) : 0;
                  }
                  if (message == request_) {
                    requests.push_back(
                        {static_cast<win::WORD>(wParam), static_cast<win::HWND>(lParam)});
                    return 1;
                  }
                  if (message == win::WM_COPYDATA) {
                    const auto* record = reinterpret_cast<const win::COPYDATASTRUCT*>(lParam);
                    ReceivedBlock block{
                        wParam, record->dwData, record->cbData, record->lpData == nullptr, {}};
                    if (record->lpData)
                      block.bytes.assign(static_cast<const char*>(record->lpData), record->cbData);
                    blocks.push_back(block);
                    return answer;
                  }
                  return std::nullopt;
                }) {}

  win::HWND hwnd() const { return window_.hwnd(); }

  struct Request {
    win::WORD code;
    win::HWND requester;
  };
  std::vector<ReceivedBlock> blocks;
  std::vector<Request> requests;
  win::LRESULT answer = 1;

 private:
  win::UINT ping_ = win::RegisterWindowMessage("Vimbo.Ze.Software.CopyData");
  win::UINT request_ = win::RegisterWindowMessage("Vimbo.Ze.Software.CopyData.Request");
  win::testing::TestWindow window_;
};

// Each reading is a second later than the one before, so a wait measured on it ends without any
// real time passing.
class SteppingClock final : public win::TimerClock {
 public:
  std::chrono::milliseconds Now() const override { return std::chrono::milliseconds(now_ += 1000); }
  bool MovesByItself() const override { return true; }

 private:
  mutable std::atomic<std::int64_t> now_{0};
};

}  // namespace kavex::testing
