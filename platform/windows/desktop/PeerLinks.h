// A thread's connections to the endpoints of other processes: sends a message to a window of
// another process and waits for its answer (answering what is sent to the thread meanwhile), and
// posts messages (one connection per endpoint for posts, so they arrive in order).
#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/windows/desktop/UniqueFd.h"
#include "platform/windows/desktop/WinTypes.h"
#include "platform/windows/desktop/WindowRecord.h"

namespace kavex::platform::windows::desktop {

class ThreadQueue;

class PeerLinks {
 public:
  explicit PeerLinks(ThreadQueue& queue) : queue_(queue) {}

  using Deadline = std::optional<std::chrono::steady_clock::time_point>;
  // ERROR_SUCCESS with the window's answer in result, or why there is none (ERROR_TIMEOUT,
  // ERROR_INVALID_WINDOW_HANDLE when the window or its process is gone).
  DWORD Send(const WindowRecord& target, UINT message, WPARAM wParam, LPARAM lParam,
             const COPYDATASTRUCT* copyData, UINT flags, Deadline deadline, LRESULT& result);
  DWORD Post(const WindowRecord& target, UINT message, WPARAM wParam, LPARAM lParam);
  void Clear() { links_.clear(); }

 private:
  struct Link {
    UniqueFd post;
    std::vector<UniqueFd> idle;  // connections for sends, each carrying one send at a time
  };
  // A verified connection to the target's endpoint, or the reason there is none.
  DWORD Connect(const WindowRecord& target, bool answerSent, Deadline deadline, UniqueFd& out);

  ThreadQueue& queue_;
  std::map<std::string, Link> links_;
};

}  // namespace kavex::platform::windows::desktop
