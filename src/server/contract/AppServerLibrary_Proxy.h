// Client proxies of LoginService and CoreService: each call travels on a message and a channel.
#pragma once

#include "platform/remoting/Proxy.h"
#include "src/server/contract/AppServerLibrary_Intf.h"

namespace kavex {

// Implements ILoginService on a TROProxy. TAppServer builds one on its own message and channel in
// BuildClient, and a short-lived one on the stack in ConnectionInfoTest.
class TLoginService_Proxy final : public platform::remoting::TROProxy, public ILoginService {
 public:
  // message and channel must outlive the proxy.
  TLoginService_Proxy(const platform::remoting::TROJSONMessage& message,
                      platform::remoting::TROTransportChannel& channel);

  // LoginInfo is an out parameter. TryLogin passes TAppServer's FLoginInfo and counts the login
  // only when this returns ETLoginResult_Validated and that record then names a non-blank
  // PersonID.
  ETLoginResult AdvancedServerLogin(const std::string& ID, const std::string& PassWord,
                                    ETClientType ClientType, TDateTime ErrorTime,
                                    const std::string& ErrorMsg, const std::string& ErrorDetails,
                                    std::optional<DTLoginInfo>& LoginInfo) override;
  // ConnectionInfoTest returns this name as the result of a settings test.
  std::string GetDSNName() override;
  // Login checks this before anything else and does not try to log in unless it equals
  // kRequiredAPIVersion (7).
  std::int32_t GetAPIVersion() override;
};

// Implements ICoreService on the same message and channel as the login proxy, so a login-needed
// answer here goes through the channel's OnLoginNeeded handler that BuildClient attaches.
class TCoreService_Proxy final : public platform::remoting::TROProxy, public ICoreService {
 public:
  // message and channel must outlive the proxy.
  TCoreService_Proxy(const platform::remoting::TROJSONMessage& message,
                     platform::remoting::TROTransportChannel& channel);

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
  // The journal's texts moved into the request; texts of the answer above kLongTextLimit unread.
  std::int32_t SaveJournalForOID(DTJournal Journal, const DTJournal& OrigJournal) override;
  // 64 * 1024 = 65536.
  static constexpr std::size_t kLongTextLimit = 64 * 1024;
  std::optional<DTValidatedClientCaseCode> ValidateClientCaseCode(
      const std::string& ClientCode, const std::string& CaseCode) override;
  // WhatDMisFirmUsing asks for this only while logged in and keeps the first answer that is not
  // nullopt.
  std::optional<DTSystemSettings> GetSystemSettings() override;
  // ShouldApptTaskPaneShow and ShouldTaskTaskPaneShow call this only for a logged-in person who is
  // a PM.
  bool PersonSyncEnabled(std::int32_t PersonOID, ETSyncInfoType SyncType) override;
  std::optional<DTWorldoxProfile> GetWorldoxFieldMapping(ETWorldoxMappingType MappingType) override;
};

}  // namespace kavex
