// GetMessage and DispatchMessage, woken by a timer that looks for a stop request and the time.
#include "tools/message-loop/MessageLoop.h"

#include <stdexcept>

#include "platform/windows/desktop/Messages.h"
#include "platform/windows/desktop/Timers.h"
#include "platform/windows/system/StopSignals.h"

namespace kavex::tools {
namespace {

namespace windows = platform::windows;

// How often the loop looks for a stop request between messages.
constexpr windows::UINT kStopCheckMs = 100;

}  // namespace

TLoopEnd RunMessageLoop(std::optional<std::chrono::milliseconds> limit) {
  const auto deadline =
      limit ? std::optional(std::chrono::steady_clock::now() + *limit) : std::nullopt;
  TLoopEnd end = TLoopEnd::Quit;
  const windows::UINT_PTR timer = windows::SetTimer(
      0, 0, kStopCheckMs,
      [&end, deadline](windows::HWND, windows::UINT, windows::UINT_PTR, windows::DWORD) {
        if (end != TLoopEnd::Quit) return;  // the quit is on its way
        if (windows::WaitForStopSignal(std::chrono::milliseconds(0))) {
          end = TLoopEnd::Stopped;
        } else if (deadline && std::chrono::steady_clock::now() >= *deadline) {
          end = TLoopEnd::TimeUp;
        } else {
          return;
        }
        windows::PostQuitMessage(0);
      });
  if (timer == 0) throw std::runtime_error("the message loop's timer cannot be set");
  windows::MSG message;
  while (windows::GetMessage(&message, 0, 0, 0)) {
    windows::TranslateMessage(&message);
    windows::DispatchMessage(&message);
  }
  windows::KillTimer(0, timer);
  return end;
}

}  // namespace kavex::tools
