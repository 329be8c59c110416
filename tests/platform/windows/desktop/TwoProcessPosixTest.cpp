// The stand-in's record of a killed peer's window is cleaned away by whoever meets it.
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "TwoProcessFixture.h"

namespace kavex::platform::windows::testing {
namespace {

TEST_F(TwoProcesses, AKilledPeersRecordIsCleanedAway) {
  const std::filesystem::path record =
      std::filesystem::path(std::getenv("KAVEX_DESKTOP_DIR")) / [this] {
        char name[16];
        std::snprintf(name, sizeof name, "w%08x", static_cast<unsigned>(peerWindow_));
        return std::string(name);
      }();
  ASSERT_TRUE(std::filesystem::exists(record));
  peer_->Kill();
  ASSERT_TRUE(PumpUntil([this] { return !IsWindow(peerWindow_); }));
  peer_->Wait();
  EXPECT_FALSE(std::filesystem::exists(record));
}

}  // namespace
}  // namespace kavex::platform::windows::testing
