/*
 * Turns SIGTERM and SIGINT into a readable pipe: the handler writes one byte to the pipe's write
 * end, an event loop polls the read end through WaitForStopSignal, and DrainStopSignals empties
 * it. The pipe is made by the first InstallStopSignals and is shared by all three functions; until
 * it exists, the wait returns false and the drain does nothing.
 */
#include "platform/windows/system/StopSignals.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace kavex::platform::windows {

namespace {

int gStopPipe[2] = {-1, -1};

// Only async-signal-safe work here: the event loop sees the byte and stops in order.
void OnStopSignal(int) {
  const int saved = errno;
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = ::write(gStopPipe[1], &byte, 1);
  errno = saved;
}

}  // namespace

StopWaitable InstallStopSignals(bool ignoreBrokenPipe) {
  // Both ends are non-blocking, so a full pipe drops the handler's byte instead of stalling it,
  // and the drain's reads end once the pipe is empty.
  if (gStopPipe[0] < 0 && ::pipe2(gStopPipe, O_CLOEXEC | O_NONBLOCK) != 0) return kNoStopWaitable;
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  ::sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  if (::sigaction(SIGTERM, &action, nullptr) != 0 || ::sigaction(SIGINT, &action, nullptr) != 0)
    return kNoStopWaitable;
  if (ignoreBrokenPipe) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    ::sigemptyset(&ignore.sa_mask);
    if (::sigaction(SIGPIPE, &ignore, nullptr) != 0) return kNoStopWaitable;
  }
  return gStopPipe[0];
}

bool WaitForStopSignal(std::chrono::milliseconds timeout) {
  if (gStopPipe[0] < 0) return false;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd watched{gStopPipe[0], POLLIN, 0};
    const int ready = ::poll(&watched, 1, static_cast<int>(std::max<long long>(left.count(), 0)));
    if (ready > 0) return true;
    // A signal that interrupts poll starts another poll for the time left.
    if (ready == 0 || errno != EINTR) return false;
  }
}

void DrainStopSignals() {
  if (gStopPipe[0] < 0) return;
  char bytes[16];
  while (::read(gStopPipe[0], bytes, sizeof bytes) > 0) {
  }
}

}  // namespace kavex::platform::windows
