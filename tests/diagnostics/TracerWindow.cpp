// Waiting for the viewer's window, in both builds.
#include <chrono>

#include "platform/windows/desktop/Desktop.h"
#include "tests/diagnostics/TracerProcess.h"

namespace kavex::testing {

bool WaitForTracerWindow() {
  namespace windows = platform::windows;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    if (windows::FindWindow(nullptr, "Kavex Tracer") != 0) return true;
    windows::MsgWaitForInput(20);
  }
  return false;
}

}  // namespace kavex::testing
