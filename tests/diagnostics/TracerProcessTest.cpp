// The logger and a real kavex-tracer process: the viewer prints exactly the lines the logger sends,
// and ends cleanly when asked.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <sstream>
#include <string>
#include <vector>

#include "DiagnosticsTestSupport.h"
#include "TracerProcess.h"
#include "platform/windows/desktop/Desktop.h"
#include "platform/windows/registry/Registry.h"
#include "src/diagnostics/untLogger.h"

namespace kavex {
namespace {

namespace windows = platform::windows;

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
  testing::TracerProcess tracer(folder / "stdout.txt", folder / "out.txt");
  ASSERT_TRUE(tracer.Started());
  ASSERT_TRUE(testing::WaitForTracerWindow()) << "kavex-tracer did not open its window";

  ASSERT_NO_FATAL_FAILURE(SwitchTracerCopyOn());
  TLogger logger;
  logger.SetPrefix("OA-");
  logger.En("adxCOMAddInModuleAddInInitialize");
  logger.Log("********************************");
  logger.Log("Zoë ☎ 𝄞 | tab\there");
  logger.Ex("adxCOMAddInModuleAddInInitialize");
  logger.Log("Before Log Dispose.");

  // Each send waits for the viewer's answer, which comes after the line is written and flushed.
  const std::vector<std::string> sent = testing::SplitLines(logger.Contents(), "\r\n");
  ASSERT_EQ(sent.size(), 5u);
  EXPECT_EQ(testing::PrintedLines(testing::ReadFile(folder / "stdout.txt")), sent);
  EXPECT_EQ(testing::SplitLines(testing::ReadFile(folder / "out.txt"), "\n"), sent);

  EXPECT_TRUE(tracer.Terminate()) << "the viewer did not end cleanly";
  EXPECT_EQ(windows::FindWindow(nullptr, "Kavex Tracer"), 0u);
}

TEST(TracerProcess, AStoppedViewerDoesNotHoldTheLogger) {
  const std::filesystem::path folder = testing::FreshTestFolder();
  testing::TracerProcess tracer(folder / "stdout.txt", folder / "out.txt");
  ASSERT_TRUE(tracer.Started());
  ASSERT_TRUE(testing::WaitForTracerWindow()) << "kavex-tracer did not open its window";
  ASSERT_NO_FATAL_FAILURE(SwitchTracerCopyOn());
  TLogger logger;
  logger.Log("while the viewer answers");  // the link to the viewer stands before it stops
  tracer.Suspend();
  // A watchdog, not a measure: should the send wait for ever, the viewer is let go on so that the
  // test ends and fails instead of hanging.
  auto sent = std::async(std::launch::async, [&] { logger.Log("while the viewer is stopped"); });
  const bool returned = sent.wait_for(std::chrono::minutes(1)) == std::future_status::ready;
  tracer.Resume();
  sent.get();
  EXPECT_TRUE(returned) << "the logger waited for a stopped viewer";
  EXPECT_EQ(testing::SplitLines(logger.Contents(), "\r\n").size(), 2u) << "the line is still kept";
}

// A viewer that let a line wait out the limit is hung: the following lines do not wait for it
// again, also once it goes on; a viewer started anew gets them.
TEST(TracerProcess, AViewerThatHungGetsNoMoreLinesANewOneDoes) {
  const std::filesystem::path folder = testing::FreshTestFolder();
  ASSERT_NO_FATAL_FAILURE(SwitchTracerCopyOn());
  TLogger logger;
  {
    testing::TracerProcess hung(folder / "hung.txt", folder / "hung.out");
    ASSERT_TRUE(hung.Started());
    ASSERT_TRUE(testing::WaitForTracerWindow()) << "kavex-tracer did not open its window";
    logger.Log("while the viewer answers");
    hung.Suspend();
    auto sent = std::async(std::launch::async, [&] {
      for (int i = 0; i < 3; ++i) logger.Log("while the viewer is stopped");
    });
    const bool returned = sent.wait_for(std::chrono::minutes(1)) == std::future_status::ready;
    hung.Resume();
    sent.get();
    ASSERT_TRUE(returned) << "the logger waited for a stopped viewer";
    // Sent to a viewer that answers, this line would be printed before Log returns.
    logger.Log("after the viewer went on");
    EXPECT_EQ(testing::ReadFile(folder / "hung.txt").find("after the viewer went on"),
              std::string::npos);
    hung.Terminate();
  }
  testing::TracerProcess fresh(folder / "fresh.txt", folder / "fresh.out");
  ASSERT_TRUE(fresh.Started());
  ASSERT_TRUE(testing::WaitForTracerWindow()) << "the new kavex-tracer did not open its window";
  logger.Log("to the new viewer");
  EXPECT_NE(testing::ReadFile(folder / "fresh.txt").find("to the new viewer"), std::string::npos);
  EXPECT_EQ(testing::SplitLines(logger.Contents(), "\r\n").size(), 6u)
      << "every line is still kept";
}

}  // namespace
}  // namespace kavex
