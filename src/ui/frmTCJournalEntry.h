// TTCJournalEntry: the modal dialog in which the user confirms a journal entry before it is saved.
#pragma once

#include <QDialog>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "runtime/Currency.h"
#include "runtime/DateTime.h"
#include "src/itemdata/untSYSJournalInfo.h"
#include "src/server/contract/intCaseInfo.h"
#include "src/server/contract/intContactInfo.h"
#include "src/server/contract/intJournalEntry.h"

namespace Ui {
class TTCJournalEntry;
}

namespace kavex {

class TAppServer;
class ILogInterface;

// The client contact of the journal's case, as the facade gives it.
struct TCaseContact {
  std::int32_t OID = 0;
  std::string ClientCode;
  std::string Name;
  std::string FileAs;
};

class TTCJournalEntry final : public QDialog,
                              public IJournalInializable,
                              public IJournalSavable,
                              public ICaseInfoShowable,
                              public IContactInfoShowable {
  Q_OBJECT

 public:
  explicit TTCJournalEntry(QWidget* parent = nullptr);
  ~TTCJournalEntry() override;

  // The facade and the logger every Journal Entry uses; null clears them.
  static void SetAppServer(TAppServer* pAppServer);
  static void SetLogger(ILogInterface* pLogger);
  static TAppServer* AppServer();
  static ILogInterface* Logger();

  // Each fills a new dialog from the facade, shows it and saves on OK: the first saved journal's
  // OID, 0 on Cancel or without a facade. Times in seconds.
  static std::int32_t CreateSentEmailJournal(std::int32_t pCaseOID, const std::string& pNotes,
                                             const std::string& pData, std::int32_t pTimeAsSec,
                                             const std::string& pDesktopJournalInfo,
                                             const std::string& pEmailRecipInfo,
                                             const std::string& pPossibleParty);
  static std::int32_t CreateSentEmailJournalForContact(
      std::int32_t pContactOID, const std::string& pNotes, const std::string& pData,
      std::int32_t pTimeAsSec, const std::string& pDesktopJournalInfo,
      const std::string& pEmailRecipInfo, const std::string& pPossibleParty);
  static std::int32_t CreateIncomingEmailJournal(std::int32_t pCaseOID, const std::string& pNotes,
                                                 const std::string& pData, std::int32_t pTimeAsSec);
  static std::int32_t SaveDoc(std::int32_t pCaseOID, const std::string& pFile,
                              std::int32_t pTimeAsSec);

  // One method for every contract that names it.
  std::int32_t GetCaseOID() override;
  std::int32_t GetContactOID() override;
  std::string GetParty() override;

  // IJournalInializable
  void ClearActionItems() override;
  void AddActionItem(std::int32_t pOID, const std::string& pDesc,
                     std::int32_t pDefaultTime) override;
  void SetCurrentAction(std::int32_t pOID) override;
  void SetBillTimeVisible(bool pValue) override;
  TJournalType GetJournalType() override;
  // An empty party is ignored.
  void SetParty(const std::string& Value) override;
  void SetCaseContact(std::int32_t pOID, const std::string& pClientCode, const std::string& pName,
                      const std::string& pFileAs) override;
  void SetJournalDateTime(TDateTime Value) override;

  // IJournalSavable. GetTime and GetJournalDateTime raise EConvertError for text that is no time.
  std::int32_t GetActionOID() override;
  Currency GetTime() override;
  bool GetBillTime() override;
  std::string GetNotes() override;
  std::string GetData() override;
  TDateTime GetJournalDateTime() override;
  std::int32_t GetParentOID() override;
  TBOLinksType GetParentLinkType() override;
  void GetParents(TSYSJournalInfoList& pParents) override;

  // ICaseInfoShowable, IContactInfoShowable
  void SetCaseInfo(const std::string& pCliCode, const std::string& pMatCode,
                   const std::string& pCliName, const std::string& pMatName) override;
  void SetContactInfo(const std::string& pCliCode, const std::string& pCliName) override;

  // Adds the parents to those listed (the earliest of each type and OID stays) and lists them.
  void SetParents(const TSYSJournalInfoList& pParents);
  // "description|seconds" items of a comma list; the first becomes the current action.
  void SetAvailableActions(const std::string& pCommaText);
  void SetTimeInHundredths(bool Value) { FWantHundreths = Value; }

  std::string ActionDesc() const;
  void SetActionDesc(const std::string& Value);
  std::string Party() { return GetParty(); }
  Currency Time() { return GetTime(); }
  void SetTime(Currency Value);
  bool BillTime() const;
  // Shows "View/Edit Fee" exactly when checked.
  void SetBillTime(bool Value);
  std::string Notes() const;
  void SetNotes(const std::string& Value);
  std::int32_t FeeOID() const { return FFeeOID; }
  void SetFeeOID(std::int32_t Value) { FFeeOID = Value; }
  const std::string& FileName() const { return FFileName; }
  void SetFileName(const std::string& Value) { FFileName = Value; }

  // Takes the size kept in the registry before showing, and keeps the size there on hiding.
  void setVisible(bool visible) override;

 protected:
  bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

 private:
  // Runs the facade's set-up and the parent step for a dialog whose fields are set, then the
  // notes, the time and the data; shows it and saves on OK.
  static std::int32_t ShowAndSave(TTCJournalEntry& pDialog);
  void InitFromFacade();
  void ShowCaseAsParent(std::int32_t pCaseOID);
  void ShowContactAsParent(std::int32_t pContactOID);
  void UpdateOK();
  // The action's default time in seconds, as hours.
  Currency ActionDefaultTime(const std::string& pDesc) const;
  // pTimeAsSec as hours, or the action's default time when that is 0.
  void SetStartTime(std::int32_t pTimeAsSec);
  void cmbActionChange();
  void cblJournalSelectClickCheck(int pRow);
  void chbTrackTimeClick();
  void btnViewEditFeeClick();
  void btnOKClick();
  // True when the time of day and the captured time can be read; otherwise says which cannot,
  // puts the focus there and answers false.
  bool CheckTimes();
  void MaskEditTimeExit();
  // The time of day typed, read as a time; false when it is none.
  bool TryReadTimeOfDay(TDateTime& pTime) const;
  void ShowError(const std::string& pText, QWidget& pFocus);
  void ReadWindowSize();
  void WriteWindowSize();

  std::unique_ptr<Ui::TTCJournalEntry> ui;
  TSYSJournalInfoList FParents;
  std::string FCliCode, FMatCode, FCliName, FMatName;
  std::string FFileName;
  bool FWantHundreths = false;
  std::int32_t FFeeOID = 0;
  // Action description and its default time in seconds (as text), in the order added.
  std::vector<std::pair<std::string, std::string>> FActionDefaultTimeList;
  std::string FData;
  std::int32_t FCaseOID = 0;
  std::int32_t FContactOID = 0;
  TJournalType FJournalType = jtSentEmail;
  TCaseContact FCaseContact;
  std::string FDesktopJournalState;
  std::string FRecipInfo;
  std::string FPossibleParty;
};

}  // namespace kavex
