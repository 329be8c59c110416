// kavex-email-manager: the stand-in Kavex Email Manager, owning the window for endpoint ID 22 until
// it is closed or ended by SIGTERM / SIGINT.
#include <CLI/CLI.hpp>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>

#include "EmailManagerStandIn.h"
#include "platform/windows/desktop/Desktop.h"
#include "platform/windows/system/Guid.h"
#include "runtime/Utf8Path.h"

namespace win = kavex::platform::windows;
using kavex::tools::AnswerMode;

namespace {

// Written only by the signal handler and read by the timer callback; volatile sig_atomic_t is the
// type a handler may write.
volatile std::sig_atomic_t gStopRequested = 0;

extern "C" void OnStopSignal(int) { gStopRequested = 1; }

// How often the signal flag and the pending request are looked at.
constexpr win::UINT kTickMs = 100;

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{
      "Stand-in Kavex Email Manager: owns the copy-data window for ID 22, takes entry ids, "
      "answers the session GUID request (100) and records everything it receives."};
  std::string recordFile;  // UTF-8, as every path the tools take
  AnswerMode answer = AnswerMode::Ok;
  kavex::tools::EmailManagerOptions options;
  std::string sessionGuid;
  int request = -1;
  // The file is appended to rather than truncated, so several runs can share one record.
  app.add_option("--record", recordFile, "file the received events are appended to, one a line");
  const std::map<std::string, AnswerMode> answers{{"ok", AnswerMode::Ok},
                                                  {"zero", AnswerMode::Zero},
                                                  {"minus-one", AnswerMode::MinusOne},
                                                  {"silent", AnswerMode::Silent}};
  app.add_option("--answer", answer,
                 "ok: copy data answered with the version number; zero: answered 0 (not done); "
                 "minus-one: answered -1 (too old); silent: requests get no answer")
      ->transform(CLI::CheckedTransformer(answers, CLI::ignore_case));
  app.add_option("--version-number", options.VersionNumber, "the version number answered")
      ->check(CLI::Range(1, 0x7FFFFFFF));
  app.add_option("--session-guid", sessionGuid, "the session GUID (default: a new one)");
  app.add_option("--request", request,
                 "once the add-in's window (ID 21) answers, ask it for this request code")
      ->check(CLI::Range(0, 0xFFFF));
  CLI11_PARSE(app, argc, argv);
  options.Answer = answer;
  if (request >= 0) options.RequestToAddin = static_cast<win::WORD>(request);

  try {
    if (sessionGuid.empty()) {
      options.SessionGUID = win::GUIDToString(win::SystemGuidGenerator().NewGuid());
    } else {
      options.SessionGUID = win::GUIDToString(win::StringToGUID(sessionGuid));
    }
    std::ofstream record;
    if (!recordFile.empty()) {
      record.open(kavex::PathFromUtf8(recordFile), std::ios::app | std::ios::binary);
      if (!record) {
        // Exit code 2 sets an unopenable record file apart from the other errors, which exit with
        // 1.
        std::fprintf(stderr, "kavex-email-manager: cannot open %s\n", recordFile.c_str());
        return 2;
      }
    }
    // Every event goes to standard output, and also to the record file when one is open; the file
    // is flushed after each line so a reader sees events as they happen.
    const auto write = [&record](const std::string& line) {
      std::cout << line << std::endl;
      if (record.is_open()) record << line << '\n' << std::flush;
    };

    // The handlers only set the flag; the message loop ends on the next timer tick, within about
    // 100 ms.
    std::signal(SIGTERM, OnStopSignal);
    std::signal(SIGINT, OnStopSignal);
    kavex::tools::EmailManagerStandIn manager(options, write);
    win::SetTimer(0, 0, kTickMs, [&manager](win::HWND, win::UINT, win::UINT_PTR, win::DWORD) {
      // Asked to stop by a signal, or on Windows by its window closed.
      if (gStopRequested || !win::IsWindow(manager.WinHandle())) {
        // Makes GetMessage return 0, which ends the loop below.
        win::PostQuitMessage(0);
        return;
      }
      manager.Tick();
    });
    win::MSG message;
    while (win::GetMessage(&message, 0, 0, 0)) {
      win::TranslateMessage(&message);
      win::DispatchMessage(&message);
    }
    // STOPPED is the record's last line; the exit code is the quit message's wParam, 0 here.
    write("STOPPED");
    return static_cast<int>(message.wParam);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "kavex-email-manager: %s\n", error.what());
    return 1;
  }
}
