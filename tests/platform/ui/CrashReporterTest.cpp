// The crash reporter: what a report holds, the 100000-byte cap, and never throwing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "CrashFrames.h"
#include "platform/ui/CrashReporter.h"
#include "platform/windows/files/DataFolder.h"

namespace crashtest {
// A class in a named namespace outside std, so the report's error class must show a qualified name
// that the reporter gets from the thrown type itself.
struct EAccessViolation : std::runtime_error {
  using std::runtime_error::runtime_error;
};
}  // namespace crashtest

namespace kavex::platform::ui {
namespace {

// Reads the whole file as raw bytes, so CRLF and any other bytes are compared exactly as the
// reporter wrote them.
std::string readAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Counts reports by their start marker followed by a newline, so each report counts once however
// long its message is.
std::size_t countReports(const std::string& text) {
  std::size_t count = 0;
  const std::string marker = std::string(CrashReporter::kReportStart) + "\n";
  // Searching again from at + 1 finds every later occurrence without finding the same one twice.
  for (auto at = text.find(marker); at != std::string::npos; at = text.find(marker, at + 1)) {
    // Only a marker at the very start of the text or right after a newline counts, so the marker
    // quoted inside a message line is not mistaken for a report.
    if (at == 0 || text[at - 1] == '\n') ++count;
  }
  return count;
}

// Gives a per-test path under TMPDIR, or /tmp when it is unset, and removes it first so no report
// from an earlier run is left; the folder is not created here, so the cap test relies on the
// reporter creating it.
std::filesystem::path freshFolder(const std::string& name) {
  const char* tmp = std::getenv("TMPDIR");
  auto folder = std::filesystem::path(tmp != nullptr ? tmp : "/tmp") / ("crash-" + name);
  std::filesystem::remove_all(folder);
  return folder;
}

// Throws the value and catches it to get an exception_ptr to a live exception, as an
// unhandled-error handler would receive; it works for any copyable type, including int.
template <class E>
std::exception_ptr thrown(E error) {
  try {
    throw error;
  } catch (...) {
    return std::current_exception();
  }
}

TEST(CrashReporterTest, aReportNamesTheErrorClassItsMessageAndTheStack) {
  struct Case {
    const char* name;
    std::exception_ptr error;
    std::string errorClass;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"standard error", thrown(std::runtime_error("Login Failed!")), "std::runtime_error",
       "Login Failed!"},
      {"the system's error class",
       thrown(crashtest::EAccessViolation("Access violation at address 00000000")),
       "crashtest::EAccessViolation", "Access violation at address 00000000"},
      {"not an std::exception", thrown(42), "int", "(an error without a message)"},
      {"no error", nullptr, "(none)", "no error was given"},
  };
  // The default file persists between runs, so it is removed first; every case then appends to it,
  // and the count below needs exactly one report per case.
  const auto file = CrashReporter::DefaultFile();
  std::filesystem::remove(file);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Stops this case at once when the report was not written, since the checks below would
    // otherwise search stale text.
    ASSERT_TRUE(ReportUnhandledError(c.error));
    const std::string text = readAll(file);
    EXPECT_NE(text.find("exception class   : " + c.errorClass + "\n"), std::string::npos) << text;
    EXPECT_NE(text.find("exception message : " + c.message + "\n"), std::string::npos) << text;
  }
  const std::string text = readAll(file);
  // One report per case proves each call appended rather than replacing the file.
  EXPECT_EQ(countReports(text), cases.size());
  // Only the prefix of the first frame is fixed here; the frame texts themselves differ by
  // platform and come from ExpectedFrameTexts.
  EXPECT_NE(text.find("stack trace (where the error reached the handler):\n  #0 "),
            std::string::npos);
  // Frames name the place: the function and its module, or the module and the offset in it.
  for (const std::string& expected : testing::ExpectedFrameTexts()) {
    EXPECT_NE(text.find(expected), std::string::npos) << expected << " in\n" << text;
  }
}

TEST(CrashReporterTest, theDefaultFileIsInTheUsersDataFolder) {
  EXPECT_EQ(CrashReporter::DefaultFile(), windows::UserDataFolder() / "kavex" / "bugreport.txt");
}

// Sixty reports of more than 2500 bytes each add up to over 150000 bytes, so the cap must trim the
// file many times.
TEST(CrashReporterTest, theFileStopsGrowingAt100000BytesAndKeepsTheNewestReports) {
  const auto file = freshFolder("cap") / "bugreport.txt";
  CrashReporter reporter(file);
  const std::string filler(2500, 'x');
  for (int i = 0; i < 60; ++i) {
    ASSERT_TRUE(reporter.report(std::runtime_error("report " + std::to_string(i) + " " + filler)));
    // Checked after every report, so the file never exceeds the cap, not only at the end.
    ASSERT_LE(std::filesystem::file_size(file), CrashReporter::kDefaultMaxBytes) << "report " << i;
  }
  const std::string text = readAll(file);
  // rfind with position 0 only tests whether the text starts with the marker, so trimming must
  // drop whole reports from the front.
  EXPECT_EQ(text.rfind(CrashReporter::kReportStart, 0), 0u) << "cut inside a report";
  EXPECT_NE(text.find("report 59 "), std::string::npos);
  // The first report is the oldest, so it must be among the reports trimmed away.
  EXPECT_EQ(text.find("report 0 "), std::string::npos);
  // Only the oldest text goes: the file stays close to its cap.
  EXPECT_GT(text.size(), CrashReporter::kDefaultMaxBytes - 10000);
}

// Twenty reports from four threads at once; interleaved or overwritten writes would break markers
// and the count would fall short of 20.
TEST(CrashReporterTest, reportsFromSeveralThreadsAreAllKept) {
  const auto file = freshFolder("threads") / "bugreport.txt";
  CrashReporter reporter(file);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&reporter, t] {
      for (int i = 0; i < 5; ++i) {
        // The result is not checked here; only the final count matters.
        reporter.report(std::runtime_error("thread " + std::to_string(t)));
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(countReports(readAll(file)), 20u);
}

TEST(CrashReporterTest, aFileThatCannotBeWrittenIsReportedAsFalseWithoutThrowing) {
  const auto folder = freshFolder("blocked");
  std::filesystem::create_directories(folder);
  // A plain file stands where a folder of the report's path should be, so the report's folder
  // cannot be created whatever the permissions.
  std::ofstream(folder / "not-a-folder") << "x";
  CrashReporter reporter(folder / "not-a-folder" / "bugreport.txt");
  EXPECT_FALSE(reporter.report(std::runtime_error("lost")));
  // Both overloads, for an exception and for an exception_ptr, must return false rather than
  // throw.
  EXPECT_FALSE(reporter.report(thrown(std::runtime_error("lost"))));
}

}  // namespace
}  // namespace kavex::platform::ui
