// A console program's stop requests, sent the way the system sends them, reach its waitable.
#include <gtest/gtest.h>

#include <chrono>

#include "SystemTestSupport.h"
#include "platform/windows/system/StopSignals.h"

namespace kavex::platform::windows {
namespace {

using namespace std::chrono_literals;

TEST(StopSignalsTest, eachStopRequestIsSeenUntilDrained) {
  ASSERT_NE(InstallStopSignals(), kNoStopWaitable);
  ASSERT_EQ(InstallStopSignals(), InstallStopSignals()) << "installed once per process";
  DrainStopSignals();
  EXPECT_FALSE(WaitForStopSignal(0ms));

  for (const std::string& kind : testing::StopRequestKinds()) {
    ASSERT_TRUE(testing::AskOwnStop(kind)) << kind;
    EXPECT_TRUE(WaitForStopSignal(30s)) << kind;
    EXPECT_TRUE(WaitForStopSignal(0ms)) << kind << " stays seen until drained";
    DrainStopSignals();
    EXPECT_FALSE(WaitForStopSignal(0ms)) << kind;
  }
}

}  // namespace
}  // namespace kavex::platform::windows
