// The invokers of each operation: parameters are read in contract order before the call.
#include "src/server/contract/AppServerLibrary_Invk.h"

#include <utility>

#include "platform/windows/system/SecureWipe.h"
#include "src/server/contract/AppServerLibrary_Json.h"

namespace kavex {

using platform::remoting::DateTimeCodec;
using platform::remoting::Json;
using platform::remoting::ReadParam;
using platform::remoting::ReadParamAs;
using platform::remoting::TROCallInfo;
using platform::remoting::TRODispatcher;
using platform::remoting::TROMessageOptions;
using platform::remoting::WriteParam;

namespace {

// Reads one named parameter into a fresh value. Every parameter whose type needs no explicit codec
// is read through this helper.
template <class T>
T Param(const Json& params, std::string_view name, const TROMessageOptions& options) {
  // The value starts value-initialised. A parameter that ReadParam leaves untouched therefore
  // comes out as zero, false or empty, never as an indeterminate value.
  T value{};
  ReadParam(params, name, value, options);
  return value;
}

// Wraps an operation's return value as the "Result" member. The proxy's ResultOf reads it back
// under that same name.
template <class T>
Json Answer(const T& result, const TROMessageOptions& options) {
  // The answer starts as an object so that handlers can add out parameters beside "Result" with
  // further WriteParam calls.
  Json answer = Json::object();
  WriteParam(answer, "Result", result, options);
  return answer;
}

}  // namespace

// Each handler captures resolve by value. The parameter itself is destroyed when this function
// returns, but the handlers live on inside the dispatcher.
void RegisterLoginService(TRODispatcher& dispatcher, TLoginServiceResolver resolve) {
  // Captures the dispatcher by reference. This helper is used only while registering, so the
  // reference never outlives this call. Every operation goes under kLoginServiceName, which
  // TLoginService_Proxy also passes to its base.
  const auto on = [&dispatcher](std::string_view operation, TRODispatcher::Handler handler) {
    dispatcher.Register(kLoginServiceName, operation, std::move(handler));
  };
  on("AdvancedServerLogin",
     [resolve](const TROCallInfo& call, const Json& p, const TROMessageOptions& o) {
       const auto ID = Param<std::string>(p, "ID", o);
       // PassWord is not const, so the guard on the next line can act on the string it holds.
       auto PassWord = Param<std::string>(p, "PassWord", o);
       // The guard is declared after PassWord, so it is destroyed first on every exit. That
       // includes an exception from a later read or from the implementation, and the guard still
       // runs while the string owns its buffer.
       const platform::windows::TWipeOnExit wipe(PassWord);
       const auto ClientType = Param<ETClientType>(p, "ClientType", o);
       // TDateTime travels through DateTimeCodec, so it is read with ReadParamAs instead of Param.
       // Starting at 0 keeps it 0 if the read leaves it unchanged.
       TDateTime ErrorTime = 0;
       ReadParamAs<DateTimeCodec>(p, "ErrorTime", ErrorTime, o);
       const auto ErrorMsg = Param<std::string>(p, "ErrorMsg", o);
       const auto ErrorDetails = Param<std::string>(p, "ErrorDetails", o);
       // Starts empty and is passed as an out parameter. Whatever state it is left in is written
       // back as "LoginInfo".
       std::optional<DTLoginInfo> LoginInfo;
       // The resolver runs only after every parameter has been read, so a malformed message fails
       // before any implementation is chosen. A resolver that throws stops the call before the
       // implementation runs.
       const ETLoginResult result = resolve(call).AdvancedServerLogin(
           ID, PassWord, ClientType, ErrorTime, ErrorMsg, ErrorDetails, LoginInfo);
       Json answer = Answer(result, o);
       WriteParam(answer, "LoginInfo", LoginInfo, o);
       return answer;
     });
  // Handlers of parameterless operations leave the params argument unnamed and never look at it.
  on("GetDSNName", [resolve](const TROCallInfo& call, const Json&, const TROMessageOptions& o) {
    return Answer(resolve(call).GetDSNName(), o);
  });
  on("GetAPIVersion", [resolve](const TROCallInfo& call, const Json&, const TROMessageOptions& o) {
    return Answer(resolve(call).GetAPIVersion(), o);
  });
}

void RegisterCoreService(TRODispatcher& dispatcher, TCoreServiceResolver resolve) {
  const auto on = [&dispatcher](std::string_view operation, TRODispatcher::Handler handler) {
    dispatcher.Register(kCoreServiceName, operation, std::move(handler));
  };
  // The fee as edited and the fee as originally loaded are both read and handed to the
  // implementation together.
  on("SaveFee", [resolve](const TROCallInfo& call, const Json& p, const TROMessageOptions& o) {
    const auto Fee = Param<DTFee>(p, "Fee", o);
    const auto OriginalFee = Param<DTFee>(p, "OriginalFee", o);
    std::string UserMessage;
    // SaveFee runs to completion inside Answer's argument before the next line. UserMessage
    // therefore already holds what the implementation wrote when it is added beside "Result".
    Json answer = Answer(resolve(call).SaveFee(Fee, OriginalFee, UserMessage), o);
    WriteParam(answer, "UserMessage", UserMessage, o);
    return answer;
  });
  on("GetCodeList", [resolve](const TROCallInfo& call, const Json& p, const TROMessageOptions& o) {
    const auto CodeType = Param<ETCodeListType>(p, "CodeType", o);
    // Read as a 32-bit integer. If the read leaves it untouched, the implementation receives 0.
    const auto Param1 = Param<std::int32_t>(p, "Param1", o);
    return Answer(resolve(call).GetCodeList(CodeType, Param1), o);
  });
  on("GetContact", [resolve](const TROCallInfo& call, const Json& p, const TROMessageOptions& o) {
    const auto OID = Param<std::int32_t>(p, "OID", o);
    return Answer(resolve(call).GetContact(OID), o);
  });
  on("GetCase", [resolve](const TROCallInfo& call, const Json& p, const TROMessageOptions& o) {
    const auto PersonOID = Param<std::int32_t>(p, "PersonOID", o);
    const auto CaseOID = Param<std::int32_t>(p, "CaseOID", o);
    return Answer(resolve(call).GetCase(PersonOID, CaseOID), o);
  });
  on("GetNicknameCaseList",
     [resolve](const TROCallInfo& call, const Json& p, const TROMessageOptions& o) {
       const auto PersonOID = Param<std::int32_t>(p, "PersonOID", o);
       return Answer(resolve(call).GetNicknameCaseList(PersonOID), o);
     });
  on("GetRecentCaseList",
     [resolve](const TROCallInfo& call, const Json& p, const TROMessageOptions& o) {
       const auto PersonOID = Param<std::int32_t>(p, "PersonOID", o);
       return Answer(resolve(call).GetRecentCaseList(PersonOID), o);
     });
  on("GetSearchCaseList",
     [resolve](const TROCallInfo& call, const Json& p, const TROMessageOptions& o) {
       const auto PersonOID = Param<std::int32_t>(p, "PersonOID", o);
       const auto SearchStr = Param<std::string>(p, "SearchStr", o);
       return Answer(resolve(call).GetSearchCaseList(PersonOID, SearchStr), o);
     });
  on("GetCaseTaskListDetail",
     [resolve](const TROCallInfo& call, const Json& p, const TROMessageOptions& o) {
       const auto PersonOID = Param<std::int32_t>(p, "PersonOID", o);
       const auto CaseOID = Param<std::int32_t>(p, "CaseOID", o);
       const auto TaskUsedFor = Param<ETTaskCodeUsedFor>(p, "TaskUsedFor", o);
       return Answer(resolve(call).GetCaseTaskListDetail(PersonOID, CaseOID, TaskUsedFor), o);
     });
  // GetFeeRateTimeAmount returns nothing, so its answer has no "Result". It carries only the four
  // out parameters, under the names the proxy reads back.
  on("GetFeeRateTimeAmount",
     [resolve](const TROCallInfo& call, const Json& p, const TROMessageOptions& o) {
       const auto Fee = Param<DTFee>(p, "Fee", o);
       // Default-constructed, so any out value the implementation does not set goes back at its
       // default.
       Currency RateAmount, Time, Amount;
       std::string RateDescription;
       resolve(call).GetFeeRateTimeAmount(Fee, RateAmount, RateDescription, Time, Amount);
       // Built directly rather than through Answer, because there is no return value to wrap.
       Json answer = Json::object();
       WriteParam(answer, "RateAmount", RateAmount, o);
       WriteParam(answer, "RateDescription", RateDescription, o);
       WriteParam(answer, "Time", Time, o);
       WriteParam(answer, "Amount", Amount, o);
       return answer;
     });
  on("SaveJournal", [resolve](const TROCallInfo& call, const Json& p, const TROMessageOptions& o) {
    const auto Journal = Param<DTJournal>(p, "Journal", o);
    const auto OrigJournal = Param<DTJournal>(p, "OrigJournal", o);
    return Answer(resolve(call).SaveJournal(Journal, OrigJournal), o);
  });
  on("ValidateClientCaseCode",
     [resolve](const TROCallInfo& call, const Json& p, const TROMessageOptions& o) {
       const auto ClientCode = Param<std::string>(p, "ClientCode", o);
       const auto CaseCode = Param<std::string>(p, "CaseCode", o);
       return Answer(resolve(call).ValidateClientCaseCode(ClientCode, CaseCode), o);
     });
  on("GetSystemSettings",
     [resolve](const TROCallInfo& call, const Json&, const TROMessageOptions& o) {
       return Answer(resolve(call).GetSystemSettings(), o);
     });
  on("PersonSyncEnabled",
     [resolve](const TROCallInfo& call, const Json& p, const TROMessageOptions& o) {
       const auto PersonOID = Param<std::int32_t>(p, "PersonOID", o);
       const auto SyncType = Param<ETSyncInfoType>(p, "SyncType", o);
       return Answer(resolve(call).PersonSyncEnabled(PersonOID, SyncType), o);
     });
  on("GetWorldoxFieldMapping",
     [resolve](const TROCallInfo& call, const Json& p, const TROMessageOptions& o) {
       const auto MappingType = Param<ETWorldoxMappingType>(p, "MappingType", o);
       return Answer(resolve(call).GetWorldoxFieldMapping(MappingType), o);
     });
}

// Adapts a single implementation to the resolver form. The call argument is ignored, so every call
// of every login operation reaches the same object.
void RegisterLoginService(TRODispatcher& dispatcher, ILoginService& implementation) {
  // The explicit reference return type stops the lambda from deducing a by-value return. A
  // by-value return would not convert to the resolver's ILoginService& result.
  RegisterLoginService(dispatcher, [&implementation](const TROCallInfo&) -> ILoginService& {
    return implementation;
  });
}

void RegisterCoreService(TRODispatcher& dispatcher, ICoreService& implementation) {
  // Same adaptation for the core service. Without the explicit return type, the lambda would
  // deduce a copy of ICoreService instead of a reference to the implementation.
  RegisterCoreService(dispatcher, [&implementation](const TROCallInfo&) -> ICoreService& {
    return implementation;
  });
}

}  // namespace kavex
