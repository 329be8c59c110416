// The calling process's part of the desktop.
#include "platform/windows/desktop/Session.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/windows/desktop/ProcessLiveness.h"
#include "platform/windows/desktop/TextRules.h"
#include "platform/windows/desktop/ThreadQueue.h"
#include "platform/windows/desktop/WindowRecord.h"

namespace kavex::platform::windows::desktop {

// The session is heap-allocated and never deleted, so it outlives static destructors and atexit
// handlers that still reach it.
Session& Session::Get() {
  static Session* const session = [] {
    auto* made = new Session();
    // Other processes see the endpoint go as soon as this one ends normally.
    std::atexit([] { Session::Get().CloseEndpoint(); });
    return made;
  }();
  return *session;
}

// The start time is 0 where the system does not report it, and IsProcessAlive then accepts any
// process under this id.
Session::Session()
    : processStart_(ProcessStartTime(::getpid()).value_or(0)),
      clock_(std::make_shared<SteadyTimerClock>()) {}

const DesktopFolder& Session::Folder() {
  const std::lock_guard lock(folderMutex_);
  if (!folder_) folder_ = std::make_unique<DesktopFolder>(DesktopFolder::DefaultPath());
  return *folder_;
}

std::string Session::Endpoint() {
  const DesktopFolder& folder = Folder();
  // Folder() takes folderMutex_ itself and std::mutex is not recursive, so the folder is fetched
  // before this lock is taken.
  const std::lock_guard lock(folderMutex_);
  if (!endpoint_) {
    char name[24];
    // The name is "p" followed by the folder's next serial in hex, so serial 26 gives "p1a".
    std::snprintf(name, sizeof name, "p%llx", static_cast<unsigned long long>(folder.NextSerial()));
    // Under the folder's lock, so no other process takes this endpoint for a leftover while it is
    // between bind and listen.
    const DesktopFolder::Lock folderLock(folder);
    RemoveStaleEndpoints();
    endpoint_ = std::make_unique<EndpointServer>(
        folder, name,
        [this](const std::shared_ptr<Connection>& from, const FrameHeader& header,
               std::vector<std::byte> data) { OnFrame(from, header, std::move(data)); });
  }
  return endpoint_->Name();
}

void Session::CloseEndpoint() {
  const std::lock_guard lock(folderMutex_);
  endpoint_.reset();
}

void Session::RemoveStaleEndpoints() {
  // Processes that ended without closing leave their socket files and window records behind.
  const DesktopFolder& folder = *folder_;
  for (const std::string& name : folder.Names("p")) {
    if (!IsEndpointName(name)) continue;
    int error = 0;
    const UniqueFd probe = ConnectEndpoint(folder, name, error);
    // ECONNREFUSED on a Unix socket means the file exists but nothing listens on it, so the file
    // is removed. Any other failure leaves it in place.
    if (!probe.Valid() && error == ECONNREFUSED) folder.Remove(name);
  }
  for (const HWND hwnd : RecordedHandles(folder)) {
    const auto record = ReadRecord(folder, hwnd);
    // Records whose process ended, or whose id now belongs to a later process, are removed.
    if (record && !IsProcessAlive(record->pid, record->processStart)) RemoveRecord(folder, hwnd);
  }
}

void Session::OnFrame(const std::shared_ptr<Connection>& from, const FrameHeader& header,
                      std::vector<std::byte> data) {
  const std::shared_ptr<WindowObject> window = FindWindowObject(header.hwnd);
  // The owner is a weak pointer, so a window whose thread has ended yields no queue.
  const std::shared_ptr<ThreadQueue> queue = window ? window->owner.lock() : nullptr;
  if (header.kind == FrameKind::Post) {
    // A post to a window that went meanwhile is dropped, as on Windows.
    if (queue) {
      MSG message;
      message.hwnd = header.hwnd;
      message.message = header.message;
      message.wParam = static_cast<WPARAM>(header.wParam);
      message.lParam = static_cast<LPARAM>(header.lParam);
      // The clock's count is truncated to the 32-bit message time.
      message.time = static_cast<DWORD>(Clock()->Now().count());
      queue->PushPosted(message);
    }
    return;
  }
  auto sent = std::make_shared<SentMessage>(
      header.hwnd, header.message, static_cast<WPARAM>(header.wParam),
      static_cast<LPARAM>(header.lParam),
      [from](LRESULT result, DWORD status) { from->Reply(result, status); });
  sent->copyData = header.copyData;
  sent->dwData = static_cast<ULONG_PTR>(header.dwData);
  sent->bytes = std::move(data);
  if (queue) queue->PushSent(std::move(sent));
  // Unqueued, the message is answered "no such window" as it is dropped.
}

ATOM Session::AddClass(const std::string& name, WNDPROC proc) {
  const std::lock_guard lock(mutex_);
  // The key is the folded name, so "Edit" and "EDIT" collide. A duplicate leaves the existing
  // class untouched.
  auto [it, added] = classes_.try_emplace(FoldCase(name));
  if (!added) return 0;
  // Atoms are handed out in order from 0xC000, so the first class gets 0xC000 and the second
  // 0xC001.
  it->second = WindowClass{name, std::move(proc), nextClassAtom_++};
  return it->second.atom;
}

DWORD Session::RemoveClass(std::string_view name) {
  const std::lock_guard lock(mutex_);
  const auto it = classes_.find(FoldCase(name));
  if (it == classes_.end()) return ERROR_CLASS_DOES_NOT_EXIST;
  for (const auto& [hwnd, window] : windows_) {
    // The window's class name is compared to the stored name without case, so a class with any
    // window left cannot be removed.
    if (EqualsIgnoringCase(window->className, it->second.name)) return ERROR_CLASS_HAS_WINDOWS;
  }
  classes_.erase(it);
  return ERROR_SUCCESS;
}

std::optional<WindowClass> Session::FindClass(std::string_view name) {
  const std::lock_guard lock(mutex_);
  const auto it = classes_.find(FoldCase(name));
  if (it == classes_.end()) return std::nullopt;
  return it->second;
}

void Session::AddWindow(const std::shared_ptr<WindowObject>& window) {
  const std::lock_guard lock(mutex_);
  windows_[window->hwnd] = window;
}

std::shared_ptr<WindowObject> Session::FindWindowObject(HWND hwnd) {
  const std::lock_guard lock(mutex_);
  const auto it = windows_.find(hwnd);
  return it == windows_.end() ? nullptr : it->second;
}

void Session::RemoveWindow(HWND hwnd) {
  const std::lock_guard lock(mutex_);
  windows_.erase(hwnd);
}

std::vector<std::shared_ptr<WindowObject>> Session::WindowsOf(const ThreadQueue* owner) {
  const std::lock_guard lock(mutex_);
  std::vector<std::shared_ptr<WindowObject>> owned;
  for (const auto& [hwnd, window] : windows_) {
    // Compares the raw key rather than locking owner, so it still finds the windows of a queue
    // whose shared pointer has expired.
    if (window->ownerKey == owner) owned.push_back(window);
  }
  return owned;
}

std::string Session::Title(const WindowObject& window) {
  const std::lock_guard lock(mutex_);
  return window.title;
}

void Session::SetTitle(WindowObject& window, std::string title) {
  const std::lock_guard lock(mutex_);
  window.title = std::move(title);
}

LONG_PTR Session::UserData(const WindowObject& window) {
  const std::lock_guard lock(mutex_);
  return window.userData;
}

LONG_PTR Session::SetUserData(WindowObject& window, LONG_PTR value) {
  const std::lock_guard lock(mutex_);
  // Returns the previous value, as SetWindowLongPtr does.
  return std::exchange(window.userData, value);
}

bool Session::BeginDestroy(WindowObject& window) {
  const std::lock_guard lock(mutex_);
  // Only the first caller gets true; every later call sees the flag already set.
  return !std::exchange(window.destroying, true);
}

void Session::AddQueue(const std::shared_ptr<ThreadQueue>& queue) {
  const std::lock_guard lock(mutex_);
  queues_[queue.get()] = queue;
}

void Session::RemoveQueue(const ThreadQueue* queue) {
  const std::lock_guard lock(mutex_);
  queues_.erase(queue);
}

std::shared_ptr<ThreadQueue> Session::QueueOfThread(DWORD threadId) {
  const std::lock_guard lock(mutex_);
  for (const auto& [key, weak] : queues_) {
    // Linear scan; entries whose queue has expired are skipped.
    if (auto queue = weak.lock(); queue && queue->ThreadId() == threadId) return queue;
  }
  return nullptr;
}

void Session::TimeMoved() {
  std::vector<std::shared_ptr<ThreadQueue>> queues;
  {
    const std::lock_guard lock(mutex_);
    for (const auto& [key, weak] : queues_) {
      // The queues are collected under the lock and notified after it is released.
      // ThreadQueue::TimeMoved calls Clock(), which takes mutex_ again.
      if (auto queue = weak.lock()) queues.push_back(std::move(queue));
    }
  }
  for (const auto& queue : queues) queue->TimeMoved();
}

std::shared_ptr<TimerClock> Session::Clock() {
  const std::lock_guard lock(mutex_);
  return clock_;
}

void Session::SetClock(std::shared_ptr<TimerClock> clock) {
  {
    const std::lock_guard lock(mutex_);
    // A null clock restores the steady clock.
    clock_ = clock ? std::move(clock) : std::make_shared<SteadyTimerClock>();
  }
  // Called after the lock is released, for the same reason as in TimeMoved.
  TimeMoved();
}

}  // namespace kavex::platform::windows::desktop
