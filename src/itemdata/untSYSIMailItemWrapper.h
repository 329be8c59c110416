// A typed face of one Outlook mail: its fields, the Kavex user properties on it, its state as new
// or received mail, its journal notes and its saving as an Outlook message file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/outlook/OutlookFwd.h"
#include "runtime/DateTime.h"

namespace kavex {

enum TMailItemType { mitUnassigned, mitInvalid, mitNew, mitReading };

// Works on the visible path (user properties) only, except for the hidden fallback of the case and
// contact OIDs. A user property once found or created is kept and used for every later access.
// Outlook errors reach the caller; a wrapper without a mail raises EAccessViolation on every access
// but MailItemType.
class TSYSIMailItemWrapper {
 public:
  // Keeps the given mail (none is allowed: MailItemType is then mitInvalid).
  static std::unique_ptr<TSYSIMailItemWrapper> CreateFrom_MailItem(
      std::shared_ptr<platform::outlook::MailItem> AMailItem);
  // The inspector's current item as a mail; anything else raises EAssertionFailed.
  static std::unique_ptr<TSYSIMailItemWrapper> CreateFrom_Inspector(
      const std::shared_ptr<platform::outlook::Inspector>& AInspector);
  // The automation object an OLE variant carries (any Outlook item, or none) as a mail; anything
  // else raises EAssertionFailed.
  static std::unique_ptr<TSYSIMailItemWrapper> CreateFromOleMailItem(
      const std::shared_ptr<platform::outlook::OutlookItem>& AMailItem);

  virtual ~TSYSIMailItemWrapper();
  TSYSIMailItemWrapper(const TSYSIMailItemWrapper&) = delete;
  TSYSIMailItemWrapper& operator=(const TSYSIMailItemWrapper&) = delete;

  const std::shared_ptr<platform::outlook::MailItem>& MailItemIntf() const { return FMailItemIntf; }

  TMailItemType GetMailItemType();

  // Mail fields, read from the mail on every access.
  std::string GetEntryID();
  std::string GetSubject();
  std::string GetBody();
  // Switches a formatted mail to plain text first (Outlook converts its body).
  std::string GetBodyPlainText();
  TDateTime GetSentOn();
  TDateTime GetReceivedTime();
  std::string GetSenderName();
  std::string GetSenderEmailAddress();
  int GetBodyFormat();
  std::string GetReceivedByName();

  // Text user properties, write rule A: a new empty value on a mail without the property writes
  // nothing; otherwise the property is created when missing and set.
  std::string GetKavexSessionGUID();
  void SetKavexSessionGUID(const std::string& Value);
  std::string GetKavexMessageGUID();
  void SetKavexMessageGUID(const std::string& Value);
  std::string GetKavexID();
  void SetKavexID(const std::string& Value);
  std::string GetJournalInfoState();
  void SetJournalInfoState(const std::string& Value);
  std::string GetRecipientsInfoState();
  void SetRecipientsInfoState(const std::string& Value);
  std::string GetKavexFirmGuid();
  void SetKavexFirmGuid(const std::string& Value);
  // Empty user property: the hidden property's text, or empty when that read fails.
  std::string GetKavexCaseOID();
  void SetKavexCaseOID(const std::string& Value);
  std::string GetKavexContactOID();
  void SetKavexContactOID(const std::string& Value);
  // Yes/no, false when absent; false on a mail without the property writes nothing.
  bool GetSendToEMailManager();
  void SetSendToEMailManager(bool Value);

  // Number user properties, write rule B: zero deletes the property.
  void SetActionOID(std::int32_t Value);
  void SetClientOID(std::int32_t Value);
  void SetMatterOID(std::int32_t Value);
  void SetPersonOID(std::int32_t Value);

  // Text user properties, write rule C: the empty text deletes the property.
  void SetClientCode(const std::string& Value);
  void SetMatterCode(const std::string& Value);
  void SetKXNClientFileAs(const std::string& Value);
  void SetKXNCaseName(const std::string& Value);
  void SetKWTSetAdvancedOfficeFlag(const std::string& Value);
  void SetKWTKavexTouchedItemFlag(const std::string& Value);

  // "Subject: " and "Description: " lines for a journal's notes.
  std::string NotesForJournal();
  // True once per message GUID of a sent mail of this session; the GUID is then added to the
  // list (compared without regard to letter case).
  bool ToBeProcessedAsSent(const std::string& pSessionID,
                           std::vector<std::string>& pProcessedGUIDs);
  // Empties the session, message, journal and recipients properties that exist.
  void SetDefaultValuesOnNew();
  // Outlook message file (save type 3).
  void SaveAsMsgFile(const std::string& pFileSpecs);
  // Deletes the first command bar named exactly "Kavex" of the mail's inspector.
  void RemoveKavexToolbar();

 protected:
  explicit TSYSIMailItemWrapper(std::shared_ptr<platform::outlook::MailItem> aMailItem);

 private:
  using TUserProp = std::shared_ptr<platform::outlook::UserProperty>;

  platform::outlook::MailItem& Mail() const;
  std::string DescriptionForJournal();

  TUserProp GetUserProp(TUserProp& aCache, std::string_view aName, bool aCreate, int aType);
  void RemoveUserProp(TUserProp& aCache, std::string_view aName);
  // Rule A for a text property: aGetter is the property's cached-property getter.
  void WriteRuleA(TUserProp (TSYSIMailItemWrapper::*aGetter)(bool), const std::string& aValue);
  std::string ReadText(TUserProp (TSYSIMailItemWrapper::*aGetter)(bool));
  void WriteRuleB(TUserProp& aCache, std::string_view aName, std::int32_t aValue);
  void WriteRuleC(TUserProp& aCache, std::string_view aName, const std::string& aValue);
  std::string HiddenText(std::string_view aName);

  TUserProp GetKavexCaseOIDUserProp(bool aCreate);
  TUserProp GetKavexContactOIDUserProp(bool aCreate);
  TUserProp GetKavexFirmGuidUserProp(bool aCreate);
  TUserProp GetKavexSessionGUIDUserProp(bool aCreate);
  TUserProp GetKavexMessageGUIDUserProp(bool aCreate);
  TUserProp GetKavexIDUserProp(bool aCreate);
  TUserProp GetJournalInfoStateUserProp(bool aCreate);
  TUserProp GetRecipientsInfoStateUserProp(bool aCreate);
  TUserProp GetSendToEMailManagerUserProp(bool aCreate);

  std::shared_ptr<platform::outlook::MailItem> FMailItemIntf;
  TUserProp FKavexSessionGUIDUserProp;
  TUserProp FKavexMessageGUIDUserProp;
  TUserProp FKavexIDUserProp;
  TUserProp FJournalInfoStateUserProp;
  TUserProp FRecipientsInfoStateUserProp;
  TUserProp FSendToEMailManagerUserProp;
  TUserProp FActionOIDUserProp;
  TUserProp FPersonOIDUserProp;
  TUserProp FClientOIDUserProp;
  TUserProp FMatterOIDUserProp;
  TUserProp FKavexFirmGuidUserProp;
  TUserProp FKavexCaseOIDUserProp;
  TUserProp FKavexContactOIDUserProp;
  TUserProp FClientCodeUserProp;
  TUserProp FMatterCodeUserProp;
  TUserProp FKXNClientFileAsUserProp;
  TUserProp FKXNCaseNameUserProp;
  TUserProp FKWTAdvancedOfficeFlag;
  TUserProp FKWTKavexTouchedItemFlag;
};

}  // namespace kavex
