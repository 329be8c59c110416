// Helpers of the desktop tests: a window with its own procedure, and pumping until a condition
// holds.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "platform/windows/desktop/Desktop.h"

namespace kavex::platform::windows::testing {

// Answers a message, or nothing to leave it to DefWindowProc.
using MessageHandler = std::function<std::optional<LRESULT>(UINT message, WPARAM, LPARAM)>;

// A window of the calling thread, of a class of its own, destroyed with the object.
class TestWindow {
 public:
  explicit TestWindow(const std::string& title, MessageHandler handler = {}) {
    static std::atomic<int> counter{0};
    className_ = "KavexTestWindow" + std::to_string(++counter);
    WNDCLASS windowClass;
    windowClass.lpszClassName = className_;
    windowClass.lpfnWndProc = [handler = std::move(handler)](HWND hwnd, UINT message, WPARAM wParam,
                                                             LPARAM lParam) -> LRESULT {
      if (handler) {
        if (const auto answer = handler(message, wParam, lParam)) return *answer;
      }
      return DefWindowProc(hwnd, message, wParam, lParam);
    };
    RegisterClass(windowClass);
    hwnd_ = CreateWindowEx(0, className_, title, 0);
  }
  ~TestWindow() {
    DestroyWindow(hwnd_);
    UnregisterClass(className_);
  }
  TestWindow(const TestWindow&) = delete;
  TestWindow& operator=(const TestWindow&) = delete;

  HWND hwnd() const { return hwnd_; }
  const std::string& className() const { return className_; }

 private:
  std::string className_;
  HWND hwnd_ = 0;
};

// Pumps the calling thread's messages until condition holds; false when the deadline passed first.
inline bool PumpUntil(const std::function<bool()>& condition,
                      std::chrono::milliseconds limit = std::chrono::seconds(30)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    MSG message;
    while (PeekMessage(&message, 0, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessage(&message);
    }
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    MsgWaitForInput(50);
  }
}

// SendMessage that gives up after a generous limit, so a deadlock fails the test instead of
// hanging it; the answer, or empty.
inline std::optional<LRESULT> SendWithin(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                         UINT limitMs = 30000) {
  LRESULT result = 0;
  if (!SendMessageTimeout(hwnd, message, wParam, lParam, SMTO_NORMAL, limitMs, &result)) {
    return std::nullopt;
  }
  return result;
}

// FNV-1a over the bytes: what the peer answers for a WM_COPYDATA block.
inline std::uint64_t Fnv1a64(const void* data, std::size_t size) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  const auto* bytes = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < size; ++i) {
    hash ^= bytes[i];
    hash *= 0x100000001b3ULL;
  }
  return hash;
}

}  // namespace kavex::platform::windows::testing
