// The proxies' calls: the sent parameters by name, then "Result" and the out parameters by name.
#include "src/server/contract/AppServerLibrary_Proxy.h"

#include <utility>

#include "src/server/contract/AppServerLibrary_Json.h"

namespace kavex {

using platform::remoting::DateTimeCodec;
using platform::remoting::Json;
using platform::remoting::ReadParam;
using platform::remoting::TROJSONMessage;
using platform::remoting::TROTransportChannel;
using platform::remoting::WriteParam;
using platform::remoting::WriteParamAs;

namespace {

// The operation's "Result", at its default when the answer has none and missing values are allowed.
template <class T>
T ResultOf(const Json& answer, const platform::remoting::TROMessageOptions& options) {
  // Value-initialised, so an absent "Result" yields 0, false, an empty string or an empty
  // optional, depending on T.
  T result{};
  ReadParam(answer, "Result", result, options);
  return result;
}

}  // namespace

// Passes kLoginServiceName, the same constant RegisterLoginService registers under, so calls reach
// the server's login handlers.
TLoginService_Proxy::TLoginService_Proxy(const TROJSONMessage& message,
                                         TROTransportChannel& channel)
    : TROProxy(message, channel, std::string(kLoginServiceName)) {}

// Sends the six inputs under the names the server's handler reads, then unpacks "Result" and
// "LoginInfo" from the single answer.
ETLoginResult TLoginService_Proxy::AdvancedServerLogin(const std::string& ID,
                                                       const std::string& PassWord,
                                                       ETClientType ClientType, TDateTime ErrorTime,
                                                       const std::string& ErrorMsg,
                                                       const std::string& ErrorDetails,
                                                       std::optional<DTLoginInfo>& LoginInfo) {
  Json params = Json::object();
  WriteParam(params, "ID", ID, Options());
  WriteParam(params, "PassWord", PassWord, Options());
  WriteParam(params, "ClientType", ClientType, Options());
  // ErrorTime is written with DateTimeCodec, matching the server's ReadParamAs<DateTimeCodec>. The
  // codec must be the same at both ends for the value to round-trip.
  WriteParamAs<DateTimeCodec>(params, "ErrorTime", ErrorTime, Options());
  WriteParam(params, "ErrorMsg", ErrorMsg, Options());
  WriteParam(params, "ErrorDetails", ErrorDetails, Options());
  const Json answer = Call("AdvancedServerLogin", std::move(params));
  const auto result = ResultOf<ETLoginResult>(answer, Options());
  // Cleared first, so a LoginInfo the caller passed in does not survive when the answer holds
  // none.
  LoginInfo.reset();
  ReadParam(answer, "LoginInfo", LoginInfo, Options());
  return result;
}

std::string TLoginService_Proxy::GetDSNName() {
  // The operation has no parameters, so an empty object is sent. The server's handler ignores
  // params for this operation anyway.
  return ResultOf<std::string>(Call("GetDSNName", Json::object()), Options());
}

std::int32_t TLoginService_Proxy::GetAPIVersion() {
  return ResultOf<std::int32_t>(Call("GetAPIVersion", Json::object()), Options());
}

// Passes kCoreServiceName, which RegisterCoreService also uses, so these calls reach the core
// handlers.
TCoreService_Proxy::TCoreService_Proxy(const TROJSONMessage& message, TROTransportChannel& channel)
    : TROProxy(message, channel, std::string(kCoreServiceName)) {}

std::optional<DTFee> TCoreService_Proxy::SaveFee(const DTFee& Fee, const DTFee& OriginalFee,
                                                 std::string& UserMessage) {
  Json params = Json::object();
  WriteParam(params, "Fee", Fee, Options());
  WriteParam(params, "OriginalFee", OriginalFee, Options());
  // SaveFee, SaveJournal and SaveJournalForOID go through CallStoring, and every other operation
  // here goes through Call.
  const Json answer = CallStoring("SaveFee", std::move(params));
  auto result = ResultOf<std::optional<DTFee>>(answer, Options());
  // Same reasoning as LoginInfo: without the clear, a message left over in the caller's string
  // would be returned when the answer omits one.
  UserMessage.clear();
  ReadParam(answer, "UserMessage", UserMessage, Options());
  return result;
}

DTGenericCodeList TCoreService_Proxy::GetCodeList(ETCodeListType CodeType, std::int32_t Param1) {
  Json params = Json::object();
  WriteParam(params, "CodeType", CodeType, Options());
  WriteParam(params, "Param1", Param1, Options());
  // An answer without "Result" gives an empty list rather than an error, through ResultOf's
  // default.
  return ResultOf<DTGenericCodeList>(Call("GetCodeList", std::move(params)), Options());
}

std::optional<DTContact> TCoreService_Proxy::GetContact(std::int32_t OID) {
  Json params = Json::object();
  WriteParam(params, "OID", OID, Options());
  return ResultOf<std::optional<DTContact>>(Call("GetContact", std::move(params)), Options());
}

std::optional<DTCase> TCoreService_Proxy::GetCase(std::int32_t PersonOID, std::int32_t CaseOID) {
  Json params = Json::object();
  WriteParam(params, "PersonOID", PersonOID, Options());
  WriteParam(params, "CaseOID", CaseOID, Options());
  // The result is an optional, so a GetCase answer with no case comes back as an empty optional
  // rather than as a default-filled record.
  return ResultOf<std::optional<DTCase>>(Call("GetCase", std::move(params)), Options());
}

DTCaseList TCoreService_Proxy::GetNicknameCaseList(std::int32_t PersonOID) {
  Json params = Json::object();
  WriteParam(params, "PersonOID", PersonOID, Options());
  return ResultOf<DTCaseList>(Call("GetNicknameCaseList", std::move(params)), Options());
}

DTCaseList TCoreService_Proxy::GetRecentCaseList(std::int32_t PersonOID) {
  Json params = Json::object();
  WriteParam(params, "PersonOID", PersonOID, Options());
  return ResultOf<DTCaseList>(Call("GetRecentCaseList", std::move(params)), Options());
}

DTCaseList TCoreService_Proxy::GetSearchCaseList(std::int32_t PersonOID,
                                                 const std::string& SearchStr) {
  Json params = Json::object();
  WriteParam(params, "PersonOID", PersonOID, Options());
  WriteParam(params, "SearchStr", SearchStr, Options());
  return ResultOf<DTCaseList>(Call("GetSearchCaseList", std::move(params)), Options());
}

DTCaseTaskList TCoreService_Proxy::GetCaseTaskListDetail(std::int32_t PersonOID,
                                                         std::int32_t CaseOID,
                                                         ETTaskCodeUsedFor TaskUsedFor) {
  Json params = Json::object();
  WriteParam(params, "PersonOID", PersonOID, Options());
  WriteParam(params, "CaseOID", CaseOID, Options());
  WriteParam(params, "TaskUsedFor", TaskUsedFor, Options());
  return ResultOf<DTCaseTaskList>(Call("GetCaseTaskListDetail", std::move(params)), Options());
}

// No "Result" is read, because the server writes none for this operation.
void TCoreService_Proxy::GetFeeRateTimeAmount(const DTFee& Fee, Currency& RateAmount,
                                              std::string& RateDescription, Currency& Time,
                                              Currency& Amount) {
  Json params = Json::object();
  WriteParam(params, "Fee", Fee, Options());
  const Json answer = Call("GetFeeRateTimeAmount", std::move(params));
  // All four out values are reset before reading. A key missing from the answer then leaves its
  // default, not whatever the caller held before.
  RateAmount = Currency();
  RateDescription.clear();
  Time = Currency();
  Amount = Currency();
  ReadParam(answer, "RateAmount", RateAmount, Options());
  ReadParam(answer, "RateDescription", RateDescription, Options());
  ReadParam(answer, "Time", Time, Options());
  ReadParam(answer, "Amount", Amount, Options());
}

std::optional<DTJournal> TCoreService_Proxy::SaveJournal(const DTJournal& Journal,
                                                         const DTJournal& OrigJournal) {
  Json params = Json::object();
  WriteParam(params, "Journal", Journal, Options());
  WriteParam(params, "OrigJournal", OrigJournal, Options());
  return ResultOf<std::optional<DTJournal>>(CallStoring("SaveJournal", std::move(params)),
                                            Options());
}

// Journal is taken by value so a caller can move it in, and it is moved on into the parameters.
std::int32_t TCoreService_Proxy::SaveJournalForOID(DTJournal Journal,
                                                   const DTJournal& OrigJournal) {
  Json params = Json::object();
  WriteParam(params, "Journal", std::move(Journal), Options());
  WriteParam(params, "OrigJournal", OrigJournal, Options());
  // Sent as "SaveJournal", the same server operation SaveJournal uses, with kLongTextLimit as an
  // extra CallStoring argument.
  const auto saved = ResultOf<std::optional<DTJournal>>(
      CallStoring("SaveJournal", std::move(params), kLongTextLimit), Options());
  // If the answer holds no journal, saved is empty and 0 is returned. If it holds a journal whose
  // OID is 15, 15 is returned.
  return saved ? saved->OID : 0;
}

std::optional<DTValidatedClientCaseCode> TCoreService_Proxy::ValidateClientCaseCode(
    const std::string& ClientCode, const std::string& CaseCode) {
  Json params = Json::object();
  WriteParam(params, "ClientCode", ClientCode, Options());
  WriteParam(params, "CaseCode", CaseCode, Options());
  return ResultOf<std::optional<DTValidatedClientCaseCode>>(
      Call("ValidateClientCaseCode", std::move(params)), Options());
}

std::optional<DTSystemSettings> TCoreService_Proxy::GetSystemSettings() {
  return ResultOf<std::optional<DTSystemSettings>>(Call("GetSystemSettings", Json::object()),
                                                   Options());
}

bool TCoreService_Proxy::PersonSyncEnabled(std::int32_t PersonOID, ETSyncInfoType SyncType) {
  Json params = Json::object();
  WriteParam(params, "PersonOID", PersonOID, Options());
  WriteParam(params, "SyncType", SyncType, Options());
  // An answer without "Result" reads as false.
  return ResultOf<bool>(Call("PersonSyncEnabled", std::move(params)), Options());
}

std::optional<DTWorldoxProfile> TCoreService_Proxy::GetWorldoxFieldMapping(
    ETWorldoxMappingType MappingType) {
  Json params = Json::object();
  WriteParam(params, "MappingType", MappingType, Options());
  // Sends only the mapping type, and gets back the matching profile or an empty optional.
  return ResultOf<std::optional<DTWorldoxProfile>>(
      Call("GetWorldoxFieldMapping", std::move(params)), Options());
}

}  // namespace kavex
