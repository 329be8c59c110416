// kavex-tracer: the stand-in tracer viewer. Owns the window titled "Kavex Tracer" on the desktop
// and prints every tracer line it receives.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "platform/windows/desktop/Desktop.h"
#include "platform/windows/system/StopSignals.h"
#include "runtime/Utf16.h"
#include "runtime/Utf8Path.h"
#include "tools/message-loop/MessageLoop.h"

namespace {

namespace windows = kavex::platform::windows;

// Registered once in main and unregistered after the loop ends.
constexpr const char* kWindowClass = "KavexTracerWindow";

// Turns WM_COPYDATA payloads into output lines, on standard output and, when --out is given, in
// that file.
class Tracer {
 public:
  explicit Tracer(std::ofstream* outFile) : FOutFile(outFile) {}

  // A tracer line: UTF-16 text without terminator, dwData 0. Anything else is not ours.
  windows::LRESULT Receive(windows::LPARAM lParam) {
    const auto* data = reinterpret_cast<const windows::COPYDATASTRUCT*>(lParam);
    // A null pointer or a nonzero dwData returns 0, which tells the sender the message was not
    // taken.
    if (data == nullptr || data->dwData != 0) return 0;
    // cbData counts bytes, so the UTF-16 payload is copied as raw bytes before conversion.
    const std::string bytes(static_cast<const char*>(data->lpData), data->cbData);
    const std::string line = kavex::Utf16LEToUtf8(bytes);
    std::cout << line << '\n' << std::flush;
    // Each line is flushed at once, so the file keeps up while the tool runs.
    if (FOutFile != nullptr) *FOutFile << line << '\n' << std::flush;
    return 1;
  }

 private:
  // Not owned: it points at main's ofstream, or is null without --out.
  std::ofstream* FOutFile;
};

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{
      "Stand-in tracer viewer: owns the window with the tracer title on the desktop and prints "
      "every tracer line it receives to standard output."};
  std::string title = "Kavex Tracer";
  std::string outPath;
  app.add_option("--title", title, "title of the window the tracer lines are sent to")
      ->capture_default_str();
  app.add_option("--out", outPath, "also append every line to this file");
  CLI11_PARSE(app, argc, argv);

  // A closed reader of our output must not end the viewer while the add-in is sending.
  if (windows::InstallStopSignals(true) == windows::kNoStopWaitable) {
    std::perror("kavex-tracer: signals");
    return 1;
  }
  std::ofstream outFile;
  if (!outPath.empty()) {
    // Append and binary mode keep earlier runs' lines and write "\n" unchanged.
    outFile.open(kavex::PathFromUtf8(outPath), std::ios::app | std::ios::binary);
    if (!outFile) {
      std::cerr << "kavex-tracer: cannot open " << outPath << " for appending\n";
      return 1;
    }
  }

  // outFile is declared first in the same scope, so it outlives the tracer that points at it.
  Tracer tracer(outPath.empty() ? nullptr : &outFile);
  try {
    windows::WNDCLASS windowClass;
    windowClass.lpszClassName = kWindowClass;
    windowClass.lpfnWndProc = [&tracer](windows::HWND hwnd, windows::UINT message,
                                        windows::WPARAM wParam,
                                        windows::LPARAM lParam) -> windows::LRESULT {
      // Every message other than WM_COPYDATA reaches DefWindowProc; WM_DESTROY also posts WM_QUIT,
      // which ends the message loop.
      if (message == windows::WM_COPYDATA) return tracer.Receive(lParam);
      if (message == windows::WM_DESTROY) windows::PostQuitMessage(0);
      return windows::DefWindowProc(hwnd, message, wParam, lParam);
    };
    if (windows::RegisterClass(windowClass) == 0) {
      std::cerr << "kavex-tracer: the window class cannot be registered\n";
      return 1;
    }
    const windows::HWND hwnd = windows::CreateWindowEx(0, kWindowClass, title, 0);
    // Why the loop ended is not used: a stop signal, a quit and a destroyed window all exit with
    // 0.
    kavex::tools::RunMessageLoop();
    // After a WM_DESTROY the window is already gone, so it is destroyed only if IsWindow still
    // finds it.
    if (windows::IsWindow(hwnd)) windows::DestroyWindow(hwnd);
    windows::UnregisterClass(kWindowClass);
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "kavex-tracer: " << e.what() << '\n';
    return 1;
  }
}
