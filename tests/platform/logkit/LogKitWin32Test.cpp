// What differs on Windows: a log file name with the system's separator or a drive is no plain name;
// under Wine the owner of a loopback listener is unknown (GetExtendedTcpTable answers
// ERROR_FILE_NOT_FOUND), so a viewer is refused.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "ViewerListener.h"
#include "platform/logkit/LogKit.h"
#include "platform/logkit/ViewerSocket.h"

namespace kavex::platform::logkit {
namespace {

TEST(LogKitWin32Test, aNameWithABackslashOrADriveIsNoPlainFileName) {
  Manager manager;
  const std::string folder = std::filesystem::temp_directory_path().string();
  for (const char* bad : {"sub\\trace", "C:trace", "\\trace"}) {
    EXPECT_THROW(manager.DefaultDestination().SetLogFile({true, folder, bad, true}),
                 std::invalid_argument)
        << bad;
  }
}

TEST(ViewerSocketWin32Test, wineKnowsNoOwnerOfALoopbackListener) {
  ViewerListener viewer;
  viewer.listen();
  const viewer_socket::Handle socket =
      viewer_socket::Connect("127.0.0.1", viewer.port(), std::chrono::seconds(5));
  ASSERT_NE(socket, viewer_socket::kNoSocket);
  EXPECT_EQ(viewer_socket::LoopbackPeerOwner(socket), std::nullopt);
  EXPECT_EQ(viewer_socket::CurrentUser().rfind("S-1-5-", 0), 0u);  // the user's SID
  viewer_socket::Close(socket);
}

}  // namespace
}  // namespace kavex::platform::logkit
