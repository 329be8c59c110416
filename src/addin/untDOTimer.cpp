// Per-item timers: running spells measured in whole seconds, days included.
#include "src/addin/untDOTimer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "platform/windows/system/LocaleFormat.h"
#include "runtime/Exceptions.h"

namespace kavex {

namespace {

// The static in SystemTimerClock lives for the whole process, so the pointer each TTimerObj keeps
// to it stays valid.
class TSystemTimerClock final : public ITimerClock {
 public:
  TDateTime NowUTC() const override { return kavex::NowUTC(); }
};

}  // namespace

const ITimerClock& SystemTimerClock() {
  static const TSystemTimerClock clock;
  return clock;
}

// TDateTime counts days, so it is scaled to milliseconds first. For example, 1.5 days gives
// 129,600,000 ms, which is 129,600 s; -0.25 gives 21,600 s. A NaN or infinity is rejected before
// any cast, and the clamp keeps a huge span from being converted out of range.
int32_t DateTimeToSeconds(TDateTime d) {
  if (!std::isfinite(d)) {
    throw EConvertError("Invalid argument to time encode");
  }
  // Round to the millisecond (ties to even, as the FPU does), drop the sign, cut the milliseconds.
  const double seconds = std::floor(std::fabs(std::nearbyint(d * kMSecsPerDay)) / 1000.0);
  constexpr auto kMax = std::numeric_limits<int32_t>::max();
  return seconds >= static_cast<double>(kMax) ? kMax : static_cast<int32_t>(seconds);
}

// The magnitude is 64-bit because negating the smallest int32_t would overflow 32 bits. For
// example, 90061 gives "25:01:01", and the 32-byte buffer fits the longest hour count with its
// sign.
std::string ElapsedSecondsToText(int32_t s, char timeSeparator) {
  const int64_t magnitude = s < 0 ? -static_cast<int64_t>(s) : s;
  char text[32];
  std::snprintf(text, sizeof text, "%s%02lld%c%02lld%c%02lld", s < 0 ? "-" : "",
                static_cast<long long>(magnitude / 3600), timeSeparator,
                static_cast<long long>(magnitude / 60 % 60), timeSeparator,
                static_cast<long long>(magnitude % 60));
  return text;
}

// Only a real change moves the stamp; setting the same state again keeps the earlier one.
void TTimerObj::SetTimerRunning(bool Value) {
  if (Value != FTimerRunning) {
    FStatusChangedDateTime = FClock->NowUTC();
    FTimerRunning = Value;
  }
}

// An already running timer keeps its start stamp, so a second Start loses no time.
void TTimerObj::StartRunning() {
  if (FTimerRunning) {
    return;
  }
  FStatusChangedDateTime = FClock->NowUTC();
  SetTimerRunning(true);
}

// The open spell is added before the flag drops, because GetAccumulatedSecondsNow counts it only
// while running.
void TTimerObj::StopRunning() {
  if (!FTimerRunning) {
    return;
  }
  FAccumulatedSeconds = GetAccumulatedSecondsNow();
  FStatusChangedDateTime = FClock->NowUTC();
  SetTimerRunning(false);
}

// Stamps the stop but adds nothing, then zeroes the total, so the open spell is discarded too.
void TTimerObj::ResetTime() {
  SetTimerRunning(false);
  FAccumulatedSeconds = 0;
}

// A running timer adds the span since the last stamp: 100 stored seconds plus 50 running gives
// 150.
int32_t TTimerObj::GetAccumulatedSecondsNow() const {
  if (!FTimerRunning) {
    return FAccumulatedSeconds;
  }
  // The 32-bit total stops at its largest value rather than wrapping to a small or negative bill.
  const int64_t sum = static_cast<int64_t>(FAccumulatedSeconds) +
                      DateTimeToSeconds(FClock->NowUTC() - FStatusChangedDateTime);
  return static_cast<int32_t>(std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

std::string TTimerObj::GetAccumulatedTimeNowAsString() const {
  return ElapsedSecondsToText(GetAccumulatedSecondsNow(),
                              platform::windows::GetFormatSettings().TimeSeparator);
}

// Ownership moves only on success; a null timer or a listed GUID leaves ATimer untouched. The new
// index is the last one.
int TTimerObjList::Add(std::unique_ptr<TTimerObj>& ATimer) {
  if (!ATimer || IndexOfGuid(ATimer->ItemGuid()) != -1) {
    return -1;
  }
  FItems.push_back(std::move(ATimer));
  return Count() - 1;
}

// The search runs from the end, so the last timer with a matching GUID wins.
int TTimerObjList::IndexOfGuid(const std::string& Guid) const {
  for (int i = Count() - 1; i >= 0; --i) {
    if (FItems[static_cast<size_t>(i)]->ItemGuid() == Guid) {
      return i;
    }
  }
  return -1;
}

TTimerObj* TTimerObjList::GetTimer(const std::string& Guid) const {
  if (Guid.empty()) {
    return nullptr;
  }
  const int index = IndexOfGuid(Guid);
  return index < 0 ? nullptr : FItems[static_cast<size_t>(index)].get();
}

TTimerObj& TTimerObjList::GetItem(int Index) const {
  if (Index < 0 || Index >= Count()) {
    throw EListError(Index);
  }
  return *FItems[static_cast<size_t>(Index)];
}

void TTimerObjList::SetItem(int Index, std::unique_ptr<TTimerObj> ATimer) {
  if (Index < 0 || Index >= Count()) {
    throw EListError(Index);
  }
  FItems[static_cast<size_t>(Index)] = std::move(ATimer);
}

}  // namespace kavex
