// Item timers: second counts of running spells, the list's GUID lookup, the elapsed-time text.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "platform/windows/system/LocaleFormat.h"
#include "runtime/Exceptions.h"
#include "src/addin/untDOTimer.h"
#include "tests/support/FakeTimerClock.h"

namespace kavex {
namespace {

// TDateTime counts days, so one millisecond is this fraction of a day; for example, 1999 * kMs is
// a span of 1.999 seconds.
constexpr double kMs = 1.0 / kMSecsPerDay;

// One row of the table: a TDateTime span and the whole seconds expected from it. PrintTo makes
// gtest show the row's name rather than its raw bytes.
struct SecondsCase {
  const char* name;
  TDateTime value;
  int32_t seconds;
  friend void PrintTo(const SecondsCase& row, std::ostream* os) { *os << row.name; }
};

class DateTimeToSecondsTest : public ::testing::TestWithParam<SecondsCase> {};

TEST_P(DateTimeToSecondsTest, countsWholeSecondsOfTheSpan) {
  EXPECT_EQ(DateTimeToSeconds(GetParam().value), GetParam().seconds);
}

// Traced rows: EncodeTime(1, 2, 5, 0) is 3600 + 120 + 5 = 3725. One day plus one hour is 86400 +
// 3600 = 90000. -42 s gives 42. Spans past the int32 range, whether 2'000'000.5 days or -1e300,
// clamp to 2147483647. The last argument names each instance after its row, so row names must be
// unique identifiers.
INSTANTIATE_TEST_SUITE_P(
    Table, DateTimeToSecondsTest,
    ::testing::Values(SecondsCase{"zero", 0, 0},
                      SecondsCase{"millisecondsAreCutNotRounded", 1999 * kMs, 1},
                      SecondsCase{"oneHourTwoMinutesFive", EncodeTime(1, 2, 5, 0), 3725},
                      SecondsCase{"wholeDaysCount", 1 + EncodeTime(1, 0, 0, 0), 90000},
                      SecondsCase{"signIsDropped", -EncodeTime(0, 0, 42, 0), 42},
                      SecondsCase{"sixtyFiveThousandFiveHundredThirtySixDoesNotWrap",
                                  65536 * 1000 * kMs, 65536},
                      SecondsCase{"almostADay", EncodeTime(23, 59, 59, 999), 86399},
                      SecondsCase{"largestCount", 2147483647.0 * 1000 * kMs, 2147483647},
                      SecondsCase{"beyondTheLargestCountStaysThere", 2'000'000.5, 2147483647},
                      SecondsCase{"hugeNegativeStaysAtTheLargestCount", -1e300, 2147483647}),
    [](const auto& row) { return std::string(row.param.name); });

// Unlike huge finite spans, which clamp, NaN and infinity throw EConvertError.
TEST(DateTimeToSeconds, notANumberIsAConversionError) {
  EXPECT_THROW(DateTimeToSeconds(std::numeric_limits<double>::quiet_NaN()), EConvertError);
  EXPECT_THROW(DateTimeToSeconds(std::numeric_limits<double>::infinity()), EConvertError);
}

struct TextCase {
  const char* name;
  int32_t seconds;
  const char* text;
  friend void PrintTo(const TextCase& row, std::ostream* os) { *os << row.name; }
};

class ElapsedSecondsToTextTest : public ::testing::TestWithParam<TextCase> {};

// The separator is passed in, so these rows do not depend on the locale's format settings.
TEST_P(ElapsedSecondsToTextTest, showsHoursMinutesAndSeconds) {
  EXPECT_EQ(ElapsedSecondsToText(GetParam().seconds, ':'), GetParam().text);
}

// Hours are not wrapped at 24. Example: 65536 is 18 h (64800) + 12 min (720) + 16 s. 2147483647 is
// 596523 h with 847 s left, that is 14:07. The smallest int32, -2147483648, leaves 848 s, that is
// 14:08, with a leading minus.
INSTANTIATE_TEST_SUITE_P(
    Table, ElapsedSecondsToTextTest,
    ::testing::Values(TextCase{"zero", 0, "00:00:00"},
                      TextCase{"oneHourTwoMinutesFive", 3725, "01:02:05"},
                      TextCase{"sixtyFiveThousandFiveHundredThirtySix", 65536, "18:12:16"},
                      TextCase{"twentyFiveHours", 25 * 3600, "25:00:00"},
                      TextCase{"hundredHoursAndMore", 100 * 3600 + 61, "100:01:01"},
                      TextCase{"largestCount", 2147483647, "596523:14:07"},
                      TextCase{"negative", -61, "-00:01:01"},
                      TextCase{"smallestCount", -2147483647 - 1, "-596523:14:08"}),
    [](const auto& row) { return std::string(row.param.name); });

// The timer reads the fake clock, so each wait is an AdvanceMilliSeconds call. The clock starts at
// a fixed moment so stamps can be compared.
class TimerObjTest : public ::testing::Test {
 protected:
  // 10:00:00.000 UTC on a working day.
  TFakeTimerClock clock{EncodeDate(2024, 3, 4) + EncodeTime(10, 0, 0, 0)};
  // Members are built in declaration order, so clock must stay above timer, which is constructed
  // with it.
  TTimerObj timer{clock};
};

// One action on the timer: S start, T stop, R reset, r/f set running true/false, W wait.
struct Step {
  char action;
  // The number of milliseconds to advance; other actions ignore it.
  int64_t waitMs;  // for W
};

struct RunCase {
  const char* name;
  std::vector<Step> steps;
  int32_t secondsNow;
  bool running;
  friend void PrintTo(const RunCase& row, std::ostream* os) { *os << row.name; }
};

// Each row gets a fresh fixture, with a new clock and timer at the same start.
class TimerRunTest : public TimerObjTest, public ::testing::WithParamInterface<RunCase> {};

TEST_P(TimerRunTest, countsSecondsOfItsSpells) {
  for (const Step& step : GetParam().steps) {
    switch (step.action) {
      case 'S':
        timer.StartRunning();
        break;
      case 'T':
        timer.StopRunning();
        break;
      case 'R':
        timer.ResetTime();
        break;
      case 'r':
        timer.SetTimerRunning(true);
        break;
      case 'f':
        timer.SetTimerRunning(false);
        break;
      case 'W':
        clock.AdvanceMilliSeconds(step.waitMs);
        break;
      default:
        // FAIL() returns from the test body, so a mistyped action in a row stops that row before
        // its expectations run.
        FAIL() << "unknown step " << step.action;
    }
  }
  // The count includes the running spell up to the clock's current time.
  EXPECT_EQ(timer.GetAccumulatedSecondsNow(), GetParam().secondsNow);
  EXPECT_EQ(timer.TimerRunning(), GetParam().running);
}

// Traced rows: a 7500 ms run reads 7, since part seconds are cut. A restart adds 3 + 2 = 5, and
// the 60 s stopped gap is not counted. A second S keeps the first stamp, so 3000 + 1000 ms gives
// 4. Reset while running also stops the timer, so the wait before 'r' is lost and only 2 remain.
// 'f' drops the spell, where 'T' would have kept it. Three days and 5 s is 259205.
INSTANTIATE_TEST_SUITE_P(
    Table, TimerRunTest,
    ::testing::Values(
        RunCase{"neverStarted", {{'W', 5000}}, 0, false},
        RunCase{"runningCountsUpToNow", {{'S', 0}, {'W', 7500}}, 7, true},
        RunCase{"spellOfOneSecondAndAlmostOneMore", {{'S', 0}, {'W', 1999}, {'T', 0}}, 1, false},
        RunCase{
            "stoppedTimerDoesNotCount", {{'S', 0}, {'W', 3000}, {'T', 0}, {'W', 9000}}, 3, false},
        RunCase{"stopTwiceChangesNothing",
                {{'S', 0}, {'W', 3000}, {'T', 0}, {'W', 4000}, {'T', 0}},
                3,
                false},
        RunCase{"restartAddsToEarlierSpells",
                {{'S', 0}, {'W', 3000}, {'T', 0}, {'W', 60000}, {'S', 0}, {'W', 2000}},
                5,
                true},
        RunCase{"startTwiceKeepsTheFirstStamp",
                {{'S', 0}, {'W', 3000}, {'S', 0}, {'W', 1000}},
                4,
                true},
        RunCase{"resetDiscardsEverything",
                {{'S', 0}, {'W', 3000}, {'T', 0}, {'S', 0}, {'W', 2000}, {'R', 0}},
                0,
                false},
        RunCase{"runningAfterResetStartsFromZero",
                {{'S', 0}, {'W', 3000}, {'R', 0}, {'W', 1000}, {'r', 0}, {'W', 2000}},
                2,
                true},
        RunCase{"settingNotRunningDoesNotAddTheSpell", {{'r', 0}, {'W', 4000}, {'f', 0}}, 0, false},
        RunCase{"spellOfTwentyFiveHoursCountsInFull",
                {{'S', 0}, {'W', 25LL * 3600 * 1000}},
                25 * 3600,
                true},
        RunCase{"spellOfSixtyFiveThousandFiveHundredThirtySixSecondsCountsInFull",
                {{'S', 0}, {'W', 65536LL * 1000}},
                65536,
                true},
        RunCase{"finishedSpellOfThreeDaysIsKept",
                {{'S', 0}, {'W', 3LL * 86400 * 1000 + 5000}, {'T', 0}},
                3 * 86400 + 5,
                false}),
    [](const auto& row) { return std::string(row.param.name); });

// Start stamps the current time, and a reset while running stamps again.
TEST_F(TimerObjTest, stampsEveryChangeOfState) {
  const TDateTime start = clock.NowUTC();
  timer.StartRunning();
  EXPECT_DOUBLE_EQ(timer.StatusChangedDateTime(), start);
  clock.AdvanceMilliSeconds(5000);
  timer.ResetTime();
  EXPECT_DOUBLE_EQ(timer.StatusChangedDateTime(), clock.NowUTC());
  const TDateTime afterReset = clock.NowUTC();
  clock.AdvanceMilliSeconds(5000);
  timer.ResetTime();  // not running: nothing to stamp
  EXPECT_DOUBLE_EQ(timer.StatusChangedDateTime(), afterReset);
}

// 65536 + 3725 = 69261 s, which is 19 h (68400) + 14 min (840) + 21 s. The scoped settings supply
// '.' as the separator.
TEST_F(TimerObjTest, showsTheFullCountWithTheTimeSeparator) {
  timer.SetAccumulatedSeconds(65536 + 3725);
  EXPECT_EQ(timer.GetAccumulatedSecondsNow(), 65536 + 3725);
  platform::windows::TFormatSettings settings;
  settings.TimeSeparator = '.';
  platform::windows::ScopedFormatSettings scoped(settings);
  EXPECT_EQ(timer.GetAccumulatedTimeNowAsString(), "19.14.21");
}

// max - 5 plus a 10 s spell would pass INT32_MAX; the running total clamps there instead of
// wrapping.
TEST_F(TimerObjTest, runningTotalStopsAtTheLargestCount) {
  timer.SetAccumulatedSeconds(std::numeric_limits<int32_t>::max() - 5);
  timer.StartRunning();
  clock.AdvanceMilliSeconds(10'000);
  EXPECT_EQ(timer.GetAccumulatedSecondsNow(), std::numeric_limits<int32_t>::max());
}

// Default TFormatSettings give ':' as the separator here. The 25 h spell shows as 25 hours rather
// than wrapping to 01.
TEST_F(TimerObjTest, twentyFiveHourSpellIsShownAsSuch) {
  platform::windows::ScopedFormatSettings scoped(platform::windows::TFormatSettings{});
  timer.StartRunning();
  clock.AdvanceMilliSeconds(25LL * 3600 * 1000 + 2000);
  EXPECT_EQ(timer.GetAccumulatedTimeNowAsString(), "25:00:02");
}

// The stored 3725 s and the running 10 s spell are summed before formatting, giving 3735 s.
TEST_F(TimerObjTest, showsElapsedTimeWithTheTimeSeparator) {
  platform::windows::ScopedFormatSettings scoped(platform::windows::TFormatSettings{});
  timer.SetAccumulatedSeconds(3725);
  EXPECT_EQ(timer.GetAccumulatedTimeNowAsString(), "01:02:05");
  timer.StartRunning();
  clock.AdvanceMilliSeconds(10'000);
  EXPECT_EQ(timer.GetAccumulatedTimeNowAsString(), "01:02:15");
}

TEST_F(TimerObjTest, startsWithTheFieldsOfANewTimer) {
  EXPECT_EQ(timer.CreatedDateTime(), 0);
  EXPECT_EQ(timer.FileAsType(), ftFee);
  EXPECT_TRUE(timer.Load());
  EXPECT_FALSE(timer.TimerRunning());
}

// Each timer reads the clock passed in, so the tests declare the clock before the list that ends
// up holding the timers.
std::unique_ptr<TTimerObj> MakeTimer(const ITimerClock& clock, const std::string& guid,
                                     int32_t caseOID) {
  auto timer = std::make_unique<TTimerObj>(clock);
  timer->SetItemGuid(guid);
  timer->SetCaseOID(caseOID);
  return timer;
}

// On success Add takes the pointer (the caller's becomes null) and returns the new index. A GUID
// already listed returns -1 and leaves the pointer with the caller. Lookup is case-sensitive, so
// "{aaa}" misses.
TEST(TimerObjList, addsOnlyNewGuidsAndFindsThemExactly) {
  TFakeTimerClock clock;
  TTimerObjList list;
  auto first = MakeTimer(clock, "{AAA}", 1);
  auto second = MakeTimer(clock, "{BBB}", 2);
  auto duplicate = MakeTimer(clock, "{AAA}", 3);
  EXPECT_EQ(list.Add(first), 0);
  EXPECT_EQ(first, nullptr);
  EXPECT_EQ(list.Add(second), 1);
  EXPECT_EQ(list.Add(duplicate), -1);
  ASSERT_NE(duplicate, nullptr);  // the caller keeps what was refused
  EXPECT_EQ(list.Count(), 2);

  ASSERT_NE(list.GetTimer("{AAA}"), nullptr);
  EXPECT_EQ(list.GetTimer("{AAA}")->CaseOID(), 1);
  EXPECT_EQ(list.GetTimer("{aaa}"), nullptr);
  EXPECT_EQ(list.GetTimer("{CCC}"), nullptr);
  EXPECT_EQ(list.GetItem(1).CaseOID(), 2);
}

// Add accepts a timer with an empty GUID, but GetTimer("") never matches it.
TEST(TimerObjList, emptyGuidFindsNothingEvenWhenListed) {
  TFakeTimerClock clock;
  TTimerObjList list;
  auto unnamed = MakeTimer(clock, "", 7);
  EXPECT_EQ(list.Add(unnamed), 0);
  EXPECT_EQ(list.GetTimer(""), nullptr);
}

// Once item 1's GUID is changed to match item 0's, the lookup returns the later timer, case 2.
TEST(TimerObjList, findsTheLastOfTimersSetToTheSameGuid) {
  TFakeTimerClock clock;
  TTimerObjList list;
  auto first = MakeTimer(clock, "{AAA}", 1);
  auto second = MakeTimer(clock, "{BBB}", 2);
  list.Add(first);
  list.Add(second);
  list.GetItem(1).SetItemGuid("{AAA}");
  EXPECT_EQ(list.GetTimer("{AAA}")->CaseOID(), 2);
}

// GetItem and SetItem throw EListError outside 0..Count()-1, including on an empty list.
// SetItem(0, ...) replaces the timer there, so the old GUID is no longer found.
TEST(TimerObjList, positionsOutsideTheListAreListErrors) {
  TFakeTimerClock clock;
  TTimerObjList list;
  EXPECT_THROW(list.GetItem(0), EListError);
  auto timer = MakeTimer(clock, "{AAA}", 1);
  list.Add(timer);
  EXPECT_THROW(list.GetItem(-1), EListError);
  EXPECT_THROW(list.SetItem(1, MakeTimer(clock, "{BBB}", 2)), EListError);
  list.SetItem(0, MakeTimer(clock, "{BBB}", 2));
  EXPECT_EQ(list.GetTimer("{AAA}"), nullptr);
  EXPECT_EQ(list.GetTimer("{BBB}")->CaseOID(), 2);
}

}  // namespace
}  // namespace kavex
