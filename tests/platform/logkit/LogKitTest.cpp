// The logging kit: the enable flag, the log file destination, the record lines, the live viewer.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "ViewerListener.h"
#include "platform/logkit/LogKit.h"
#include "platform/logkit/ViewerSocket.h"
#include "tests/support/PrivateEntry.h"

namespace kavex::platform::logkit {
namespace {

// The five tab-separated fields of one log line, in file order.
struct Record {
  std::string time, kind, category, colour, text;
};

// A missing file gives an empty vector, since the stream fails and getline stops at once.
std::vector<std::string> readLines(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

Record parse(const std::string& line) {
  std::vector<std::string> fields;
  std::stringstream in(line);
  for (std::string field; std::getline(in, field, '\t');) fields.push_back(field);
  // getline yields no field after a trailing tab, so it is added back: "a\tb\tc\td\t" gives four
  // fields, then an empty fifth.
  if (line.ends_with('\t')) fields.emplace_back();
  // Any other count throws, so a line that is not a record fails the test when read.
  if (fields.size() != 5) throw std::runtime_error("not a record line: " + line);
  return {fields[0], fields[1], fields[2], fields[3], fields[4]};
}

// "yyyy-mm-dd hh:nn:ss.zzz"
bool isRecordTime(const std::string& time) {
  const std::string shape = "0000-00-00 00:00:00.000";
  if (time.size() != shape.size()) return false;
  for (std::size_t i = 0; i < shape.size(); ++i) {
    const bool digit = time[i] >= '0' && time[i] <= '9';
    // A '0' in the shape stands for any digit; every other character, the '-', ' ', ':' and '.',
    // must match at its place.
    if (shape[i] == '0' ? !digit : time[i] != shape[i]) return false;
  }
  return true;
}

std::vector<Record> readRecords(const std::filesystem::path& file) {
  std::vector<Record> records;
  for (const auto& line : readLines(file)) records.push_back(parse(line));
  return records;
}

class LogKitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test gets a folder named after it, emptied first so files from an earlier run do not
    // count.
    folder_ = std::filesystem::temp_directory_path() /
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }

  // Points the manager's default destination at a file of this test, the viewer off.
  std::filesystem::path useLogFile(const std::string& name, bool append = true) {
    // The fields are active, folder, name and append; the viewer is switched off so only the file
    // receives lines.
    manager_.DefaultDestination().SetLogFile({true, folder_.string(), name, append});
    manager_.DefaultDestination().SetViewerActive(false);
    return manager_.DefaultDestination().LogFileFullPath();
  }

  // Takes every listener for this user's own. The system's lookup has tests of its own in each
  // build (Wine cannot tell a listener's owner).
  void trustEveryViewer() {
    // Every listener is taken for this user's own, so viewer tests do not depend on the system's
    // tables.
    manager_.SetViewerOwnerLookup(
        [](std::intptr_t) -> std::optional<std::string> { return viewer_socket::CurrentUser(); });
  }

  std::filesystem::path folder_;
  Manager manager_;
};

TEST_F(LogKitTest, theGlobalEnableFlagIsOffByDefaultAndDropsEverything) {
  EXPECT_FALSE(manager_.Enabled());
  const auto file = useLogFile("trace");
  Logger other(manager_);
  struct Case {
    bool kitEnabled, loggerEnabled, written;
  };
  const std::vector<Case> cases = {
      {false, true, false}, {true, true, true}, {true, false, false}, {false, false, false}};
  std::size_t expected = 0;
  for (const auto& c : cases) {
    manager_.SetEnabled(c.kitEnabled);
    other.SetEnabled(c.loggerEnabled);
    other.Send("Logger Active set to True");
    other.EnterMethod("adxOutlookAppEvents1ItemSend");
    if (c.written) expected += 2;
    EXPECT_EQ(readLines(file).size(), expected)
        << "kit " << c.kitEnabled << ", logger " << c.loggerEnabled;
  }
}

TEST_F(LogKitTest, theLogFileNameGetsCslWhenItHasNoExtension) {
  struct Case {
    std::string name, written;
  };
  // ".csl" is added only when the name has no extension; ".hidden" counts as having none, while
  // "OA.trace.txt" keeps its own.
  const std::vector<Case> cases = {{"trace", "trace.csl"},
                                   {"trace.log", "trace.log"},
                                   {"OA.trace.txt", "OA.trace.txt"},
                                   {".hidden", ".hidden.csl"}};
  manager_.SetEnabled(true);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The nested folders do not exist yet and are created as needed.
    const auto nested = folder_ / "a" / "b";
    manager_.DefaultDestination().SetLogFile({true, nested.string(), c.name, true});
    EXPECT_EQ(manager_.DefaultDestination().LogFileFullPath(), nested / c.written);
    manager_.CodeSite().Send("one");
    EXPECT_EQ(readLines(nested / c.written).size(), 1u);
  }
}

TEST_F(LogKitTest, aBadLogFileNameIsRefusedAndTheCurrentFileKept) {
  manager_.SetEnabled(true);
  const auto file = useLogFile("kept");
  // An empty name, a path separator, a parent reference and an embedded NUL are each refused with
  // invalid_argument.
  const std::vector<std::string> badNames = {"", "sub/trace", "..", std::string("a\0b", 3)};
  for (const auto& bad : badNames) {
    EXPECT_THROW(manager_.DefaultDestination().SetLogFile({true, folder_.string(), bad, true}),
                 std::invalid_argument);
  }
  // A folder that cannot be made: a file stands where it should be.
  std::ofstream(folder_ / "blocker") << "x";
  // A folder that cannot be made gives runtime_error, apart from the invalid_argument of a bad
  // name.
  EXPECT_THROW(manager_.DefaultDestination().SetLogFile(
                   {true, (folder_ / "blocker" / "sub").string(), "trace", true}),
               std::runtime_error);
  manager_.CodeSite().Send("still here");
  // After every refusal the earlier file is still active and receives the line.
  EXPECT_EQ(manager_.DefaultDestination().LogFileFullPath(), file);
  ASSERT_EQ(readLines(file).size(), 1u);
}

TEST_F(LogKitTest, theLogFileAndAFolderMadeForItAreTheUsersAlone) {
  namespace fs = std::filesystem;
  using test_support::WhyNotPrivate;
  manager_.SetEnabled(true);
  // A new folder and file (an earlier run's file: LogKitPosixTest, as Wine keeps no list set on a
  // file).
  const fs::path nested = folder_ / "new" / "logs";
  manager_.DefaultDestination().SetLogFile({true, nested.string(), "trace", true});
  manager_.CodeSite().Send("one");
  // Both the folder made for the log and the file are checked; WhyNotPrivate gives no reason when
  // they are the user's alone.
  EXPECT_EQ(WhyNotPrivate(nested), "");
  EXPECT_EQ(WhyNotPrivate(nested / "trace.csl"), "");
}

TEST_F(LogKitTest, activatingTheLogFileAppendsOrTruncates) {
  manager_.SetEnabled(true);
  const auto file = folder_ / "trace.csl";
  for (bool append : {true, false}) {
    SCOPED_TRACE(append ? "append" : "truncate");
    // Deactivating first makes the next useLogFile a new activation, which is when append or
    // truncate applies.
    manager_.DefaultDestination().SetLogFile({false, "", "", true});
    std::ofstream(file) << "earlier line\n";
    useLogFile("trace", append);
    manager_.CodeSite().Send("new line");
    // The same active file again is no new activation: nothing is emptied.
    useLogFile("trace", append);
    manager_.CodeSite().Send("second line");
    const auto lines = readLines(file);
    // Appending keeps the earlier line, 1 plus 2 new is 3; truncating leaves the 2 new ones.
    ASSERT_EQ(lines.size(), append ? 3u : 2u);
    EXPECT_EQ(lines.front() == "earlier line", append);
    EXPECT_EQ(parse(lines.back()).text, "second line");
  }
}

TEST_F(LogKitTest, recordsCarryTimeKindCategoryAndText) {
  manager_.SetEnabled(true);
  const auto file = useLogFile("records");
  Logger wrapper(manager_);
  wrapper.SetCategory("WD");
  // The low byte is read as red, so 0xFF8080 gives red 80, green 80 and blue FF, written #8080FF.
  wrapper.SetCategoryColor(0xFF8080);

  // Records from CodeSite itself carry no category or colour, unlike the wrapper's.
  manager_.CodeSite().EnterMethod("OA-CreateFee");
  manager_.CodeSite().Send("OA-Journal OID = 12");
  wrapper.SendInteger("ProfileID", -7);
  // Tab, CR, LF and backslash are escaped in the text, so each record stays one line of five
  // fields.
  wrapper.SendString("Field", "Client\tCase\r\nName\\");
  wrapper.SendBoolean("Connected", true);
  wrapper.SendDouble("Hours", 0.25);
  wrapper.SendObject("Grid", "TWorldoxGridAccess");
  // An empty object name is written as nil.
  wrapper.SendObject("Grid", "");
  manager_.CodeSite().ExitMethod("OA-CreateFee");

  struct Expected {
    std::string kind, category, colour, text;
  };
  const std::vector<Expected> expected = {
      {"enter", "", "", "OA-CreateFee"},
      {"message", "", "", "OA-Journal OID = 12"},
      {"integer", "WD", "#8080FF", "ProfileID = -7"},
      {"string", "WD", "#8080FF", "Field = Client\\tCase\\r\\nName\\\\"},
      {"boolean", "WD", "#8080FF", "Connected = True"},
      {"double", "WD", "#8080FF", "Hours = 0.25"},
      {"object", "WD", "#8080FF", "Grid = TWorldoxGridAccess"},
      {"object", "WD", "#8080FF", "Grid = nil"},
      {"exit", "", "", "OA-CreateFee"},
  };
  const auto records = readRecords(file);
  ASSERT_EQ(records.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].text);
    EXPECT_TRUE(isRecordTime(records[i].time)) << records[i].time;
    EXPECT_EQ(records[i].kind, expected[i].kind);
    EXPECT_EQ(records[i].category, expected[i].category);
    EXPECT_EQ(records[i].colour, expected[i].colour);
    EXPECT_EQ(records[i].text, expected[i].text);
  }
}

TEST_F(LogKitTest, aLoggerWithItsOwnDestinationWritesThereOnly) {
  manager_.SetEnabled(true);
  const auto shared = useLogFile("default");
  auto own = std::make_shared<Destination>();
  own->SetViewerActive(false);
  own->SetLogFile({true, folder_.string(), "own", true});
  Logger logger(manager_);
  // A logger with its own destination writes there and not to the default one.
  logger.SetDestination(own);
  logger.Send("to my own file");
  manager_.CodeSite().Send("to the default file");
  ASSERT_EQ(readRecords(folder_ / "own.csl").size(), 1u);
  EXPECT_EQ(readRecords(folder_ / "own.csl")[0].text, "to my own file");
  ASSERT_EQ(readRecords(shared).size(), 1u);
  EXPECT_EQ(readRecords(shared)[0].text, "to the default file");
}

TEST_F(LogKitTest, sendsFromManyThreadsEachBecomeOneWholeLine) {
  manager_.SetEnabled(true);
  const auto file = useLogFile("threads");
  constexpr int kThreads = 4;
  constexpr int kPerThread = 250;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([this, t] {
      Logger logger(manager_);
      // Each thread's logger has category T plus its number, so every line can be traced back to
      // its thread.
      logger.SetCategory("T" + std::to_string(t));
      for (int i = 0; i < kPerThread; ++i) logger.SendInteger("i", i);
    });
  }
  for (auto& thread : threads) thread.join();
  // Per-thread counters check that each thread's lines come in its send order, none lost or torn;
  // a torn category would fail in stoi.
  std::vector<int> next(kThreads, 0);
  const auto records = readRecords(file);
  ASSERT_EQ(records.size(), static_cast<std::size_t>(kThreads * kPerThread));
  for (const auto& r : records) {
    const int t = std::stoi(r.category.substr(1));
    EXPECT_EQ(r.text, "i = " + std::to_string(next[t]++));
  }
}

TEST_F(LogKitTest, theLiveViewerReceivesTheSameLinesAsTheLogFile) {
  ViewerListener viewer;
  viewer.listen();
  manager_.SetEnabled(true);
  const auto file = useLogFile("viewer");
  // Switched on after useLogFile, which turns the viewer off.
  manager_.DefaultDestination().SetViewerActive(true);
  trustEveryViewer();
  ASSERT_TRUE(manager_.ConnectUsingTcp("127.0.0.1", viewer.port()));

  manager_.CodeSite().EnterMethod("TAppServer.Connect");
  manager_.CodeSite().Send("Login Failed");
  manager_.CodeSite().ExitMethod("TAppServer.Connect");
  // The viewer receives exactly the lines written to the file, three here.
  EXPECT_EQ(viewer.readLines(3), readLines(file));

  // A viewer that goes away costs nothing: the lines for it are dropped.
  viewer.closePeer();
  for (int i = 0; i < 20; ++i) manager_.CodeSite().Send("after the viewer left");
  EXPECT_EQ(readLines(file).size(), 23u);
}

TEST_F(LogKitTest, withoutAViewerLinesAreDroppedUntilOneListens) {
  ViewerListener viewer;  // bound, not listening: connections are refused
  manager_.SetEnabled(true);
  const auto file = useLogFile("noviewer");
  manager_.DefaultDestination().SetViewerActive(true);
  trustEveryViewer();
  // "localhost" counts as loopback; the refused connection gives false, not an exception.
  EXPECT_FALSE(manager_.ConnectUsingTcp("localhost", viewer.port()));
  manager_.CodeSite().Send("nobody listens");
  EXPECT_FALSE(manager_.ViewerConnected());

  viewer.listen();
  // A zero retry interval makes the next send try the viewer again at once.
  manager_.SetViewerRetryInterval(std::chrono::milliseconds(0));
  manager_.CodeSite().Send("the viewer is up");
  const auto lines = viewer.readLines(1);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(parse(lines[0]).text, "the viewer is up");
  // The file has both lines, while the viewer only got the one sent after it listened.
  EXPECT_EQ(readLines(file).size(), 2u);
}

TEST_F(LogKitTest, aViewerOfAnotherUserGetsNothingAndTheLogSaysSoOnce) {
  ViewerListener viewer;
  viewer.listen();
  manager_.SetEnabled(true);
  const auto file = useLogFile("otheruser");
  manager_.DefaultDestination().SetViewerActive(true);
  const std::string stranger = "another user";
  std::vector<std::intptr_t> asked;
  // The lookup always names another user, so each connection is closed after the check.
  manager_.SetViewerOwnerLookup([&](std::intptr_t socket) -> std::optional<std::string> {
    asked.push_back(socket);
    return stranger;
  });
  manager_.SetViewerRetryInterval(std::chrono::milliseconds(0));

  EXPECT_FALSE(manager_.ConnectUsingTcp("127.0.0.1", viewer.port()));
  for (int i = 0; i < 3; ++i) manager_.CodeSite().Send("subject of a client");
  EXPECT_FALSE(manager_.ViewerConnected());
  // Four lookups: one for ConnectUsingTcp and one for each of the three sends, retried at once
  // with the zero interval.
  EXPECT_EQ(asked.size(), 4u);
  EXPECT_TRUE(viewer.readLines(1).empty());  // connected, then closed without a line

  std::vector<std::string> texts;
  for (const auto& record : readRecords(file)) texts.push_back(record.text);
  const std::string notice = "The live viewer at 127.0.0.1:" + std::to_string(viewer.port()) +
                             " belongs to user " + stranger +
                             ", not to this user: nothing is sent to it.";
  // The notice appears once among the three lines even though the owner was asked four times.
  EXPECT_EQ(texts, (std::vector<std::string>{"subject of a client", notice, "subject of a client",
                                             "subject of a client"}));
}

TEST_F(LogKitTest, theLiveViewerIsReachedOnLoopbackOnly) {
  // Addresses off loopback, a wildcard, an IPv6 address other than ::1 and an empty host are all
  // refused before any connection.
  const std::vector<std::string> hosts = {"192.0.2.10", "example.com", "0.0.0.0", "::2", ""};
  for (const auto& host : hosts) {
    EXPECT_THROW(manager_.ConnectUsingTcp(host, 3434), std::invalid_argument) << host;
  }
  // Port 0 is refused too, even on loopback.
  EXPECT_THROW(manager_.ConnectUsingTcp("127.0.0.1", 0), std::invalid_argument);
}

TEST(LogKitProcessTest, theProcessWideKitIsOffUntilSwitchedOn) {
  // The process-wide kit starts disabled, with the viewer on and no log file active, and
  // CodeSite() is the manager's own logger.
  EXPECT_FALSE(CodeSiteManager().Enabled());
  EXPECT_EQ(&CodeSite(), &CodeSiteManager().CodeSite());
  EXPECT_TRUE(CodeSiteManager().DefaultDestination().ViewerActive());
  EXPECT_FALSE(CodeSiteManager().DefaultDestination().LogFile().Active);
}

}  // namespace
}  // namespace kavex::platform::logkit
