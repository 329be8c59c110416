// Round trips of SendMessage to a window of the same thread, of another thread and of another
// process, and a 1 MiB WM_COPYDATA to another process.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "platform/windows/desktop/Desktop.h"

// Passed to posix_spawn so the peer inherits this process's environment, including the
// KAVEX_DESKTOP_DIR set below, and so shares the benchmark's desktop.
extern char** environ;

namespace {

using namespace kavex::platform::windows;

// The benchmark's own desktop folder, so it never meets the user's windows.
const bool kOwnDesktop = [] {
  // An existing KAVEX_DESKTOP_DIR is kept; only when none is set is a fresh folder made, and only
  // that one is removed at exit.
  if (std::getenv("KAVEX_DESKTOP_DIR") == nullptr) {
    // Static so the capture-less atexit lambda can still name it after this initialiser returns.
    static char folder[] = "/tmp/kavex-desktop-bench-XXXXXX";
    if (::mkdtemp(folder) != nullptr) {
      ::setenv("KAVEX_DESKTOP_DIR", folder, 1);
      std::atexit([] { std::filesystem::remove_all(folder); });
    }
  }
  return true;
}();

LRESULT Answer(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // The round trip's answer: sending WM_USER with 1 and 2 returns 3.
  if (message == WM_USER) return static_cast<LRESULT>(wParam) + lParam;
  // Ends the owner thread's GetMessage loop once its window is destroyed.
  if (message == WM_DESTROY) PostQuitMessage(0);
  return DefWindowProc(hwnd, message, wParam, lParam);
}

HWND MakeWindow(const char* title) {
  // Registers the class once per process, on the first window made.
  static const bool registered = [] {
    WNDCLASS windowClass;
    windowClass.lpszClassName = "KavexBenchWindow";
    windowClass.lpfnWndProc = Answer;
    return RegisterClass(windowClass) != 0;
  }();
  (void)registered;
  return CreateWindowEx(0, "KavexBenchWindow", title, 0);
}

void SendToOwnThread(benchmark::State& state) {
  const HWND hwnd = MakeWindow("Bench Own Thread");
  for (auto _ : state) benchmark::DoNotOptimize(SendMessage(hwnd, WM_USER, 1, 2));
  DestroyWindow(hwnd);
}
BENCHMARK(SendToOwnThread);

void SendToOtherThread(benchmark::State& state) {
  std::promise<HWND> made;
  // The window is made on the new thread so it belongs to that thread; the promise hands its
  // handle back before the loop starts.
  std::thread owner([&made] {
    made.set_value(MakeWindow("Bench Other Thread"));
    MSG message;
    while (GetMessage(&message, 0, 0, 0)) DispatchMessage(&message);
  });
  const HWND hwnd = made.get_future().get();
  for (auto _ : state) benchmark::DoNotOptimize(SendMessage(hwnd, WM_USER, 1, 2));
  // DefWindowProc turns WM_CLOSE into destruction, Answer then posts quit, and the loop ends so
  // join returns.
  PostMessage(hwnd, WM_CLOSE, 0, 0);
  owner.join();
}
BENCHMARK(SendToOtherThread);

// The test tree's peer program, answering "Kavex.Test.Add" and WM_COPYDATA.
class Peer {
 public:
  Peer() {
    // The pid in the title lets FindWindow match only this run's peer.
    const std::string title = "Kavex Bench Peer " + std::to_string(::getpid());
    char* argv[] = {const_cast<char*>(KAVEX_DESKTOP_PEER), const_cast<char*>(title.c_str()),
                    nullptr};
    if (::posix_spawn(&pid_, KAVEX_DESKTOP_PEER, nullptr, nullptr, argv, environ) != 0) return;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Polls every 10 ms for up to 30 s; if the window never appears, hwnd_ stays 0 and the
    // benchmark skips.
    while ((hwnd_ = FindWindow(nullptr, title.c_str())) == 0 &&
           std::chrono::steady_clock::now() < deadline) {
      MsgWaitForInput(10);
    }
  }
  ~Peer() {
    if (pid_ <= 0) return;
    // A peer whose window was never found, or that cannot take WM_CLOSE, is killed; either way
    // waitpid reaps it.
    if (hwnd_ == 0 || !PostMessage(hwnd_, WM_CLOSE, 0, 0)) ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  HWND hwnd() const { return hwnd_; }

 private:
  pid_t pid_ = 0;
  HWND hwnd_ = 0;
};

void SendToOtherProcess(benchmark::State& state) {
  const Peer peer;
  if (peer.hwnd() == 0) {
    state.SkipWithError("the peer's window did not appear");
    return;
  }
  // The same name yields the same message number in the peer.
  const UINT add = RegisterWindowMessage("Kavex.Test.Add");
  for (auto _ : state) benchmark::DoNotOptimize(SendMessage(peer.hwnd(), add, 1, 2));
}
BENCHMARK(SendToOtherProcess);

void CopyDataToOtherProcess(benchmark::State& state) {
  const Peer peer;
  if (peer.hwnd() == 0) {
    state.SkipWithError("the peer's window did not appear");
    return;
  }
  const HWND mine = MakeWindow("Bench Copy Data Sender");
  // With the argument 1 << 20, the payload is 1,048,576 bytes.
  std::vector<unsigned char> bytes(static_cast<std::size_t>(state.range(0)), 0x5A);
  COPYDATASTRUCT record{1, static_cast<DWORD>(bytes.size()), bytes.data()};
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        SendMessage(peer.hwnd(), WM_COPYDATA, mine, reinterpret_cast<LPARAM>(&record)));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
  DestroyWindow(mine);
}
BENCHMARK(CopyDataToOtherProcess)->Arg(1 << 20);

}  // namespace
