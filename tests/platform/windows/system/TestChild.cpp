// A child program for the process tests: each mode does one observable thing and exits.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "TestChildModes.h"
#include "platform/windows/system/CommandLine.h"

namespace {

int Run(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  const std::string file = argc > 2 ? argv[2] : "";
  if (mode == "exit" && argc > 2) return std::atoi(argv[2]);
  if (mode == "cwd") {
    std::ofstream(file, std::ios::binary) << std::filesystem::current_path().string();
    return 0;
  }
  if (mode == "args" || mode == "cmdline") {
    // The parameters as the system facility reads them: UTF-8 on every build.
    const auto commandLine = kavex::platform::windows::ReadProcessCommandLine();
    std::ofstream out(file, std::ios::binary);
    if (mode == "cmdline") out << commandLine.ParamCount() << '\n';
    for (int i = mode == "args" ? 3 : 0; i <= commandLine.ParamCount(); ++i) {
      out << commandLine.ParamStr(i) << '\n';
    }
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
  return kavex::platform::windows::testing::RunSystemChildMode(mode, file, argc, argv);
}

}  // namespace

int main(int argc, char** argv) { return Run(argc, argv); }
