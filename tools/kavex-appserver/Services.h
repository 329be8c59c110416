// LoginService and CoreService of the stand-in server, over the store, the email store and
// sessions.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "src/server/contract/AppServerLibrary_Intf.h"
#include "tools/kavex-appserver/EMailStore.h"
#include "tools/kavex-appserver/LoginThrottle.h"
#include "tools/kavex-appserver/PasswordHash.h"
#include "tools/kavex-appserver/Secrets.h"
#include "tools/kavex-appserver/Sessions.h"
#include "tools/kavex-appserver/Store.h"

namespace kavex::platform::remoting {
class TRODispatcher;
}

namespace kavex::appserver {

struct TServiceSettings {
  std::int32_t APIVersion = 7;
  bool DropSessions = false;  // fault mode: logins succeed but no session is kept
  std::string ServerVersion = "kavex-appserver 1.0";
};

// What every call of one server shares.
struct TServerContext {
  TAppServerStore& Store;
  TBOEMailStore& EMailStore;
  TSessionTable& Sessions;
  const TAppServerSecrets& Secrets;
  TServiceSettings Settings;
  TLoginThrottle* Throttle = nullptr;  // none: failed logins are not slowed
  // Checks a password against a stored hash; the one costly step of a login.
  std::function<bool(const std::string& password, const TPasswordHash& stored)> PasswordCheck =
      VerifyPassword;
};

class TLoginServiceImpl final : public ILoginService {
 public:
  // clientID is the session id of the call being served, peer the caller's address.
  TLoginServiceImpl(TServerContext& context, std::string clientID, std::string peer = {})
      : FContext(context), FClientID(std::move(clientID)), FPeer(std::move(peer)) {}

  ETLoginResult AdvancedServerLogin(const std::string& ID, const std::string& PassWord,
                                    ETClientType ClientType, TDateTime ErrorTime,
                                    const std::string& ErrorMsg, const std::string& ErrorDetails,
                                    std::optional<DTLoginInfo>& LoginInfo) override;
  std::string GetDSNName() override;
  std::int32_t GetAPIVersion() override;

 private:
  std::optional<TPersonRecord> TrustedPerson(const std::string& ID, const std::string& PassWord);
  std::optional<TPersonRecord> PersonWithPassword(const std::string& userName,
                                                  const std::string& PassWord);

  TServerContext& FContext;
  std::string FClientID;
  std::string FPeer;
};

class TCoreServiceImpl final : public ICoreService {
 public:
  // personOID is the person of the call's session.
  TCoreServiceImpl(TServerContext& context, std::int32_t personOID)
      : FContext(context), FPersonOID(personOID) {}

  std::optional<DTFee> SaveFee(const DTFee& Fee, const DTFee& OriginalFee,
                               std::string& UserMessage) override;
  DTGenericCodeList GetCodeList(ETCodeListType CodeType, std::int32_t Param1) override;
  std::optional<DTContact> GetContact(std::int32_t OID) override;
  std::optional<DTCase> GetCase(std::int32_t PersonOID, std::int32_t CaseOID) override;
  DTCaseList GetNicknameCaseList(std::int32_t PersonOID) override;
  DTCaseList GetRecentCaseList(std::int32_t PersonOID) override;
  DTCaseList GetSearchCaseList(std::int32_t PersonOID, const std::string& SearchStr) override;
  DTCaseTaskList GetCaseTaskListDetail(std::int32_t PersonOID, std::int32_t CaseOID,
                                       ETTaskCodeUsedFor TaskUsedFor) override;
  void GetFeeRateTimeAmount(const DTFee& Fee, Currency& RateAmount, std::string& RateDescription,
                            Currency& Time, Currency& Amount) override;
  std::optional<DTJournal> SaveJournal(const DTJournal& Journal,
                                       const DTJournal& OrigJournal) override;
  std::optional<DTValidatedClientCaseCode> ValidateClientCaseCode(
      const std::string& ClientCode, const std::string& CaseCode) override;
  std::optional<DTSystemSettings> GetSystemSettings() override;
  bool PersonSyncEnabled(std::int32_t PersonOID, ETSyncInfoType SyncType) override;
  std::optional<DTWorldoxProfile> GetWorldoxFieldMapping(ETWorldoxMappingType MappingType) override;

 private:
  struct TRated {
    DTCase Case;
    TPersonRecord Person;
    Currency Rate, Time, Amount;
    std::string RateDescription;
  };
  // Without caseRequired, a fee with case OID 0 is rated without a case.
  TRated Rate(const DTFee& fee, bool caseRequired);
  // A person's lists, journals and fees are theirs alone: another person's are refused.
  void RequireSelf(std::int32_t personOID) const;
  void CheckTaskCodes(const DTFee& fee, const DTCase& theCase);
  DTJournal CreateJournal(DTJournal journal);
  DTJournal UpdateJournal(const DTJournal& journal, const DTJournal& original);

  TServerContext& FContext;
  std::int32_t FPersonOID;
};

// Registers both services; CoreService calls need a session, LoginService calls do not.
void RegisterAppServerServices(platform::remoting::TRODispatcher& dispatcher,
                               TServerContext& context);

}  // namespace kavex::appserver
