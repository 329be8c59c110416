// What Linux shows and Wine cannot: links where the log file goes (Wine makes no symbolic links),
// an earlier run's file narrowed (Wine keeps no access list set on a file), the owner of a loopback
// listener (Wine has no TCP table with owners).
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "ViewerListener.h"
#include "platform/logkit/LogKit.h"
#include "platform/logkit/ViewerSocket.h"
#include "tests/support/PrivateEntry.h"

namespace kavex::platform::logkit {
namespace {

TEST(LogKitLinkTest, aLinkWhereTheLogFileGoesIsRefusedAndNotFollowed) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::temp_directory_path() / "aLinkWhereTheLogFileGoes";
  fs::remove_all(folder);
  fs::create_directories(folder);
  Manager manager;
  manager.SetEnabled(true);
  manager.DefaultDestination().SetViewerActive(false);
  std::ofstream(folder / "elsewhere") << "not a trace\n";
  fs::create_symlink(folder / "elsewhere", folder / "linked.csl");
  EXPECT_THROW(manager.DefaultDestination().SetLogFile({true, folder.string(), "linked", true}),
               std::runtime_error);
  manager.CodeSite().Send("two");
  std::ifstream in(folder / "elsewhere");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "not a trace\n");
  fs::remove_all(folder);
}

TEST(LogKitLinkTest, anEarlierRunsFileKeepsItsTextButNoWiderRights) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::temp_directory_path() / "anEarlierRunsFile";
  fs::remove_all(folder);
  fs::create_directories(folder);
  std::ofstream(folder / "old.csl") << "earlier line\n";
  fs::permissions(folder / "old.csl", fs::perms::others_read, fs::perm_options::add);
  ASSERT_NE(test_support::WhyNotPrivate(folder / "old.csl"), "");
  Manager manager;
  manager.DefaultDestination().SetLogFile({true, folder.string(), "old", true});
  EXPECT_EQ(test_support::WhyNotPrivate(folder / "old.csl"), "");
  std::ifstream in(folder / "old.csl");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "earlier line\n");
  fs::remove_all(folder);
}

TEST(ViewerSocketTest, theKernelTablesNameThisUserAsOwnerOfItsOwnListener) {
  ViewerListener viewer;
  viewer.listen();
  const viewer_socket::Handle socket =
      viewer_socket::Connect("127.0.0.1", viewer.port(), std::chrono::seconds(5));
  ASSERT_NE(socket, viewer_socket::kNoSocket);
  EXPECT_EQ(viewer_socket::LoopbackPeerOwner(socket), viewer_socket::CurrentUser());
  viewer_socket::Close(socket);
}

}  // namespace
}  // namespace kavex::platform::logkit
