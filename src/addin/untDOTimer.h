// Per-item timers: how long the user works on each Outlook item, keyed by the item's GUID.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runtime/DateTime.h"
#include "src/shared/SharedTypes.h"

namespace kavex {

// Where the timers read the current UTC time; tests hand in a clock they move by hand.
class ITimerClock {
 public:
  virtual ~ITimerClock() = default;
  virtual TDateTime NowUTC() const = 0;
};

// The system clock (NowUTC of the shared date helpers).
const ITimerClock& SystemTimerClock();

// Whole seconds of the span d, days included (sign dropped, milliseconds cut), so a spell longer
// than a day is billed in full; a span beyond the 32-bit count yields its largest value. A value
// that is not a number raises EConvertError.
int32_t DateTimeToSeconds(TDateTime d);
// s as "hh:mm:ss" with the given time separator; hours run past 24 and take as many digits as
// they need, and a negative count is shown with a leading minus.
std::string ElapsedSecondsToText(int32_t s, char timeSeparator);

class TBasePDObject {
 public:
  virtual ~TBasePDObject() = default;
  virtual void Save() = 0;
  virtual bool Load() = 0;
  virtual void Delete() = 0;
};

class TTimerObj : public TBasePDObject {
 public:
  explicit TTimerObj(const ITimerClock& clock = SystemTimerClock()) : FClock(&clock) {}

  void Save() override {}
  bool Load() override { return true; }
  void Delete() override {}

  // Stamps the change of state; the finished spell is not added to the seconds here.
  void SetTimerRunning(bool Value);
  void StartRunning();
  void StopRunning();
  // Stops and discards the current spell and every earlier one.
  void ResetTime();
  int32_t GetAccumulatedSecondsNow() const;
  // "hh:mm:ss" with the user's time separator.
  std::string GetAccumulatedTimeNowAsString() const;

  TDateTime CreatedDateTime() const { return FCreatedDateTime; }
  void SetCreatedDateTime(TDateTime value) { FCreatedDateTime = value; }
  TDateTime StatusChangedDateTime() const { return FStatusChangedDateTime; }
  void SetStatusChangedDateTime(TDateTime value) { FStatusChangedDateTime = value; }
  int32_t CaseOID() const { return FCaseOID; }
  void SetCaseOID(int32_t value) { FCaseOID = value; }
  const std::string& ItemGuid() const { return FItemGuid; }
  void SetItemGuid(std::string value) { FItemGuid = std::move(value); }
  int32_t ContactOID() const { return FContactOID; }
  void SetContactOID(int32_t value) { FContactOID = value; }
  bool TimerRunning() const { return FTimerRunning; }
  int32_t AccumulatedSeconds() const { return FAccumulatedSeconds; }
  void SetAccumulatedSeconds(int32_t value) { FAccumulatedSeconds = value; }
  TFileTimerType FileAsType() const { return FFileAsType; }
  void SetFileAsType(TFileTimerType value) { FFileAsType = value; }

 private:
  const ITimerClock* FClock;
  TDateTime FCreatedDateTime = 0;
  TDateTime FStatusChangedDateTime = 0;
  int32_t FCaseOID = 0;
  std::string FItemGuid;
  int32_t FContactOID = 0;
  bool FTimerRunning = false;
  int32_t FAccumulatedSeconds = 0;
  TFileTimerType FFileAsType = ftFee;
};

// The add-in's one list of timers; it owns them and frees them with itself.
class TTimerObjList {
 public:
  TTimerObjList() = default;
  TTimerObjList(const TTimerObjList&) = delete;
  TTimerObjList& operator=(const TTimerObjList&) = delete;

  // Takes the timer and yields its index, unless a timer with its GUID is listed: then yields -1
  // and ATimer stays with the caller.
  int Add(std::unique_ptr<TTimerObj>& ATimer);
  // The last timer whose GUID equals Guid exactly; null for an empty Guid or when none does.
  TTimerObj* GetTimer(const std::string& Guid) const;
  int IndexOfGuid(const std::string& Guid) const;

  int Count() const { return static_cast<int>(FItems.size()); }
  // Raise EListError outside 0..Count-1; SetItem frees the timer it replaces.
  TTimerObj& GetItem(int Index) const;
  void SetItem(int Index, std::unique_ptr<TTimerObj> ATimer);

 private:
  std::vector<std::unique_ptr<TTimerObj>> FItems;
};

}  // namespace kavex
