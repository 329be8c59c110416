// The fee dialog's views: set-up, saving, calculating and rate adjusting.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "runtime/Currency.h"
#include "runtime/DateTime.h"

namespace kavex {

// Bit uses each ordinal (0 to 3) as a shift count into one byte, so a style with an ordinal above
// 7 would not fit in TFeeRateStyleSet.
enum TFeeRateStyle : std::uint8_t { frsPerson, frsService, frsOther, frsCaseFixed };

// A set of rate styles, one bit per style's ordinal.
class TFeeRateStyleSet {
 public:
  constexpr TFeeRateStyleSet() = default;
  // Each listed style is included in turn; a style listed twice sets the same bit again and
  // changes nothing.
  constexpr TFeeRateStyleSet(std::initializer_list<TFeeRateStyle> styles) {
    for (TFeeRateStyle style : styles) Include(style);
  }
  constexpr void Include(TFeeRateStyle style) { FBits |= Bit(style); }
  // ~Bit(style) is computed as an int, so it is cast back to a byte. For frsService, Bit is 0b0010
  // and the mask is 0b11111101, which clears only that style's bit.
  constexpr void Exclude(TFeeRateStyle style) { FBits &= static_cast<std::uint8_t>(~Bit(style)); }
  constexpr bool Contains(TFeeRateStyle style) const { return (FBits & Bit(style)) != 0; }
  constexpr bool Empty() const { return FBits == 0; }
  // Compares FBits alone, so two sets are equal exactly when they hold the same styles, whatever
  // order they were built in.
  constexpr bool operator==(const TFeeRateStyleSet&) const = default;

 private:
  // For frsCaseFixed (ordinal 3): 1u << 3 = 8, which is bit 0b1000.
  static constexpr std::uint8_t Bit(TFeeRateStyle style) {
    return static_cast<std::uint8_t>(1u << style);
  }
  // An empty set is 0, and Empty tests exactly that.
  std::uint8_t FBits = 0;
};

// The calls that fill the fee dialog before it is shown. Each Clear...Items call empties its list
// before the matching Add...Item calls refill it, so reloading a case does not append to stale
// entries.
class IFeeInializable {
 public:
  virtual std::int32_t GetCaseOID() = 0;  // below 1: none yet
  virtual std::string GetCliCode() = 0;
  virtual std::string GetMatCode() = 0;
  virtual void SetCliMatInfo(const std::string& pLabel, const std::string& pCliMatCodes,
                             const std::string& pCliName, const std::string& pMatName) = 0;
  virtual void SetTimekeeperDesc(const std::string& Value) = 0;
  virtual void SetShowDollars(bool Value) = 0;
  virtual void SetTimeInHundredths(bool Value) = 0;
  virtual void ClearCaseTaskItems() = 0;
  // pActivityReq marks a phase-task that needs an activity code to go with it.
  virtual void AddCaseTaskItem(std::int32_t pOID, const std::string& pPhase,
                               const std::string& pTask, const std::string& pPhaseTaskCode,
                               const std::string& pDesc, bool pActivityReq) = 0;
  virtual void ClearActivityItems() = 0;
  virtual void AddActivityItem(const std::string& pCode, const std::string& pDesc) = 0;

 protected:
  virtual ~IFeeInializable() = default;
};

// What a fee is saved from: the case and its codes, the rate method, the time and date, notes, and
// whether to release the fee.
class IFeeSavable {
 public:
  virtual std::int32_t GetCaseOID() = 0;
  virtual std::string GetCliCode() = 0;
  virtual std::string GetMatCode() = 0;
  virtual std::string GetPhaseCode() = 0;
  virtual std::string GetTaskCode() = 0;
  virtual std::string GetActivityCode() = 0;
  // A single style, unlike the set that SetRateStyleInfo offers.
  virtual TFeeRateStyle GetRateMethod() = 0;
  virtual Currency GetTime() = 0;  // hours
  virtual std::string GetNotes() = 0;
  virtual bool GetReleaseOnSave() = 0;
  virtual TDateTime GetFeeDate() = 0;

 protected:
  virtual ~IFeeSavable() = default;
};

// The calls used to work out a fee's rate and amount from the case, the activity and the hours
// entered. The server's rounded time comes back through SetTime.
class IFeeCalculable {
 public:
  virtual std::int32_t GetCaseOID() = 0;
  virtual std::string GetActivityCode() = 0;
  virtual Currency GetTime() = 0;  // hours as entered
  virtual void SetRateDescInfo(const std::string& pDesc, Currency pAmount) = 0;
  virtual void SetAmount(Currency Value) = 0;
  virtual void SetTime(Currency Value) = 0;  // as the server rounded it

 protected:
  virtual ~IFeeCalculable() = default;
};

// TAppServer makes no call through this one; the fee dialog uses it for its own rate logic.
class IFeeRateAdjustable {
 public:
  virtual Currency GetActivityRate() = 0;
  virtual bool GetActivityFlat() = 0;
  virtual TFeeRateStyle GetRateMethod() = 0;
  // pAvailable is the set of styles to offer, and pCurrent the one to show as chosen.
  virtual void SetRateStyleInfo(TFeeRateStyleSet pAvailable, TFeeRateStyle pCurrent) = 0;
  virtual void SetRateDescInfo(const std::string& pDesc, Currency pAmount) = 0;

 protected:
  virtual ~IFeeRateAdjustable() = default;
};

}  // namespace kavex
