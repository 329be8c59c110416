// The two-process tests' fixture: the peer program started with a window title of the test's own,
// and its window found by that title.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "DesktopTestSupport.h"
#include "platform/windows/desktop/Desktop.h"
#include "platform/windows/system/Process.h"
#include "tests/support/PeerControl.h"

namespace kavex::platform::windows::testing {

// The peer program; killed if still running at the end.
class PeerProcess {
 public:
  explicit PeerProcess(const std::string& title)
      : process_(SpawnProcessStarter().Start({KAVEX_DESKTOP_PEER, {title}, {}})) {}
  ~PeerProcess() {
    if (!process_->HasExited()) {
      test::KillProcess(Id());
      Wait();
    }
  }
  PeerProcess(const PeerProcess&) = delete;
  PeerProcess& operator=(const PeerProcess&) = delete;

  int Id() const { return process_->ProcessId(); }
  void Kill() { test::KillProcess(Id()); }
  // The exit code once the process has ended, answering our messages meanwhile.
  std::optional<int> Wait() {
    process_->WaitForExit(
        std::chrono::seconds(30), [] { PumpUntil([] { return true; }); },
        std::chrono::milliseconds(10));
    return process_->ExitCode();
  }

 private:
  std::unique_ptr<IProcess> process_;
};

class TwoProcesses : public ::testing::Test {
 protected:
  void SetUp() override {
    title_ = "Kavex Test Peer " +
             std::string(::testing::UnitTest::GetInstance()->current_test_info()->name());
    peer_ = std::make_unique<PeerProcess>(title_);
    ASSERT_TRUE(PumpUntil([this] {
      return (peerWindow_ = FindWindow(nullptr, title_.c_str())) != 0;
    })) << "the peer's window did not appear";
  }

  UINT Message(const char* name) { return RegisterWindowMessage(name); }

  std::string title_;
  std::unique_ptr<PeerProcess> peer_;
  HWND peerWindow_ = 0;
};

}  // namespace kavex::platform::windows::testing
