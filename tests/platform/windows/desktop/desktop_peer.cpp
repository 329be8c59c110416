// A partner program of the two-process desktop tests: owns a window with the title given as its
// argument and answers the test messages until it is closed.
#include <cstdio>
#include <string>

#include "DesktopTestSupport.h"
#include "platform/windows/desktop/Desktop.h"

using namespace kavex::platform::windows;

namespace {

struct Messages {
  UINT add = RegisterWindowMessage("Kavex.Test.Add");
  UINT forward = RegisterWindowMessage("Kavex.Test.Forward");
  UINT forwarded = RegisterWindowMessage("Kavex.Test.Forwarded");
  UINT callBack = RegisterWindowMessage("Kavex.Test.CallBack");
  UINT stress = RegisterWindowMessage("Kavex.Test.Stress");
  UINT stressDone = RegisterWindowMessage("Kavex.Test.StressDone");
};

LRESULT PeerProcedure(const Messages& ids, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COPYDATA) {
    // The sender's window comes in wParam; the answer proves every byte and dwData arrived.
    const auto* record = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    if (record == nullptr || !IsWindow(static_cast<HWND>(wParam))) return 0;
    return static_cast<LRESULT>(testing::Fnv1a64(record->lpData, record->cbData) ^ record->dwData);
  }
  if (message == ids.add) return static_cast<LRESULT>(wParam) + lParam;
  if (message == ids.forward) {
    // Posted to us: answer back to the window in lParam with the token.
    SendMessage(static_cast<HWND>(lParam), ids.forwarded, wParam, 0);
    return 0;
  }
  if (message == ids.callBack) {
    // Sent to us while the sender waits: send to the sender's window before answering.
    return SendMessage(static_cast<HWND>(wParam), ids.add, 20, 22) + 1000;
  }
  if (message == ids.stress) {
    // Send to the test's window while the test sends to ours.
    const auto count = static_cast<WPARAM>(wParam);
    WPARAM correct = 0;
    for (WPARAM i = 0; i < count; ++i) {
      if (SendMessage(static_cast<HWND>(lParam), ids.add, i, 7) == static_cast<LRESULT>(i + 7)) {
        ++correct;
      }
    }
    PostMessage(static_cast<HWND>(lParam), ids.stressDone, correct, 0);
    return 0;
  }
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: desktop_peer <window title>\n");
    return 2;
  }
  try {
    const Messages ids;
    WNDCLASS windowClass;
    windowClass.lpszClassName = "KavexTestPeer";
    windowClass.lpfnWndProc = [&ids](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
      return PeerProcedure(ids, hwnd, message, wParam, lParam);
    };
    RegisterClass(windowClass);
    CreateWindowEx(0, "KavexTestPeer", argv[1], 0);
    MSG message;
    while (GetMessage(&message, 0, 0, 0)) {
      TranslateMessage(&message);
      DispatchMessage(&message);
    }
    return static_cast<int>(message.wParam);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "desktop_peer: %s\n", error.what());
    return 1;
  }
}
