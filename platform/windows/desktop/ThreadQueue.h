// A thread's message queue: messages sent to its windows by other threads and processes (answered
// when the thread calls a message function), posted messages, the quit request and its timers, with
// descriptors that tell when there is something to pump.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/windows/desktop/PeerLinks.h"
#include "platform/windows/desktop/Timers.h"
#include "platform/windows/desktop/UniqueFd.h"
#include "platform/windows/desktop/WinTypes.h"

namespace kavex::platform::windows::desktop {

// A message sent to a window of another thread or process, waiting for the owner thread.
class SentMessage {
 public:
  using AnswerFn = std::function<void(LRESULT result, DWORD status)>;
  SentMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, AnswerFn answer)
      : hwnd(hwnd), message(message), wParam(wParam), lParam(lParam), answer_(std::move(answer)) {}
  // A message never answered tells the sender its window is gone.
  ~SentMessage() { Answer(0, ERROR_INVALID_WINDOW_HANDLE); }
  SentMessage(const SentMessage&) = delete;
  SentMessage& operator=(const SentMessage&) = delete;

  // Only the first answer counts.
  void Answer(LRESULT result, DWORD status) {
    if (auto answer = std::exchange(answer_, nullptr)) answer(result, status);
  }

  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  bool copyData = false;  // WM_COPYDATA: the receiver gets a record pointing to bytes
  ULONG_PTR dwData = 0;
  std::vector<std::byte> bytes;

 private:
  AnswerFn answer_;
};

class ThreadQueue : public std::enable_shared_from_this<ThreadQueue> {
 public:
  // The calling thread's queue, made on first use; it ends with the thread, destroying the
  // thread's windows.
  static std::shared_ptr<ThreadQueue> Current();

  ThreadQueue();
  ~ThreadQueue();
  ThreadQueue(const ThreadQueue&) = delete;
  ThreadQueue& operator=(const ThreadQueue&) = delete;

  DWORD ThreadId() const { return threadId_; }
  // Readable while the thread has something to pump.
  int PumpDescriptor() const { return epoll_.Get(); }

  // From any thread. False when the thread has ended (the message is dropped or answered 0).
  bool PushSent(std::shared_ptr<SentMessage> message);
  bool PushPosted(const MSG& message);
  // Wakes the thread's waits (an answer to its send arrived, or the timer clock moved).
  void Wake();

  // The owner thread only.
  void PostQuit(int exitCode);
  // Answers every message sent to the thread so far; true when there was one.
  bool ProcessSentMessages();
  bool Peek(MSG& message, HWND filter, UINT first, UINT last, UINT flags);
  // Waits for a message; false for WM_QUIT.
  bool Get(MSG& message, HWND filter, UINT first, UINT last);
  // Waits (answering sent messages) until a message can be taken; false when timeout passed first.
  bool WaitForInput(std::optional<std::chrono::milliseconds> timeout);

  // A wait in which the thread keeps answering messages sent to it: call PrepareWait, check what is
  // waited for, then Sleep; repeat.
  void PrepareWait(bool answerSent);
  // Sleeps until something arrives for the thread, fd (when >= 0) shows one of events, or timeoutMs
  // (-1: no limit) passes. Returns fd's events.
  short Sleep(int fd, short events, int timeoutMs);

  UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc);
  bool KillTimer(HWND hwnd, UINT_PTR id);
  void KillWindowTimers(HWND hwnd);
  // DispatchMessage of a WM_TIMER that names a timer procedure; false when the timer is gone.
  bool CallTimerProc(const MSG& message);
  // The timer clock moved: wake the thread when one of its timers fell due.
  void TimeMoved();

  PeerLinks& Links() { return links_; }

  // The thread is ending: its windows go, messages still sent to it are answered 0.
  void Shutdown();

 private:
  struct Timer {
    HWND hwnd = 0;
    UINT_PTR id = 0;
    std::int64_t interval = 0;
    std::int64_t due = 0;
    TIMERPROC proc;
    LPARAM token = 0;
  };

  static bool Matches(HWND hwnd, UINT message, HWND filter, UINT first, UINT last);
  void SyncLocked(std::int64_t now);
  void SetLevel(int fd, bool& signalled, bool wanted);
  void Pulse();
  std::int64_t MsUntilNextTimer(std::int64_t now) const;

  const DWORD threadId_;
  std::mutex mutex_;
  bool ended_ = false;
  std::deque<std::shared_ptr<SentMessage>> sent_;
  std::deque<MSG> posted_;
  std::optional<int> quitCode_;
  std::vector<Timer> timers_;
  UINT_PTR nextThreadTimerId_ = 0x7FF0;
  LPARAM nextTimerToken_ = 1;

  UniqueFd epoll_;        // the pump descriptor: sentEvent_, postedEvent_, timerFd_
  UniqueFd sentEvent_;    // set while sent messages wait
  UniqueFd postedEvent_;  // set while a posted message, the quit request or a due timer waits
  UniqueFd timerFd_;      // fires when the next timer falls due (clocks that move by themselves)
  UniqueFd arrival_;      // pulsed on every change; the thread's own waits sleep on it
  bool sentSignalled_ = false;
  bool postedSignalled_ = false;

  PeerLinks links_;
};

}  // namespace kavex::platform::windows::desktop
