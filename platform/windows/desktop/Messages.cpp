// Sending, posting and pumping window messages.
#include "platform/windows/desktop/Messages.h"

#include <chrono>
#include <mutex>
#include <stdexcept>

#include "platform/windows/desktop/AtomTable.h"
#include "platform/windows/desktop/ForeignWindows.h"
#include "platform/windows/desktop/LastError.h"
#include "platform/windows/desktop/Session.h"
#include "platform/windows/desktop/ThreadQueue.h"
#include "platform/windows/desktop/Timers.h"
#include "platform/windows/desktop/Wire.h"

namespace kavex::platform::windows {

using desktop::PeerLinks;
using desktop::SentMessage;
using desktop::Session;
using desktop::ThreadQueue;

namespace {

// Sends to a window of another thread of this process and waits for its answer.
DWORD SendToThread(ThreadQueue& self, ThreadQueue& owner, HWND hwnd, UINT message, WPARAM wParam,
                   LPARAM lParam, const COPYDATASTRUCT* copyData, UINT flags,
                   PeerLinks::Deadline deadline, LRESULT& result) {
  // State shared between the waiting sender and the answer callback, which runs on another thread.
  // The mutex guards every field.
  struct Slot {
    std::mutex mutex;
    bool answered = false;
    LRESULT result = 0;
    DWORD status = ERROR_SUCCESS;
  };
  const auto slot = std::make_shared<Slot>();
  // A weak_ptr, so a pending answer does not keep the sender's queue alive. If that queue is gone,
  // the answer is stored but no thread is woken.
  const std::weak_ptr<ThreadQueue> waiter = self.shared_from_this();
  auto sent = std::make_shared<SentMessage>(hwnd, message, wParam, lParam,
                                            [slot, waiter](LRESULT answer, DWORD status) {
                                              {
                                                const std::lock_guard lock(slot->mutex);
                                                slot->answered = true;
                                                slot->result = answer;
                                                slot->status = status;
                                              }
                                              if (const auto thread = waiter.lock()) thread->Wake();
                                            });
  // The receiver gets its own copy of cbData bytes (checked in Deliver), and lParam is cleared.
  if (copyData) {
    sent->copyData = true;
    sent->lParam = 0;
    sent->dwData = copyData->dwData;
    const auto* bytes = static_cast<const std::byte*>(copyData->lpData);
    sent->bytes.assign(bytes, bytes + copyData->cbData);
  }
  owner.PushSent(std::move(sent));  // a thread that ended answers at once: no such window

  // With SMTO_BLOCK, PrepareWait is told not to answer messages sent to this thread while it
  // waits.
  const bool answerSent = (flags & SMTO_BLOCK) == 0;
  for (;;) {
    // Each pass prepares the wait, then checks the slot under its lock, then sleeps.
    self.PrepareWait(answerSent);
    {
      const std::lock_guard lock(slot->mutex);
      if (slot->answered) {
        result = slot->result;
        return slot->status;
      }
    }
    int wait = -1;
    if (deadline) {
      // Rounding up means 0.3 ms left waits 1 ms rather than 0. A count of 0 or less means the
      // deadline passed. The cap of 2^30 ms keeps the wait within int.
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(
          *deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return ERROR_TIMEOUT;
      wait = static_cast<int>(std::min<std::int64_t>(left.count(), 1 << 30));
    }
    // No descriptor is watched, so only a Wake or the time limit ends the sleep; -1 means no
    // limit.
    self.Sleep(-1, 0, wait);
  }
}

// Picks the path for a send. A window of the calling thread is called directly, one of another
// thread here goes through SendToThread, and one of another process goes through PeerLinks. The
// answer comes back through result.
DWORD Deliver(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT flags, UINT timeout,
              LRESULT& result) {
  const COPYDATASTRUCT* copyData = nullptr;
  // WM_COPYDATA is checked before the handle. cbData above kMaxCopyDataBytes, or nonzero with a
  // null lpData, is refused. lParam 0 is sent as a plain message.
  if (message == WM_COPYDATA && lParam != 0) {
    copyData = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    if (copyData->cbData > desktop::kMaxCopyDataBytes ||
        (copyData->cbData > 0 && copyData->lpData == nullptr)) {
      return ERROR_INVALID_PARAMETER;
    }
  }
  if (hwnd == 0) return ERROR_INVALID_WINDOW_HANDLE;
  // The deadline is fixed here, so the time spent finding the window counts toward the timeout.
  const PeerLinks::Deadline deadline =
      timeout == INFINITE ? PeerLinks::Deadline()
                          : std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout);
  const auto self = ThreadQueue::Current();
  if (const auto window = Session::Get().FindWindowObject(hwnd)) {
    const auto owner = window->owner.lock();
    // An expired owner means the window's thread ended.
    if (!owner) return ERROR_INVALID_WINDOW_HANDLE;
    if (owner == self) {
      // A direct call ignores both the flags and the timeout.
      result = window->proc(hwnd, message, wParam, lParam);
      return ERROR_SUCCESS;
    }
    return SendToThread(*self, *owner, hwnd, message, wParam, lParam, copyData, flags, deadline,
                        result);
  }
  const auto record = desktop::LiveForeignRecord(hwnd);
  if (!record) return ERROR_INVALID_WINDOW_HANDLE;
  const DWORD status =
      self->Links().Send(*record, message, wParam, lParam, copyData, flags, deadline, result);
  // The record is removed only if its process ended, not merely because its endpoint did not
  // answer.
  if (status == ERROR_INVALID_WINDOW_HANDLE) desktop::ForgetIfEnded(*record);
  return status;
}

// A null MSG pointer throws instead of failing with a last error.
MSG& Checked(MSG* message) {
  if (message == nullptr) throw std::invalid_argument("a message record is required");
  return *message;
}

}  // namespace

UINT RegisterWindowMessage(std::string_view lpString) {
  return desktop::RegisterMessageName(Session::Get().Folder(), lpString);
}

LRESULT SendMessage(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  // The failure status is ignored here: result stays 0, and GetLastError tells why.
  SendMessageTimeout(hWnd, Msg, wParam, lParam, SMTO_NORMAL, INFINITE, &result);
  return result;
}

bool SendMessageTimeout(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam, UINT fuFlags,
                        UINT uTimeout, LRESULT* lpdwResult) {
  // The last error is cleared first, so a successful send leaves ERROR_SUCCESS.
  SetLastError(ERROR_SUCCESS);
  LRESULT result = 0;
  const DWORD status = Deliver(hWnd, Msg, wParam, lParam, fuFlags, uTimeout, result);
  // The caller sees 0 on failure, never a partial answer.
  if (lpdwResult) *lpdwResult = status == ERROR_SUCCESS ? result : 0;
  if (status != ERROR_SUCCESS) {
    SetLastError(status);
    return false;
  }
  return true;
}

bool PostMessage(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  if (Msg == WM_COPYDATA) {
    SetLastError(ERROR_MESSAGE_SYNC_ONLY);  // its bytes live only as long as a send
    return false;
  }
  MSG message;
  message.hwnd = hWnd;
  message.message = Msg;
  message.wParam = wParam;
  message.lParam = lParam;
  message.time = GetTickCount();
  // hWnd 0 goes to the calling thread's own queue, and PushPosted's answer is returned without
  // setting a last error.
  if (hWnd == 0) return ThreadQueue::Current()->PushPosted(message);
  if (const auto window = Session::Get().FindWindowObject(hWnd)) {
    const auto owner = window->owner.lock();
    // An ended owner or a refused push both fail as an invalid handle.
    if (owner && owner->PushPosted(message)) return true;
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return false;
  }
  const auto record = desktop::LiveForeignRecord(hWnd);
  if (!record) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return false;
  }
  // Statuses other than an invalid handle, such as ERROR_NOT_ENOUGH_QUOTA, reach GetLastError
  // unchanged.
  const DWORD status = ThreadQueue::Current()->Links().Post(*record, Msg, wParam, lParam);
  if (status == ERROR_SUCCESS) return true;
  if (status == ERROR_INVALID_WINDOW_HANDLE) desktop::ForgetIfEnded(*record);
  SetLastError(status);
  return false;
}

bool PostThreadMessage(DWORD idThread, UINT Msg, WPARAM wParam, LPARAM lParam) {
  if (Msg == WM_COPYDATA) {
    SetLastError(ERROR_MESSAGE_SYNC_ONLY);
    return false;
  }
  MSG message;
  message.message = Msg;
  message.wParam = wParam;
  message.lParam = lParam;
  message.time = GetTickCount();
  // Only threads of this process that the session knows are found.
  const auto queue = Session::Get().QueueOfThread(idThread);
  if (queue && queue->PushPosted(message)) return true;
  SetLastError(ERROR_INVALID_THREAD_ID);
  return false;
}

void PostQuitMessage(int nExitCode) { ThreadQueue::Current()->PostQuit(nExitCode); }

bool PeekMessage(MSG* lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg) {
  return ThreadQueue::Current()->Peek(Checked(lpMsg), hWnd, wMsgFilterMin, wMsgFilterMax,
                                      wRemoveMsg);
}

bool GetMessage(MSG* lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax) {
  return ThreadQueue::Current()->Get(Checked(lpMsg), hWnd, wMsgFilterMin, wMsgFilterMax);
}

bool TranslateMessage(const MSG*) { return false; }

LRESULT DispatchMessage(const MSG* lpMsg) {
  const MSG& message = Checked(const_cast<MSG*>(lpMsg));
  const auto self = ThreadQueue::Current();
  // A WM_TIMER with a nonzero lParam goes to the timer procedure instead of a window procedure.
  if (message.message == WM_TIMER && message.lParam != 0) {
    self->CallTimerProc(message);
    return 0;
  }
  if (message.hwnd == 0) return 0;  // a thread message has no window to go to
  const auto window = Session::Get().FindWindowObject(message.hwnd);
  // Only windows owned by the calling thread's queue are dispatched. Any other window fails with 0
  // and an invalid-handle error.
  if (!window || window->ownerKey != self.get()) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  return window->proc(message.hwnd, message.message, message.wParam, message.lParam);
}

void WaitMessage() { ThreadQueue::Current()->WaitForInput(std::nullopt); }

bool MsgWaitForInput(DWORD timeoutMs) {
  return ThreadQueue::Current()->WaitForInput(
      timeoutMs == INFINITE ? std::nullopt : std::optional(std::chrono::milliseconds(timeoutMs)));
}

int GetMessagePumpDescriptor() { return ThreadQueue::Current()->PumpDescriptor(); }

}  // namespace kavex::platform::windows
