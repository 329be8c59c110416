// TTCFeeEntry: the modal dialog in which a timekeeper records a fee against a case.
#pragma once

#include <QDialog>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/Currency.h"
#include "runtime/DateTime.h"
#include "src/server/contract/intFeeEntry.h"

namespace Ui {
class TTCFeeEntry;
}

namespace kavex {

class TAppServer;
class TTCTaskLookup;
class TActivityDelegate;

class TTCFeeEntry final : public QDialog,
                          public IFeeInializable,
                          public IFeeSavable,
                          public IFeeCalculable,
                          public IFeeRateAdjustable {
  Q_OBJECT

 public:
  explicit TTCFeeEntry(QWidget* parent = nullptr);
  ~TTCFeeEntry() override;

  static void SetAppServer(TAppServer* pAppServer);
  static TAppServer* AppServer();

  // Each shows a new fee dated now (or pDateTime) and answers the saved fee's OID, 0 on Cancel.
  // Times in seconds, except pHr (hours, shown as given).
  static std::int32_t CreateFee(std::int32_t pCaseOID, const std::string& pNotes,
                                std::int32_t pTime);
  static std::int32_t CreateFee(std::int32_t aContactOID, std::int32_t aCaseOID,
                                const std::string& aNotes, std::int32_t aTime);
  static std::int32_t CreateFee(const std::string& pCliCode, const std::string& pMatCode,
                                const std::string& pNotes, std::int32_t pTime);
  static std::int32_t CreateFee(const std::string& pCliCode, const std::string& pMatCode,
                                const std::string& pNotes, Currency pHr, TDateTime pDateTime);
  // Shows the fee pFeeOID; OK saves it.
  static void LoadFee(std::int32_t pFeeOID);

  // One method for every contract that names it.
  std::int32_t GetCaseOID() override;
  std::string GetCliCode() override;
  std::string GetMatCode() override;
  std::string GetActivityCode() override;
  Currency GetTime() override;
  TFeeRateStyle GetRateMethod() override;
  void SetRateDescInfo(const std::string& pDesc, Currency pAmount) override;

  // IFeeInializable
  void SetCliMatInfo(const std::string& pLabel, const std::string& pCliMatCodes,
                     const std::string& pCliName, const std::string& pMatName) override;
  void SetTimekeeperDesc(const std::string& Value) override;
  void SetShowDollars(bool Value) override;
  void SetTimeInHundredths(bool Value) override;
  void ClearCaseTaskItems() override;
  void AddCaseTaskItem(std::int32_t pOID, const std::string& pPhase, const std::string& pTask,
                       const std::string& pPhaseTaskCode, const std::string& pDesc,
                       bool pActivityReq) override;
  void ClearActivityItems() override;
  void AddActivityItem(const std::string& pCode, const std::string& pDesc) override;

  // IFeeSavable
  std::string GetPhaseCode() override;
  std::string GetTaskCode() override;
  std::string GetNotes() override;
  bool GetReleaseOnSave() override;
  TDateTime GetFeeDate() override;

  // IFeeCalculable
  void SetAmount(Currency Value) override;
  void SetTime(Currency Value) override;

  // IFeeRateAdjustable
  Currency GetActivityRate() override;
  bool GetActivityFlat() override;
  void SetRateStyleInfo(TFeeRateStyleSet pAvailable, TFeeRateStyle pCurrent) override;

  std::int32_t GetContactOID() const { return FContactOID; }
  std::int32_t GetFeeOID() const { return FFeeOID; }
  void SetFeeDate(TDateTime pValue);
  void SetNotes(const std::string& pValue);
  void SetActivityCode(const std::string& pActivityCode);
  void SetPhaseTaskCode(std::int32_t pPhaseTaskCodeOID, const std::string& pPhaseCode,
                        const std::string& pTaskCode, const std::string& pPhaseTaskCodes,
                        const std::string& pPhaseTaskDesc);
  void SetCliMatInfoFromLookup(const std::string& pCliCode, const std::string& pMatCode,
                               const std::string& pCliName, const std::string& pMatName);
  TTCTaskLookup& TaskLookup() { return *FTCTaskLookup; }

 protected:
  bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

 private:
  // Shows the dialog and saves on OK; the saved fee's OID or 0.
  std::int32_t ShowAndSave();
  // Fills the dialog from the facade, then the notes and the time (seconds, or hours as given)
  // where there are any, then lets the facade calculate.
  void CommonSetup(const std::optional<std::string>& pNotes, std::optional<std::int64_t> pSeconds,
                   std::optional<Currency> pHours);
  void ShowPhaseTaskControls(bool pShow);
  void SelectActivityItem(const std::string& pCode);
  void btnClientCaseLookupClick();
  void btnPhaseTaskLookupClick();
  void btnOKClick();
  void cmbActivityExit();
  void lblActivityClick();
  bool mmoNotesF3();
  void edtTimeExit();

  std::unique_ptr<Ui::TTCFeeEntry> ui;
  std::unique_ptr<TTCTaskLookup> FTCTaskLookup;
  // Owned by the activity list.
  TActivityDelegate* FActivityDelegate = nullptr;
  std::int32_t FFeeOID = 0;
  std::int32_t FCaseOID = 0;
  std::int32_t FContactOID = 0;
  std::string FCliCode, FMatCode;
  bool FWantHundreths = false;
  std::int32_t FPhaseTaskCodeOID = 0;
  std::string FPhaseTaskCode, FPhaseCode, FTaskCode, FPhaseTaskDesc;
  bool FActivityRequired = false;
  // Code "=" description per activity, in the order the facade gave them.
  std::vector<std::pair<std::string, std::string>> FActivityList;
  // The activity whose description was last put in front of the notes.
  std::string FActivityInNotes;
};

}  // namespace kavex
