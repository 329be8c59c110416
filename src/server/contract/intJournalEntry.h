// The journal dialog's views: what a new journal is set up from and what it is saved with.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/Currency.h"
#include "runtime/DateTime.h"
#include "src/itemdata/untSYSJournalInfo.h"

namespace kavex {

enum TJournalType : std::uint8_t { jtSentEmail, jtIncomingEmail, jtDoc };

class IJournalInializable {
 public:
  virtual void ClearActionItems() = 0;
  // pDefaultTime in seconds.
  virtual void AddActionItem(std::int32_t pOID, const std::string& pDesc,
                             std::int32_t pDefaultTime) = 0;
  virtual void SetCurrentAction(std::int32_t pOID) = 0;
  virtual void SetBillTimeVisible(bool pValue) = 0;
  virtual TJournalType GetJournalType() = 0;
  virtual std::int32_t GetCaseOID() = 0;     // 0: none
  virtual std::int32_t GetContactOID() = 0;  // 0: none
  virtual std::string GetParty() = 0;
  virtual void SetParty(const std::string& Value) = 0;
  virtual void SetCaseContact(std::int32_t pOID, const std::string& pClientCode,
                              const std::string& pName, const std::string& pFileAs) = 0;
  virtual void SetJournalDateTime(TDateTime Value) = 0;

 protected:
  virtual ~IJournalInializable() = default;
};

class IJournalSavable {
 public:
  virtual std::int32_t GetActionOID() = 0;  // 0: none chosen
  virtual std::string GetParty() = 0;
  virtual Currency GetTime() = 0;  // hours
  virtual bool GetBillTime() = 0;
  virtual std::string GetNotes() = 0;
  virtual std::string GetData() = 0;
  virtual TDateTime GetJournalDateTime() = 0;
  // The case OID when the dialog has a case, else the contact OID.
  virtual std::int32_t GetParentOID() = 0;
  // blCase when the dialog has a case, else blContacts (even with no contact either).
  virtual TBOLinksType GetParentLinkType() = 0;
  // Copies the dialog's parents into pParents through the state string.
  virtual void GetParents(TSYSJournalInfoList& pParents) = 0;

 protected:
  virtual ~IJournalSavable() = default;
};

}  // namespace kavex
