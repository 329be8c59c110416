// A child program for the process tests: each mode does one observable thing and exits.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/windows/system/CommandLine.h"

namespace {

int Run(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  const std::string file = argc > 2 ? argv[2] : "";
  if (mode == "exit" && argc > 2) return std::atoi(argv[2]);
  if (mode == "signal") {
    std::raise(SIGTERM);
    return 1;
  }
  if (mode == "cwd") {
    std::ofstream(file) << std::filesystem::current_path().string();
    return 0;
  }
  if (mode == "args") {
    std::ofstream out(file);
    for (int i = 3; i < argc; ++i) out << argv[i] << '\n';
    return 0;
  }
  if (mode == "fd" && argc > 3) {
    // Checked before the report file is opened, which could reuse the number.
    const bool open = fcntl(std::atoi(argv[3]), F_GETFD) != -1;
    std::ofstream(file) << (open ? "open" : "closed");
    return 0;
  }
  if (mode == "cmdline") {
    const auto commandLine = kavex::platform::windows::ReadProcessCommandLine();
    std::ofstream out(file);
    out << commandLine.ParamCount() << '\n';
    for (int i = 0; i <= commandLine.ParamCount(); ++i) out << commandLine.ParamStr(i) << '\n';
    return 0;
  }
  if (mode == "wait-for") {
    // Ends once the test creates the file; gives up after two minutes so nothing lingers.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (!std::filesystem::exists(file)) {
      if (std::chrono::steady_clock::now() > deadline) return 99;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return 7;
  }
  return 64;
}

}  // namespace

int main(int argc, char** argv) { return Run(argc, argv); }
