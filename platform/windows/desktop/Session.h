// The calling process's part of the desktop: its folder, its message endpoint, its window classes,
// its windows and the queues of its threads.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/windows/desktop/DesktopFolder.h"
#include "platform/windows/desktop/EndpointServer.h"
#include "platform/windows/desktop/Timers.h"
#include "platform/windows/desktop/Window.h"

namespace kavex::platform::windows::desktop {

class ThreadQueue;

struct WindowObject {
  HWND hwnd = 0;
  DWORD threadId = 0;
  std::weak_ptr<ThreadQueue> owner;
  const ThreadQueue* ownerKey = nullptr;
  std::string className;
  WNDPROC proc;
  // Guarded by the session.
  std::string title;
  LONG_PTR userData = 0;
  bool destroying = false;
};

struct WindowClass {
  std::string name;
  WNDPROC proc;
  ATOM atom = 0;
};

class Session {
 public:
  // The process's session; it is never destroyed, and its endpoint closes when the process exits.
  static Session& Get();

  // Opened on first use; throws DesktopError when the folder cannot be used.
  const DesktopFolder& Folder();
  // The process's endpoint name, starting the endpoint on first use.
  std::string Endpoint();
  std::uint64_t ProcessStart() const { return processStart_; }

  // 0 when the name is taken.
  ATOM AddClass(const std::string& name, WNDPROC proc);
  // ERROR_SUCCESS, ERROR_CLASS_DOES_NOT_EXIST or ERROR_CLASS_HAS_WINDOWS.
  DWORD RemoveClass(std::string_view name);
  std::optional<WindowClass> FindClass(std::string_view name);

  void AddWindow(const std::shared_ptr<WindowObject>& window);
  std::shared_ptr<WindowObject> FindWindowObject(HWND hwnd);
  void RemoveWindow(HWND hwnd);
  std::vector<std::shared_ptr<WindowObject>> WindowsOf(const ThreadQueue* owner);
  // Guarded access to the changing parts of a window.
  std::string Title(const WindowObject& window);
  void SetTitle(WindowObject& window, std::string title);
  LONG_PTR UserData(const WindowObject& window);
  LONG_PTR SetUserData(WindowObject& window, LONG_PTR value);
  // False when the window is already being destroyed.
  bool BeginDestroy(WindowObject& window);

  void AddQueue(const std::shared_ptr<ThreadQueue>& queue);
  void RemoveQueue(const ThreadQueue* queue);
  std::shared_ptr<ThreadQueue> QueueOfThread(DWORD threadId);
  // The timer clock moved by hand: every thread with a timer due is woken.
  void TimeMoved();

  std::shared_ptr<TimerClock> Clock();
  void SetClock(std::shared_ptr<TimerClock> clock);

 private:
  Session();
  void OnFrame(const std::shared_ptr<Connection>& from, const FrameHeader& header,
               std::vector<std::byte> data);
  void CloseEndpoint();
  void RemoveStaleEndpoints();

  std::mutex mutex_;
  std::mutex folderMutex_;
  std::unique_ptr<DesktopFolder> folder_;
  std::unique_ptr<EndpointServer> endpoint_;
  const std::uint64_t processStart_;
  std::map<std::string, WindowClass> classes_;  // by lower-case name
  ATOM nextClassAtom_ = 0xC000;
  std::map<HWND, std::shared_ptr<WindowObject>> windows_;
  std::map<const ThreadQueue*, std::weak_ptr<ThreadQueue>> queues_;
  std::shared_ptr<TimerClock> clock_;
};

}  // namespace kavex::platform::windows::desktop
