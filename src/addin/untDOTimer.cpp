// Per-item timers: running spells measured in whole seconds of the time of day, as the add-in
// counts.
#include "src/addin/untDOTimer.h"

#include <cmath>

#include "platform/windows/system/LocaleFormat.h"
#include "src/shared/DateTimeFormat.h"
#include "src/shared/Exceptions.h"

namespace kavex {

namespace {

class TSystemTimerClock final : public ITimerClock {
 public:
  TDateTime NowUTC() const override { return kavex::NowUTC(); }
};

}  // namespace

const ITimerClock& SystemTimerClock() {
  static const TSystemTimerClock clock;
  return clock;
}

uint16_t DateTimeToSeconds(TDateTime d) {
  if (!std::isfinite(d)) {
    throw EConvertError("Invalid argument to time encode");
  }
  // Round to the millisecond (ties to even, as the FPU does), then drop whole days and the sign.
  const double ms = std::fmod(std::fabs(std::nearbyint(d * kMSecsPerDay)), kMSecsPerDay);
  const auto msOfDay = static_cast<int64_t>(ms);
  const int64_t hours = msOfDay / 3'600'000;
  const int64_t minutes = (msOfDay / 60'000) % 60;
  const int64_t seconds = (msOfDay / 1000) % 60;
  return static_cast<uint16_t>((minutes * 60 + seconds + hours * 3600) % 65536);
}

TDateTime SecondsToTime(int32_t s) {
  const auto w = static_cast<uint16_t>(static_cast<uint32_t>(s) & 0xFFFFu);
  return EncodeTime(w / 3600, (w % 3600) / 60, w % 60, 0);
}

void TTimerObj::SetTimerRunning(bool Value) {
  if (Value != FTimerRunning) {
    FStatusChangedDateTime = FClock->NowUTC();
    FTimerRunning = Value;
  }
}

void TTimerObj::StartRunning() {
  if (FTimerRunning) {
    return;
  }
  FStatusChangedDateTime = FClock->NowUTC();
  SetTimerRunning(true);
}

void TTimerObj::StopRunning() {
  if (!FTimerRunning) {
    return;
  }
  FAccumulatedSeconds = GetAccumulatedSecondsNow();
  FStatusChangedDateTime = FClock->NowUTC();
  SetTimerRunning(false);
}

void TTimerObj::ResetTime() {
  SetTimerRunning(false);
  FAccumulatedSeconds = 0;
}

int32_t TTimerObj::GetAccumulatedSecondsNow() const {
  if (!FTimerRunning) {
    return FAccumulatedSeconds;
  }
  // A 32-bit sum that wraps, as the add-in's integer arithmetic does.
  const int64_t sum = static_cast<int64_t>(FAccumulatedSeconds) +
                      DateTimeToSeconds(FClock->NowUTC() - FStatusChangedDateTime);
  return static_cast<int32_t>(static_cast<uint32_t>(sum));
}

std::string TTimerObj::GetAccumulatedTimeNowAsString() const {
  return FormatDateTime(kElapsedTimeFormat, SecondsToTime(GetAccumulatedSecondsNow()),
                        platform::windows::GetFormatSettings());
}

int TTimerObjList::Add(std::unique_ptr<TTimerObj>& ATimer) {
  if (!ATimer || IndexOfGuid(ATimer->ItemGuid()) != -1) {
    return -1;
  }
  FItems.push_back(std::move(ATimer));
  return Count() - 1;
}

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
