// A thread's message queue and its pump.
#include "platform/windows/desktop/ThreadQueue.h"

#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include "platform/windows/desktop/DesktopError.h"
#include "platform/windows/desktop/Session.h"
#include "platform/windows/desktop/WindowRecord.h"

namespace kavex::platform::windows::desktop {

namespace {

// Its destructor runs at thread exit through the thread_local below and shuts the thread's queue
// down.
struct QueueHolder {
  std::shared_ptr<ThreadQueue> queue;
  QueueHolder() = default;
  QueueHolder(const QueueHolder&) = delete;
  QueueHolder& operator=(const QueueHolder&) = delete;
  ~QueueHolder() {
    if (queue) queue->Shutdown();
  }
};

thread_local QueueHolder tHolder;

// Non-blocking, so Drain returns with EAGAIN instead of blocking when the counter is already zero.
UniqueFd MakeEvent() { return UniqueFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)); }

void Drain(int fd) {
  std::uint64_t count;
  // One read returns the whole eventfd counter and resets it to zero. Only EINTR is retried.
  while (::read(fd, &count, sizeof count) < 0 && errno == EINTR) {
  }
}

void Raise(int fd) {
  const std::uint64_t one = 1;
  // Adds 1 to the eventfd counter, making it readable until the next drain.
  while (::write(fd, &one, sizeof one) < 0 && errno == EINTR) {
  }
}

// Delivers a message sent by another thread or process to its window, which belongs to this thread.
void Deliver(const ThreadQueue& self, SentMessage& message) {
  const auto window = Session::Get().FindWindowObject(message.hwnd);
  // A window that is gone, or that now belongs to another thread's queue, is answered as an
  // invalid handle without calling any procedure.
  if (!window || window->ownerKey != &self) {
    message.Answer(0, ERROR_INVALID_WINDOW_HANDLE);
    return;
  }
  LPARAM lParam = message.lParam;
  // The record lives on this frame for the duration of the procedure call. lParam points to it, so
  // the procedure sees a COPYDATASTRUCT over the bytes that arrived with the message.
  COPYDATASTRUCT record;
  if (message.copyData) {
    record.dwData = message.dwData;
    record.cbData = static_cast<DWORD>(message.bytes.size());
    record.lpData = message.bytes.empty() ? nullptr : message.bytes.data();
    lParam = reinterpret_cast<LPARAM>(&record);
  }
  LRESULT result = 0;
  try {
    result = window->proc(message.hwnd, message.message, message.wParam, lParam);
  } catch (...) {
    message.Answer(0, ERROR_SUCCESS);  // the sender is released before the error goes on
    throw;
  }
  message.Answer(result, ERROR_SUCCESS);
}

}  // namespace

// Created lazily on the thread's first call and registered with the session. The holder keeps it
// alive until the thread exits.
std::shared_ptr<ThreadQueue> ThreadQueue::Current() {
  if (!tHolder.queue) {
    auto queue = std::make_shared<ThreadQueue>();
    Session::Get().AddQueue(queue);
    tHolder.queue = std::move(queue);
  }
  return tHolder.queue;
}

ThreadQueue::ThreadQueue()
    : threadId_(static_cast<DWORD>(::gettid())),
      epoll_(::epoll_create1(EPOLL_CLOEXEC)),
      sentEvent_(MakeEvent()),
      postedEvent_(MakeEvent()),
      timerFd_(::timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK)),
      arrival_(MakeEvent()),
      links_(*this) {
  if (!epoll_.Valid() || !sentEvent_.Valid() || !postedEvent_.Valid() || !timerFd_.Valid() ||
      !arrival_.Valid()) {
    throw DesktopError(std::string("cannot make a message queue: ") + std::strerror(errno));
  }
  // Only these three descriptors go into the epoll set, so it turns readable when sent, posted or
  // timer input is pending. arrival_ is watched directly by Sleep.
  for (const int fd : {sentEvent_.Get(), postedEvent_.Get(), timerFd_.Get()}) {
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = fd;
    if (::epoll_ctl(epoll_.Get(), EPOLL_CTL_ADD, fd, &event) != 0) {
      throw DesktopError(std::string("cannot make a message queue: ") + std::strerror(errno));
    }
  }
}

ThreadQueue::~ThreadQueue() = default;

// Keeps an eventfd's readability equal to the flag and touches the descriptor only on a change.
// For example, a second push while the flag is set writes nothing.
void ThreadQueue::SetLevel(int fd, bool& signalled, bool wanted) {
  if (wanted && !signalled) Raise(fd);
  if (!wanted && signalled) Drain(fd);
  signalled = wanted;
}

// arrival_ wakes a thread blocked in Sleep. PrepareWait drains it before each check.
void ThreadQueue::Pulse() { Raise(arrival_.Get()); }

void ThreadQueue::Wake() { Pulse(); }

bool ThreadQueue::PushSent(std::shared_ptr<SentMessage> message) {
  const std::lock_guard lock(mutex_);
  // After Shutdown, nothing more is queued and false is returned.
  if (ended_) return false;
  sent_.push_back(std::move(message));
  SetLevel(sentEvent_.Get(), sentSignalled_, true);
  Pulse();
  return true;
}

bool ThreadQueue::PushPosted(const MSG& message) {
  const std::lock_guard lock(mutex_);
  if (ended_) return false;
  posted_.push_back(message);
  SetLevel(postedEvent_.Get(), postedSignalled_, true);
  Pulse();
  return true;
}

// Replaces any earlier exit code. Quit is reported through the posted event because Peek hands out
// WM_QUIT after posted messages.
void ThreadQueue::PostQuit(int exitCode) {
  const std::lock_guard lock(mutex_);
  quitCode_ = exitCode;
  SetLevel(postedEvent_.Get(), postedSignalled_, true);
  Pulse();
}

// Takes one message at a time under the lock and delivers it outside the lock. A procedure can
// then send or post to this queue without deadlocking on mutex_. The sent level is cleared only
// once the queue is found empty.
bool ThreadQueue::ProcessSentMessages() {
  bool any = false;
  for (;;) {
    std::shared_ptr<SentMessage> message;
    {
      const std::lock_guard lock(mutex_);
      if (sent_.empty()) {
        SetLevel(sentEvent_.Get(), sentSignalled_, false);
        return any;
      }
      message = std::move(sent_.front());
      sent_.pop_front();
    }
    any = true;
    Deliver(*this, *message);
  }
}

// A filter of 0 matches any window, HWND_THREAD_ONLY matches only messages without a window, and
// any other filter matches exactly. A range of 0 and 0 takes every message; otherwise both ends
// are inclusive.
bool ThreadQueue::Matches(HWND hwnd, UINT message, HWND filter, UINT first, UINT last) {
  if (filter == HWND_THREAD_ONLY && hwnd != 0) return false;
  if (filter != 0 && filter != HWND_THREAD_ONLY && hwnd != filter) return false;
  return (first == 0 && last == 0) || (message >= first && message <= last);
}

// Sent messages are delivered first. After that, the first matching posted message wins, then a
// pending quit, then the earliest due timer that matches.
bool ThreadQueue::Peek(MSG& message, HWND filter, UINT first, UINT last, UINT flags) {
  ProcessSentMessages();
  const auto clock = Session::Get().Clock();
  const std::int64_t now = clock->Now().count();
  const bool remove = (flags & PM_REMOVE) != 0;
  const std::lock_guard lock(mutex_);
  struct Resync {
    ThreadQueue& queue;
    std::int64_t now;
    ~Resync() { queue.SyncLocked(now); }
  } resync{*this, now};

  for (auto it = posted_.begin(); it != posted_.end(); ++it) {
    if (!Matches(it->hwnd, it->message, filter, first, last)) continue;
    message = *it;
    // The iterator is erased only when the function returns right after.
    if (remove) posted_.erase(it);
    return true;
  }
  // Quit ignores the filter and is reported only when no posted message matched.
  if (quitCode_) {
    message = MSG{};
    message.message = WM_QUIT;
    message.wParam = static_cast<WPARAM>(*quitCode_);
    message.time = static_cast<DWORD>(now);
    if (remove) quitCode_.reset();
    return true;
  }
  Timer* earliest = nullptr;
  for (Timer& timer : timers_) {
    if (timer.due > now || !Matches(timer.hwnd, WM_TIMER, filter, first, last)) continue;
    if (!earliest || timer.due < earliest->due) earliest = &timer;
  }
  if (earliest) {
    message = MSG{};
    message.hwnd = earliest->hwnd;
    message.message = WM_TIMER;
    message.wParam = earliest->id;
    message.lParam = earliest->token;
    message.time = static_cast<DWORD>(now);
    // However many intervals passed, one WM_TIMER; the next is an interval after this one.
    if (remove) earliest->due = now + earliest->interval;
    return true;
  }
  return false;
}

bool ThreadQueue::Get(MSG& message, HWND filter, UINT first, UINT last) {
  for (;;) {
    // Draining arrival_ before the check means a push that lands between Peek and Sleep raises it
    // again, so the poll returns at once instead of missing it.
    PrepareWait(true);
    // Returns false only for WM_QUIT, which is removed.
    if (Peek(message, filter, first, last, PM_REMOVE)) return message.message != WM_QUIT;
    const auto clock = Session::Get().Clock();
    std::int64_t wait;
    {
      const std::lock_guard lock(mutex_);
      // A clock moved by hand gives -1, an unbounded wait; TimeMoved pulses arrival_ to end it.
      wait = MsUntilNextTimer(clock->MovesByItself() ? clock->Now().count() : -1);
    }
    Sleep(-1, 0, static_cast<int>(wait));
  }
}

// Returns true when a posted message, a quit or a due timer waits, without removing anything and
// ignoring any filter. Sent messages are handled on the way by PrepareWait.
bool ThreadQueue::WaitForInput(std::optional<std::chrono::milliseconds> timeout) {
  // A plain time point beside the optional: GCC's optimiser wrongly finds an optional time point
  // used uninitialised.
  const auto deadline =
      std::chrono::steady_clock::now() + timeout.value_or(std::chrono::milliseconds{});
  for (;;) {
    PrepareWait(true);
    const auto clock = Session::Get().Clock();
    const std::int64_t now = clock->Now().count();
    std::int64_t wait;
    {
      const std::lock_guard lock(mutex_);
      const bool timerDue = std::any_of(timers_.begin(), timers_.end(),
                                        [now](const Timer& t) { return t.due <= now; });
      if (!posted_.empty() || quitCode_ || timerDue) return true;
      wait = MsUntilNextTimer(clock->MovesByItself() ? now : -1);
    }
    if (timeout) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                            deadline - std::chrono::steady_clock::now())
                            .count();
      if (left <= 0) return false;
      // The earlier of the next timer and the deadline is used. For example, a timer 300 ms away
      // with 120 ms left waits 120 ms.
      wait = wait < 0 ? left : std::min<std::int64_t>(wait, left);
    }
    Sleep(-1, 0, static_cast<int>(wait));
  }
}

// For example, timers due at 1500 and 2000 with now at 1200 give 300. It returns -1 when no timer
// lies ahead, and the result is clamped to the int range that poll takes.
std::int64_t ThreadQueue::MsUntilNextTimer(std::int64_t now) const {
  if (now < 0) return -1;  // the clock is moved by hand and wakes us itself
  std::int64_t wait = -1;
  for (const Timer& timer : timers_) {
    if (timer.due <= now) continue;  // due but not taken by the filter: not a reason to wake
    const std::int64_t left = timer.due - now;
    if (wait < 0 || left < wait) wait = left;
  }
  return std::min<std::int64_t>(wait, std::numeric_limits<int>::max());
}

void ThreadQueue::PrepareWait(bool answerSent) {
  Drain(arrival_.Get());
  if (answerSent) ProcessSentMessages();
}

short ThreadQueue::Sleep(int fd, short events, int timeoutMs) {
  pollfd fds[2] = {{arrival_.Get(), POLLIN, 0}, {fd, events, 0}};
  // Returns 0 on timeout, error or a wake by arrival_ alone; otherwise it returns the events seen
  // on fd.
  if (::poll(fds, fd >= 0 ? 2 : 1, timeoutMs) <= 0) return 0;
  return fd >= 0 ? fds[1].revents : 0;
}

// Must be called with mutex_ held. A due timer keeps the posted event set, so no kernel expiry is
// needed then, and the zeroed itimerspec disarms the timer. Otherwise the timer is armed for the
// next due timer.
void ThreadQueue::SyncLocked(std::int64_t now) {
  SetLevel(sentEvent_.Get(), sentSignalled_, !sent_.empty());
  const bool timerDue =
      std::any_of(timers_.begin(), timers_.end(), [now](const Timer& t) { return t.due <= now; });
  SetLevel(postedEvent_.Get(), postedSignalled_, !posted_.empty() || quitCode_ || timerDue);
  // Arming the kernel timer also clears an expiry that was not read.
  itimerspec nextExpiry{};
  const auto clock = Session::Get().Clock();
  if (!timerDue && clock->MovesByItself()) {
    const std::int64_t wait = MsUntilNextTimer(now);
    if (wait >= 0) {
      nextExpiry.it_value.tv_sec = wait / 1000;
      // The extra nanosecond keeps it_value from being all zero, which would disarm the timer
      // instead of arming it.
      nextExpiry.it_value.tv_nsec = (wait % 1000) * 1000000 + 1;
    }
  }
  ::timerfd_settime(timerFd_.Get(), 0, &nextExpiry, nullptr);
}

UINT_PTR ThreadQueue::SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc) {
  // Clamped to the Windows limits USER_TIMER_MINIMUM and USER_TIMER_MAXIMUM.
  elapse = std::clamp(elapse, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);
  const std::int64_t now = Session::Get().Clock()->Now().count();
  const std::lock_guard lock(mutex_);
  // A thread timer with id 0, or with an id this thread does not have, gets a fresh nonzero id
  // that no other thread timer uses. A known id resets that timer.
  if (hwnd == 0) {
    const bool known = id != 0 && std::any_of(timers_.begin(), timers_.end(), [id](const Timer& t) {
                         return t.hwnd == 0 && t.id == id;
                       });
    if (!known) {
      do {
        id = nextThreadTimerId_++;
      } while (id == 0 || std::any_of(timers_.begin(), timers_.end(),
                                      [id](const Timer& t) { return t.hwnd == 0 && t.id == id; }));
    }
  }
  auto it = std::find_if(timers_.begin(), timers_.end(),
                         [hwnd, id](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
  // A timer with the same window and id is reused, so setting it again restarts its due time with
  // the new interval.
  if (it == timers_.end()) it = timers_.insert(timers_.end(), Timer{});
  it->hwnd = hwnd;
  it->id = id;
  it->interval = elapse;
  it->due = now + elapse;
  // Each timer with a procedure gets a new token, and the token travels as the WM_TIMER lParam; a
  // timer without one gets 0.
  it->token = proc ? nextTimerToken_++ : 0;
  it->proc = std::move(proc);
  SyncLocked(now);
  // A window timer set with id 0 reports 1.
  return (hwnd != 0 && id == 0) ? 1 : id;
}

bool ThreadQueue::KillTimer(HWND hwnd, UINT_PTR id) {
  const std::int64_t now = Session::Get().Clock()->Now().count();
  const std::lock_guard lock(mutex_);
  const auto removed =
      std::erase_if(timers_, [hwnd, id](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
  SyncLocked(now);
  return removed > 0;
}

void ThreadQueue::KillWindowTimers(HWND hwnd) {
  const std::int64_t now = Session::Get().Clock()->Now().count();
  const std::lock_guard lock(mutex_);
  std::erase_if(timers_, [hwnd](const Timer& t) { return t.hwnd == hwnd; });
  SyncLocked(now);
}

// The token must match, so a message taken before the timer was reset or killed calls no
// procedure. The procedure is copied under the lock and called outside it, so it may set or kill
// timers.
bool ThreadQueue::CallTimerProc(const MSG& message) {
  TIMERPROC proc;
  {
    const std::lock_guard lock(mutex_);
    const auto it = std::find_if(timers_.begin(), timers_.end(), [&message](const Timer& t) {
      return t.hwnd == message.hwnd && t.id == message.wParam && t.token == message.lParam;
    });
    if (it == timers_.end()) return false;
    proc = it->proc;
  }
  proc(message.hwnd, WM_TIMER, message.wParam, message.time);
  return true;
}

void ThreadQueue::TimeMoved() {
  const std::int64_t now = Session::Get().Clock()->Now().count();
  const std::lock_guard lock(mutex_);
  if (ended_) return;
  SyncLocked(now);
  // The pulse wakes a thread in Get or WaitForInput, which then recomputes its wait against the
  // moved clock.
  Pulse();
}

void ThreadQueue::Shutdown() {
  std::deque<std::shared_ptr<SentMessage>> unanswered;
  {
    const std::lock_guard lock(mutex_);
    // With ended_ set, PushSent and PushPosted refuse new messages from here on.
    ended_ = true;
    unanswered.swap(sent_);
    posted_.clear();
    timers_.clear();
    quitCode_.reset();
  }
  unanswered.clear();  // each tells its sender the window is gone
  Session& session = Session::Get();
  // Windows are matched by ownerKey, so this still finds them as the thread exits.
  for (const auto& window : session.WindowsOf(this)) {
    session.RemoveWindow(window->hwnd);
    try {
      // Folder() can throw DesktopError when the folder cannot be used.
      RemoveRecord(session.Folder(), window->hwnd);
    } catch (const DesktopError&) {
      // The record of an ended thread's window is cleaned by whoever finds it.
    }
  }
  session.RemoveQueue(this);
  links_.Clear();
}

}  // namespace kavex::platform::windows::desktop
