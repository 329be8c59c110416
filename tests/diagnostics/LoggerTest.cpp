// TLogger: the tracer line layout and indentation, the copy to the tracer window, Contents,
// SetActive, and the two registry switches.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "DiagnosticsTestSupport.h"
#include "platform/logkit/LogKit.h"
#include "platform/windows/desktop/Desktop.h"
#include "platform/windows/desktop/DesktopTestSupport.h"
#include "platform/windows/registry/MemoryRegistryStore.h"
#include "platform/windows/registry/Registry.h"
#include "platform/windows/system/LocaleFormat.h"
#include "runtime/Utf16.h"
#include "src/diagnostics/untLogger.h"
#include "tests/support/DamagedRegistry.h"

namespace kavex {
namespace {

namespace windows = platform::windows;

// Both switches, TraceOn and KavexTracer, are read from this key. The switch tests also expect the
// logger to create it.
constexpr const char* kKavexOffice = "\\Software\\Kavex\\KavexOffice";

windows::TFormatSettings DotTimeSeparator() {
  windows::TFormatSettings settings;
  settings.TimeSeparator = '.';
  return settings;
}

// Each test runs against a private in-memory registry and fixed format settings.
class LoggerTest : public ::testing::Test {
 protected:
  // Installs store_ as the default registry store, so every registry read by TLogger goes to this
  // test's store.
  LoggerTest() : format_(DotTimeSeparator()) { windows::SetDefaultRegistryStore(&store_); }
  // Unhooks store_ and clears the tracer application window before the members are destroyed, so
  // no later test sees either.
  ~LoggerTest() override {
    windows::SetDefaultRegistryStore(nullptr);
    SetTracerApplicationWindow(0);
  }

  // A new folder per test means kit.csl holds only this test's records. The viewer is turned off,
  // so the log file is the kit's only output checked here.
  void SetUp() override {
    folder_ = testing::FreshTestFolder();
    kit_.DefaultDestination().SetLogFile({true, folder_.string(), "kit.csl", false});
    kit_.DefaultDestination().SetViewerActive(false);
  }

  // Writes the values under KavexOffice: a bool as REG_DWORD, text as REG_SZ.
  void SetSwitch(const char* name, std::optional<bool> flag, const char* text = nullptr) {
    // The second argument creates the key when it is missing. An ASSERT failure here returns only
    // from SetSwitch, not from the test.
    windows::TRegistry registry(store_);
    ASSERT_TRUE(registry.OpenKey(kKavexOffice, true));
    // If both a flag and a text are given, the text is written last and replaces the flag under
    // the same name.
    if (flag) registry.WriteBool(name, *flag);
    if (text != nullptr) registry.WriteString(name, text);
  }

  // A logger with the tracer copy on, prefix "OA-" and the clock at 2024-01-02 03:04:05.006.
  std::unique_ptr<TLogger> TracingLogger() {
    // The switch is written before the logger is made, as the switch tests do, so the tracer copy
    // is on from construction.
    SetSwitch("KavexTracer", true);
    auto logger = std::make_unique<TLogger>(kit_);
    logger->SetPrefix("OA-");
    // The fixed clock, together with the dot time separator and the prefix, yields exactly kStamp
    // on every line.
    logger->SetClock([] { return EncodeDateTime(2024, 1, 2, 3, 4, 5, 6); });
    return logger;
  }

  // Drops each record's time field, so records compare as plain text.
  std::vector<std::string> KitRecords() { return testing::KitRecords(folder_ / "kit.csl"); }

  windows::MemoryRegistryStore store_;
  windows::ScopedFormatSettings format_;
  platform::logkit::Manager kit_;
  std::filesystem::path folder_;
};

// Chooses which TLogger method a row's step calls.
enum class Call { Log, En, Ex };

// The calls run in order. The expected lines are checked twice: joined with CR LF against
// Contents(), and one by one against the copies the window received.
struct LayoutCase {
  const char* name;
  std::vector<std::pair<Call, std::string>> calls;
  std::vector<std::string> lines;
  friend void PrintTo(const LayoutCase& row, std::ostream* os) { *os << row.name; }
};

// The stamp is the prefix, then the date, a dash, the time with dots and milliseconds, and a bar.
// It is 25 characters long.
const std::string kStamp = "OA-20240102-03.04.05.006|";

class TracerLayout : public LoggerTest, public ::testing::WithParamInterface<LayoutCase> {};

// Each line must appear both in the logger's kept text and as one WM_COPYDATA message, in the same
// order.
TEST_P(TracerLayout, KeepsAndSendsTheExactLines) {
  std::vector<std::string> received;
  std::vector<windows::WPARAM> senders;
  // The window titled "Kavex Tracer" stands in for the tracer. It decodes each copy from UTF-16LE
  // back to UTF-8, so the copies compare directly with the expected lines.
  windows::testing::TestWindow viewer(
      "Kavex Tracer",
      [&](windows::UINT message, windows::WPARAM wParam,
          windows::LPARAM lParam) -> std::optional<windows::LRESULT> {
        // Messages other than WM_COPYDATA are left to default handling.
        if (message != windows::WM_COPYDATA) return std::nullopt;
        const auto* data = reinterpret_cast<const windows::COPYDATASTRUCT*>(lParam);
        EXPECT_EQ(data->dwData, 0u);
        received.push_back(
            Utf16LEToUtf8(std::string(static_cast<const char*>(data->lpData), data->cbData)));
        senders.push_back(wParam);
        return 1;
      });
  SetTracerApplicationWindow(0x1234);
  auto logger = TracingLogger();
  for (const auto& [call, msg] : GetParam().calls) {
    if (call == Call::Log) logger->Log(msg);
    if (call == Call::En) logger->En(msg);
    if (call == Call::Ex) logger->Ex(msg);
  }
  std::string contents;
  // Contents ends every line, including the last, with CR LF.
  for (const std::string& line : GetParam().lines) contents += line + "\r\n";
  EXPECT_EQ(logger->Contents(), contents);
  EXPECT_EQ(received, GetParam().lines);
  // One copy per line, each carrying the application window handle set above.
  EXPECT_EQ(senders, std::vector<windows::WPARAM>(GetParam().lines.size(), 0x1234));
}

// The field before the tab is indentation plus "Enter", "Exit" or nothing, and it grows by two
// spaces per nesting level. An exit with no matching entry still lowers the level below zero: at
// the second unmatched exit, both the Exit and the following Enter lines have no leading space.
// After that Enter, the plain line has the same spacing as the first minus-one line.
// TextBeyondLatin1 checks that a two-unit character survives the round trip.
INSTANTIATE_TEST_SUITE_P(
    Lines, TracerLayout,
    ::testing::Values(
        LayoutCase{"PlainOutsideAnyEntry", {{Call::Log, "hello"}}, {"      \t" + kStamp + "hello"}},
        LayoutCase{"EntryPlainExit",
                   {{Call::En, "Run"}, {Call::Log, "inside"}, {Call::Ex, "Run"}},
                   {"   Enter\t" + kStamp + "Run", "        \t" + kStamp + "inside",
                    "   Exit\t" + kStamp + "Run"}},
        LayoutCase{
            "Nested",
            {{Call::En, "A"},
             {Call::En, "B"},
             {Call::Log, "b"},
             {Call::Ex, "B"},
             {Call::Log, "a"},
             {Call::Ex, "A"},
             {Call::Log, "out"}},
            {"   Enter\t" + kStamp + "A", "     Enter\t" + kStamp + "B",
             "          \t" + kStamp + "b", "     Exit\t" + kStamp + "B",
             "        \t" + kStamp + "a", "   Exit\t" + kStamp + "A", "      \t" + kStamp + "out"}},
        LayoutCase{
            "UnmatchedExitsGoNegative",
            {{Call::Ex, "x"},
             {Call::Log, "minus one"},
             {Call::Ex, "y"},
             {Call::En, "z"},
             {Call::Log, "minus one again"}},
            {" Exit\t" + kStamp + "x", "     \t" + kStamp + "minus one", "Exit\t" + kStamp + "y",
             "Enter\t" + kStamp + "z", "     \t" + kStamp + "minus one again"}},
        LayoutCase{
            "TextBeyondLatin1", {{Call::Log, "Zoë ☎ 𝄞"}}, {"      \t" + kStamp + "Zoë ☎ 𝄞"}}),
    [](const auto& row) { return std::string(row.param.name); });

// cbData counts bytes, so 34 UTF-16 units give 68 bytes. A terminating NUL would make it 70.
TEST_F(LoggerTest, SendsUtf16WithoutTerminator) {
  std::vector<windows::DWORD> sizes;
  windows::testing::TestWindow viewer(
      "Kavex Tracer",
      [&](windows::UINT message, windows::WPARAM,
          windows::LPARAM lParam) -> std::optional<windows::LRESULT> {
        if (message == windows::WM_COPYDATA) {
          sizes.push_back(reinterpret_cast<const windows::COPYDATASTRUCT*>(lParam)->cbData);
        }
        return std::nullopt;
      });
  auto logger = TracingLogger();
  logger->Log("𝄞");
  // 7 units of layout, 25 of prefix and stamp, 2 for the one character beyond the BMP.
  EXPECT_EQ(sizes, std::vector<windows::DWORD>{2 * (7 + 25 + 2)});
}

// A window with another title never receives a copy, but the logger still keeps the line in
// Contents.
TEST_F(LoggerTest, WithoutATracerWindowLinesAreOnlyKept) {
  int copies = 0;
  windows::testing::TestWindow other("Debug Receiver",
                                     [&](windows::UINT message, windows::WPARAM,
                                         windows::LPARAM) -> std::optional<windows::LRESULT> {
                                       if (message == windows::WM_COPYDATA) ++copies;
                                       return std::nullopt;
                                     });
  auto logger = TracingLogger();
  // The target title is fixed, which is why the other window is ignored.
  EXPECT_EQ(TracerTargetTitle(), "Kavex Tracer");
  logger->Log("kept");
  EXPECT_EQ(logger->Contents(), "      \t" + kStamp + "kept\r\n");
  EXPECT_EQ(copies, 0);
}

// With only TraceOn set, records go to the kit. Each record is kind, empty category, empty colour,
// then the prefixed text.
TEST_F(LoggerTest, WritesPrefixedRecordsToTheKit) {
  SetSwitch("TraceOn", true);
  TLogger logger(kit_);
  logger.SetPrefix("OA-");
  logger.En("Start");
  logger.Log("step");
  logger.Ex("Start");
  EXPECT_EQ(KitRecords(), (std::vector<std::string>{"enter\t\t\tOA-Start", "message\t\t\tOA-step",
                                                    "exit\t\t\tOA-Start"}));
  // With KavexTracer absent, nothing is kept for the tracer.
  EXPECT_EQ(logger.Contents(), "") << "the tracer copy is off without KavexTracer";
}

// Each SetActive call logs the same text, "set to True", whatever the value.
TEST_F(LoggerTest, SetActiveWritesTheSameTextForBothValues) {
  auto logger = TracingLogger();
  logger->SetActive(true);
  EXPECT_TRUE(logger->GetActive());
  // SetActive(true) also switches the kit on.
  EXPECT_TRUE(kit_.Enabled());
  logger->SetActive(false);
  EXPECT_FALSE(logger->GetActive());
  // This line is sent after SetActive(false), so only the tracer copy keeps it.
  logger->Log("while off");
  // The kit dropped everything sent while off; the tracer copy kept it.
  EXPECT_EQ(KitRecords(), std::vector<std::string>{"message\t\t\tOA-Logger Active set to True"});
  EXPECT_EQ(logger->Contents(), "      \t" + kStamp + "Logger Active set to True\r\n" + "      \t" +
                                    kStamp + "Logger Active set to True\r\n" + "      \t" + kStamp +
                                    "while off\r\n");
}

// Optional flags are written as REG_DWORD and texts as REG_SZ; absent members write nothing.
// active and tracer are the expected GetActive() and UseKavexTracer().
struct SwitchCase {
  const char* name;
  std::optional<bool> traceOn;
  const char* traceOnText;
  std::optional<bool> kavexTracer;
  const char* kavexTracerText;
  bool active;
  bool tracer;
  friend void PrintTo(const SwitchCase& row, std::ostream* os) { *os << row.name; }
};

class RegistrySwitches : public LoggerTest, public ::testing::WithParamInterface<SwitchCase> {};

// Rows expecting active false show the constructor turning the kit off, because kit_ is switched
// on before the logger is made.
TEST_P(RegistrySwitches, SetTheTraceSwitchAndTheTracerCopy) {
  const SwitchCase& c = GetParam();
  if (c.traceOn || c.traceOnText) SetSwitch("TraceOn", c.traceOn, c.traceOnText);
  if (c.kavexTracer || c.kavexTracerText)
    SetSwitch("KavexTracer", c.kavexTracer, c.kavexTracerText);
  // Enabled before construction; see the note above.
  kit_.SetEnabled(true);
  TLogger logger(kit_);
  EXPECT_EQ(logger.GetActive(), c.active);
  EXPECT_EQ(logger.UseKavexTracer(), c.tracer);
  logger.Log("x");
  EXPECT_EQ(logger.Contents().empty(), !c.tracer);
  // Even the Absent row, which writes no value, expects the key to exist afterwards.
  EXPECT_TRUE(windows::TRegistry(store_).KeyExists(kKavexOffice)) << "the key is created";
}

// Only REG_DWORD values count. Text values such as "1" or "True" leave a switch off. A text
// KavexTracer does not disturb a boolean TraceOn beside it.
INSTANTIATE_TEST_SUITE_P(
    Values, RegistrySwitches,
    ::testing::Values(SwitchCase{"Absent", {}, nullptr, {}, nullptr, false, false},
                      SwitchCase{"BothOn", true, nullptr, true, nullptr, true, true},
                      SwitchCase{"BothOff", false, nullptr, false, nullptr, false, false},
                      SwitchCase{"OnlyTraceOn", true, nullptr, {}, nullptr, true, false},
                      SwitchCase{"OnlyKavexTracer", {}, nullptr, true, nullptr, false, true},
                      SwitchCase{"TextValuesAreIgnored", {}, "1", {}, "True", false, false},
                      SwitchCase{"TextTracerBesideTraceOn", true, nullptr, {}, "1", true, false}),
    [](const auto& row) { return std::string(row.param.name); });

// An unreadable store must not throw from the constructor, and it leaves both switches off.
TEST_F(LoggerTest, DamagedRegistryFileLeavesBothSwitchesOff) {
  test::DamagedRegistry damaged;
  windows::SetDefaultRegistryStore(&damaged.Store());
  kit_.SetEnabled(true);
  std::unique_ptr<TLogger> logger;
  EXPECT_NO_THROW(logger = std::make_unique<TLogger>(kit_));
  // Restored before any ASSERT can return, so the default store never points at damaged after it
  // is destroyed at the end of the test.
  windows::SetDefaultRegistryStore(&store_);
  ASSERT_NE(logger, nullptr);
  EXPECT_FALSE(logger->GetActive());
  EXPECT_FALSE(logger->UseKavexTracer());
  EXPECT_EQ(logger->Contents(), "");
}

}  // namespace
}  // namespace kavex
