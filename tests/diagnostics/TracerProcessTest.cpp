// The logger and a real kavex-tracer process: the viewer prints exactly the lines the logger sends,
// and ends cleanly on SIGTERM.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <sstream>
#include <string>
#include <vector>

#include "DiagnosticsTestSupport.h"
#include "platform/windows/desktop/Desktop.h"
#include "platform/windows/registry/Registry.h"
#include "src/diagnostics/untLogger.h"

extern char** environ;

namespace kavex {
namespace {

namespace windows = platform::windows;

std::vector<std::string> SplitLines(const std::string& text, const std::string& end) {
  std::vector<std::string> lines;
  for (std::size_t from = 0, at; (at = text.find(end, from)) != std::string::npos;
       from = at + end.size()) {
    lines.push_back(text.substr(from, at - from));
  }
  return lines;
}

// kavex-tracer with its standard output in a file; killed if still running at the end.
class TracerProcess {
 public:
  TracerProcess(const std::filesystem::path& stdoutFile, const std::filesystem::path& outFile) {
    const std::string program = KAVEX_TRACER;
    const std::string out = outFile.string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, stdoutFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>("--out"),
                    const_cast<char*>(out.c_str()), nullptr};
    if (::posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, environ) != 0) pid_ = 0;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~TracerProcess() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  TracerProcess(const TracerProcess&) = delete;
  TracerProcess& operator=(const TracerProcess&) = delete;

  bool Started() const { return pid_ > 0; }
  // Stops the viewer as a hung one, or lets it go on.
  bool Signal(int signal) { return ::kill(pid_, signal) == 0; }
  // Sends SIGTERM and waits for the end; the wait status.
  int Terminate() {
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = 0;
    return status;
  }

 private:
  pid_t pid_ = 0;
};

windows::HWND WaitForWindow(const char* title) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    if (const windows::HWND hwnd = windows::FindWindow(nullptr, title)) return hwnd;
    windows::MsgWaitForInput(20);
  }
  return 0;
}

// The registry switch that sends a logger's lines to the viewer.
void SwitchTracerCopyOn() {
  windows::TRegistry registry;
  ASSERT_TRUE(registry.OpenKey("\\Software\\Kavex\\KavexOffice", true));
  registry.WriteBool("KavexTracer", true);
}

TEST(TracerProcess, PrintsExactlyTheLinesTheLoggerSends) {
  // Nothing in this process has made a logger yet: the title is the one of a freshly loaded add-in.
  EXPECT_EQ(TracerTargetTitle(), "Debug Receiver");

  const std::filesystem::path folder = testing::FreshTestFolder();
  TracerProcess tracer(folder / "stdout.txt", folder / "out.txt");
  ASSERT_TRUE(tracer.Started());
  ASSERT_NE(WaitForWindow("Kavex Tracer"), 0u) << "kavex-tracer did not open its window";

  ASSERT_NO_FATAL_FAILURE(SwitchTracerCopyOn());
  TLogger logger;
  logger.SetPrefix("OA-");
  logger.En("adxCOMAddInModuleAddInInitialize");
  logger.Log("********************************");
  logger.Log("Zoë ☎ 𝄞 | tab\there");
  logger.Ex("adxCOMAddInModuleAddInInitialize");
  logger.Log("Before Log Dispose.");

  // Each send waits for the viewer's answer, which comes after the line is written and flushed.
  const std::vector<std::string> sent = SplitLines(logger.Contents(), "\r\n");
  ASSERT_EQ(sent.size(), 5u);
  EXPECT_EQ(SplitLines(testing::ReadFile(folder / "stdout.txt"), "\n"), sent);
  EXPECT_EQ(SplitLines(testing::ReadFile(folder / "out.txt"), "\n"), sent);

  const int status = tracer.Terminate();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status;
  EXPECT_EQ(windows::FindWindow(nullptr, "Kavex Tracer"), 0u);
}

TEST(TracerProcess, AStoppedViewerDoesNotHoldTheLogger) {
  const std::filesystem::path folder = testing::FreshTestFolder();
  TracerProcess tracer(folder / "stdout.txt", folder / "out.txt");
  ASSERT_TRUE(tracer.Started());
  ASSERT_NE(WaitForWindow("Kavex Tracer"), 0u) << "kavex-tracer did not open its window";
  ASSERT_NO_FATAL_FAILURE(SwitchTracerCopyOn());
  TLogger logger;
  logger.Log("while the viewer answers");  // the link to the viewer stands before it stops
  ASSERT_TRUE(tracer.Signal(SIGSTOP));
  // A watchdog, not a measure: should the send wait for ever, the viewer is let go on so that the
  // test ends and fails instead of hanging.
  auto sent = std::async(std::launch::async, [&] { logger.Log("while the viewer is stopped"); });
  const bool returned = sent.wait_for(std::chrono::minutes(1)) == std::future_status::ready;
  ASSERT_TRUE(tracer.Signal(SIGCONT));
  sent.get();
  EXPECT_TRUE(returned) << "the logger waited for a stopped viewer";
  EXPECT_EQ(SplitLines(logger.Contents(), "\r\n").size(), 2u) << "the line is still kept";
}

// A viewer that let a line wait out the limit is hung: the following lines do not wait for it
// again, also once it goes on; a viewer started anew gets them.
TEST(TracerProcess, AViewerThatHungGetsNoMoreLinesANewOneDoes) {
  const std::filesystem::path folder = testing::FreshTestFolder();
  ASSERT_NO_FATAL_FAILURE(SwitchTracerCopyOn());
  TLogger logger;
  {
    TracerProcess hung(folder / "hung.txt", folder / "hung.out");
    ASSERT_TRUE(hung.Started());
    ASSERT_NE(WaitForWindow("Kavex Tracer"), 0u) << "kavex-tracer did not open its window";
    logger.Log("while the viewer answers");
    ASSERT_TRUE(hung.Signal(SIGSTOP));
    auto sent = std::async(std::launch::async, [&] {
      for (int i = 0; i < 3; ++i) logger.Log("while the viewer is stopped");
    });
    const bool returned = sent.wait_for(std::chrono::minutes(1)) == std::future_status::ready;
    ASSERT_TRUE(hung.Signal(SIGCONT));
    sent.get();
    ASSERT_TRUE(returned) << "the logger waited for a stopped viewer";
    // Sent to a viewer that answers, this line would be printed before Log returns.
    logger.Log("after the viewer went on");
    EXPECT_EQ(testing::ReadFile(folder / "hung.txt").find("after the viewer went on"),
              std::string::npos);
    hung.Terminate();
  }
  TracerProcess fresh(folder / "fresh.txt", folder / "fresh.out");
  ASSERT_TRUE(fresh.Started());
  ASSERT_NE(WaitForWindow("Kavex Tracer"), 0u) << "the new kavex-tracer did not open its window";
  logger.Log("to the new viewer");
  EXPECT_NE(testing::ReadFile(folder / "fresh.txt").find("to the new viewer"), std::string::npos);
  EXPECT_EQ(SplitLines(logger.Contents(), "\r\n").size(), 6u) << "every line is still kept";
}

}  // namespace
}  // namespace kavex
