// TAddinEmailControler: turns one Outlook mail into a journal or a fee through the filing dialogs,
// and gives the whole mail as the journal's data.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/outlook/OutlookFwd.h"

namespace kavex {

class TOfficePropertyAccess;
class TSYSIMailItemWrapper;

// The name of a temporary message file: "msg", 32 upper-case hexadecimal digits, ".tmp".
bool IsTemporaryMsgFileName(std::string_view pFileName);

class TAddinEmailControler {
 public:
  explicit TAddinEmailControler(std::shared_ptr<platform::outlook::Application> pOutlook = nullptr);
  ~TAddinEmailControler();
  TAddinEmailControler(const TAddinEmailControler&) = delete;
  TAddinEmailControler& operator=(const TAddinEmailControler&) = delete;

  // Each opens its dialog modally with the mail current and answers the saved record's OID, or 0
  // when the user cancels. pTime is in seconds. A pMailItem that is no mail raises EIntfCastError.
  std::int32_t CreateSentEmailJournalForCaseNoData(
      const std::shared_ptr<platform::outlook::OutlookItem>& pMailItem, std::int32_t pCaseOID,
      std::int32_t pTime, const std::string& pJournalInfo, const std::string& pRecipInfo,
      const std::string& lPossibleParty);
  std::int32_t CreateSentEmailJournalForContactNoData(
      const std::shared_ptr<platform::outlook::OutlookItem>& pMailItem, std::int32_t pContactOID,
      std::int32_t pTime, const std::string& pJournalInfo, const std::string& pRecipInfo,
      const std::string& lPossibleParty);
  // An incoming-email journal saved together with the mail's data.
  std::int32_t CreateNewEmailJournal(
      const std::shared_ptr<platform::outlook::OutlookItem>& pMailItem, std::int32_t pCaseOID,
      std::int32_t pTime);
  // A fee for the case stored on the mail (0 when its text is not a number).
  std::int32_t CreateFeeForEmail(const std::shared_ptr<platform::outlook::OutlookItem>& pMailItem,
                                 std::int32_t pTime);
  // The mail as an Outlook message file, encoded; empty without a mail.
  std::string GetDataFromEmail(const std::shared_ptr<platform::outlook::OutlookItem>& pMailItem);

 private:
  class TCurrentMail;

  void SetMailItem(const std::shared_ptr<platform::outlook::OutlookItem>& item);
  std::string GetNotes();
  std::string GetMsgData();

  std::shared_ptr<platform::outlook::Application> FOutlook;
  std::unique_ptr<TOfficePropertyAccess> FOffProps;
  std::unique_ptr<TSYSIMailItemWrapper> FMIWrapper;
  std::shared_ptr<platform::outlook::MailItem> FMailItem;
};

}  // namespace kavex
