// The seventeen operations the add-in calls, with the firm's rules for fees and journals.
#include "tools/kavex-appserver/Services.h"

#include <openssl/crypto.h>

#include "platform/remoting/Dispatcher.h"
#include "src/server/contract/AppServerLibrary_Invk.h"

namespace kavex::appserver {
namespace {

// A fee's time is billed in whole increments, rounded up.
Currency RoundUpToIncrement(Currency time, Currency increment) {
  // Zero or negative time bills nothing, and a zero or negative increment leaves the time
  // unrounded.
  if (time.Raw() <= 0) return Currency();
  if (increment.Raw() <= 0) return time;
  const std::int64_t step = increment.Raw();
  // Rounds up to a multiple of step. With raw time 1234 and step 250: (1234 + 249) / 250 = 5, so
  // the result is raw 1250.
  return Currency::FromRaw((time.Raw() + step - 1) / step * step);
}

// Money to whole cents, half away from zero.
Currency RoundToCents(Currency amount) {
  const std::int64_t raw = amount.Raw();
  // Integer division truncates toward zero, so adding 50 for positives and subtracting 50 for
  // negatives rounds halves away from zero. Raw 12350 gives 124 and then 12400; raw -12350 gives
  // -124 and then -12400; raw 12349 gives 12300.
  const std::int64_t cents = raw >= 0 ? (raw + 50) / 100 : (raw - 50) / 100;
  return Currency::FromRaw(cents * 100);
}

bool SecretEquals(const std::string& given, const std::string& expected) {
  // CRYPTO_memcmp needs equal lengths, so sizes are compared first; only the content comparison
  // takes constant time.
  return given.size() == expected.size() &&
         CRYPTO_memcmp(given.data(), expected.data(), given.size()) == 0;
}

ETLoginResult StateResult(const TPersonRecord& person) {
  // Any other state, unknown values included, counts as validated.
  if (person.LoginState == "expired") return ETLoginResult_Expired;
  if (person.LoginState == "disabled") return ETLoginResult_Disabled;
  return ETLoginResult_Validated;
}

}  // namespace

// ID is begin marker + login name + end marker + short login name.
std::optional<TPersonRecord> TLoginServiceImpl::TrustedPerson(const std::string& ID,
                                                              const std::string& PassWord) {
  const TAppServerSecrets& secrets = FContext.Secrets;
  const std::string& begin = secrets.TrustedLoginMarkerBegin;
  if (ID.compare(0, begin.size(), begin) != 0) return std::nullopt;
  // The search starts after the begin marker, so its bytes cannot be taken for the end marker. For
  // ID = B + "jdoe" + E + "jd", loginName is "jdoe" and shortName is "jd".
  const std::size_t end = ID.find(secrets.TrustedLoginMarkerEnd, begin.size());
  if (end == std::string::npos) return std::nullopt;
  // The shared password is checked before the store is asked, so a wrong password never reaches
  // PersonByOSLogin.
  if (!SecretEquals(PassWord, secrets.TrustedLoginPassword)) return std::nullopt;
  const std::string loginName = ID.substr(begin.size(), end - begin.size());
  // Everything after the first end marker is the short name, including any later marker bytes.
  const std::string shortName = ID.substr(end + secrets.TrustedLoginMarkerEnd.size());
  return FContext.Store.PersonByOSLogin(loginName, shortName);
}

// A name nobody has is checked against nobody's hash: the answer takes as long as for a wrong
// password, so its time does not tell which names exist.
std::optional<TPersonRecord> TLoginServiceImpl::PersonWithPassword(const std::string& userName,
                                                                   const std::string& PassWord) {
  std::optional<TPersonRecord> person = FContext.Store.PersonByUserName(userName);
  // A person with no stored hash is handled like an unknown name below.
  const std::optional<TPasswordHash> stored =
      person ? FContext.Store.PasswordHashOf(person->OID) : std::nullopt;
  // PasswordCheck runs on every path, so the costly derivation happens whether or not the name or
  // its hash exists.
  const bool matches = FContext.PasswordCheck(PassWord, stored ? *stored : NobodysPasswordHash());
  // matches alone is not enough: without a stored hash the check ran against nobody's hash, and
  // the person is refused.
  if (!matches || !stored) return std::nullopt;
  return person;
}

ETLoginResult TLoginServiceImpl::AdvancedServerLogin(const std::string& ID,
                                                     const std::string& PassWord, ETClientType,
                                                     TDateTime, const std::string&,
                                                     const std::string&,
                                                     std::optional<DTLoginInfo>& LoginInfo) {
  // Cleared first, so every early return leaves LoginInfo empty.
  LoginInfo.reset();
  // Waits before checking, keyed by the ID as sent and the peer address; IDs with the trusted
  // marker are slowed too.
  if (FContext.Throttle) FContext.Throttle->Wait(ID, FPeer);
  std::optional<TPersonRecord> person;
  // The branch is chosen by prefix alone: an ID that starts with the begin marker never falls back
  // to the password check, even when TrustedPerson fails.
  if (ID.compare(0, FContext.Secrets.TrustedLoginMarkerBegin.size(),
                 FContext.Secrets.TrustedLoginMarkerBegin) == 0) {
    person = TrustedPerson(ID, PassWord);
  } else {
    person = PersonWithPassword(ID, PassWord);
  }
  // Success is recorded before the login state is looked at, so a right password for an expired or
  // disabled person still ends its runs of failures.
  if (FContext.Throttle) {
    if (person)
      FContext.Throttle->Succeeded(ID, FPeer);
    else
      FContext.Throttle->Failed(ID, FPeer);
  }
  // Every failure gives the same Invalid result, whichever part of the check failed.
  if (!person) return ETLoginResult_Invalid;
  const ETLoginResult result = StateResult(*person);
  if (result != ETLoginResult_Validated) return result;

  // A session id live for another person is not taken over.
  if (!FContext.Settings.DropSessions && !FContext.Sessions.Open(FClientID, person->OID))
    return ETLoginResult_Invalid;
  // One copy of the firm settings, so all fields below come from a single read.
  const TFirmSettings firm = FContext.Store.FirmSettings();
  DTLoginInfo info;
  info.SessionID = FClientID;
  info.CompanyName = firm.System.FirmName;
  info.PersonOID = person->OID;
  info.PersonID = person->PersonID;
  info.PersonName = person->Name;
  info.PersonIsPM = person->IsPM;
  info.PersonIsTimekeeper = person->IsTimekeeper;
  info.ServerVersion = FContext.Settings.ServerVersion;
  info.CaseLabel = firm.CaseLabel;
  info.CasesLabel = firm.CasesLabel;
  info.FirmGUID = firm.System.FirmGUID;
  info.FeeTimeHundredths = firm.FeeTimeHundredths;
  info.ShowDollars = firm.ShowDollars;
  info.AllowFeeReleaseOnSaveChange = true;
  LoginInfo = std::move(info);
  return ETLoginResult_Validated;
}

std::string TLoginServiceImpl::GetDSNName() { return FContext.Store.FirmSettings().DSNName; }

std::int32_t TLoginServiceImpl::GetAPIVersion() { return FContext.Settings.APIVersion; }

// Checks the case, then the timekeeper, then the service code, then the time; the first failure
// throws EServerError.
TCoreServiceImpl::TRated TCoreServiceImpl::Rate(const DTFee& fee, bool caseRequired) {
  TRated rated;
  // A fee being entered may have no case yet: it is rated at the person's own rate.
  if (caseRequired || fee.CaseOID != 0) {
    // The case is looked up with the session's person as well as the OID; a null result throws the
    // same error as an unknown OID.
    auto theCase = FContext.Store.Case(FPersonOID, fee.CaseOID);
    if (!theCase) throw EServerError("Invalid Case OID " + std::to_string(fee.CaseOID));
    rated.Case = *theCase;
  }
  // An empty person code means the session's person; a code is looked up and must still resolve to
  // that same person, who must also be a timekeeper.
  auto person = fee.PersonCode.empty() ? FContext.Store.PersonByOID(FPersonOID)
                                       : FContext.Store.PersonByCode(fee.PersonCode);
  if (!person || !person->IsTimekeeper || person->OID != FPersonOID)
    throw EServerError("Invalid Timekeeper '" + fee.PersonCode + "'");
  rated.Person = *person;
  std::optional<Currency> codeRate;
  // ServiceRate returning false means an unknown code; a known code may leave codeRate empty, and
  // then the person's rate applies.
  if (!fee.ServiceCode.empty() && !FContext.Store.ServiceRate(fee.ServiceCode, codeRate))
    throw EServerError("Invalid Activity Code '" + fee.ServiceCode + "'");
  if (fee.EditTime.Raw() < 0) throw EServerError("A fee's time cannot be negative");
  if (rated.Case.FeeArrangement == ETFeeArrangement_NonBillable) {
    // Rate is left as constructed, and Amount below is computed from it.
    rated.RateDescription = "Non-billable";
  } else if (codeRate) {
    rated.Rate = *codeRate;
    rated.RateDescription = fee.ServiceCode + " rate";
  } else {
    rated.Rate = person->Rate;
    rated.RateDescription = "Standard rate";
  }
  // Time is rounded before the amount is computed, so the amount is for the billed time: an edit
  // time of 0.33 with an increment of 0.1 bills 0.4.
  rated.Time = RoundUpToIncrement(fee.EditTime, FContext.Store.FirmSettings().TimeIncrement);
  rated.Amount = RoundToCents(rated.Time * rated.Rate);
  return rated;
}

// A released fee on a case with a task set needs a phase and task of that set used for fees.
void TCoreServiceImpl::CheckTaskCodes(const DTFee& fee, const DTCase& theCase) {
  // Only tasks marked as used for fees take part in the check.
  const DTCaseTaskList tasks = FContext.Store.CaseTasks(theCase.OID, ETTaskCodeUsedFor_Fees);
  if (tasks.empty()) {
    // A case without fee tasks accepts a fee only when it carries neither a phase nor a task.
    if (!fee.PhaseCode.empty() || !fee.TaskCode.empty())
      throw EServerError("Invalid Task Code '" + fee.TaskCode + "': the " + theCase.Name +
                         " case uses no task codes");
    return;
  }
  for (const DTCaseTask& task : tasks) {
    // Phase and task must both equal those of a single entry; matching one of them is not enough.
    if (task.Phase != fee.PhaseCode || task.Task != fee.TaskCode) continue;
    if (task.ActivityCodeReq && fee.ServiceCode.empty())
      throw EServerError("Activity Code required for task '" + task.Task + "'");
    return;
  }
  throw EServerError("Invalid Task Code '" + fee.TaskCode + "' for phase '" + fee.PhaseCode + "'");
}

std::optional<DTFee> TCoreServiceImpl::SaveFee(const DTFee& Fee, const DTFee&,
                                               std::string& UserMessage) {
  // Only new fees are accepted here; a fee with an OID is refused before any rating.
  if (Fee.OID != 0)
    throw EServerError("Fee " + std::to_string(Fee.OID) + " cannot be changed from Outlook");
  // A saved fee must have a case, unlike a fee rated by GetFeeRateTimeAmount.
  const TRated rated = Rate(Fee, true);
  if (Fee.ReleaseOnSave) CheckTaskCodes(Fee, rated.Case);
  DTFee saved = Fee;
  saved.PersonOID = rated.Person.OID;
  saved.PersonCode = rated.Person.PersonID;
  saved.PersonAsString = rated.Person.Name;
  saved.CaseCode = rated.Case.MatterCode;
  saved.CaseName = rated.Case.Name;
  saved.ClientMatterCode = rated.Case.ClientCode + "-" + rated.Case.MatterCode;
  saved.ContactOID = rated.Case.ClientOID;
  saved.ContactCode = rated.Case.ClientCode;
  saved.CaseFeeArrangement = rated.Case.FeeArrangement;
  // OrigTime keeps the time as entered, while BillTime holds the rounded time; all three amounts
  // get the same computed value.
  saved.OrigTime = Fee.EditTime;
  saved.BillTime = rated.Time;
  saved.BillAmount = rated.Amount;
  saved.EditAmount = rated.Amount;
  saved.OrigAmount = rated.Amount;
  saved.RateDescription = rated.RateDescription;
  saved.Status = ETTransStatus_Selected;
  // The store assigns the OID, and it is returned in the saved fee.
  saved.OID = FContext.Store.InsertFee(saved);
  FContext.Store.TouchRecentCase(FPersonOID, rated.Case.OID);
  UserMessage = Fee.ReleaseOnSave ? "" : "The fee was saved unreleased.";
  return saved;
}

DTGenericCodeList TCoreServiceImpl::GetCodeList(ETCodeListType CodeType, std::int32_t) {
  return FContext.Store.CodeList(CodeType);
}

std::optional<DTContact> TCoreServiceImpl::GetContact(std::int32_t OID) {
  return FContext.Store.Contact(OID);
}

void TCoreServiceImpl::RequireSelf(std::int32_t personOID) const {
  if (personOID != FPersonOID)
    throw EServerError("Person " + std::to_string(personOID) + " is not the person logged in");
}

std::optional<DTCase> TCoreServiceImpl::GetCase(std::int32_t PersonOID, std::int32_t CaseOID) {
  RequireSelf(PersonOID);
  return FContext.Store.Case(PersonOID, CaseOID);
}

DTCaseList TCoreServiceImpl::GetNicknameCaseList(std::int32_t PersonOID) {
  RequireSelf(PersonOID);
  return FContext.Store.NicknameCases(PersonOID);
}

DTCaseList TCoreServiceImpl::GetRecentCaseList(std::int32_t PersonOID) {
  RequireSelf(PersonOID);
  return FContext.Store.RecentCases(PersonOID);
}

DTCaseList TCoreServiceImpl::GetSearchCaseList(std::int32_t PersonOID,
                                               const std::string& SearchStr) {
  RequireSelf(PersonOID);
  return FContext.Store.SearchCases(PersonOID, SearchStr);
}

DTCaseTaskList TCoreServiceImpl::GetCaseTaskListDetail(std::int32_t, std::int32_t CaseOID,
                                                       ETTaskCodeUsedFor TaskUsedFor) {
  return FContext.Store.CaseTasks(CaseOID, TaskUsedFor);
}

void TCoreServiceImpl::GetFeeRateTimeAmount(const DTFee& Fee, Currency& RateAmount,
                                            std::string& RateDescription, Currency& Time,
                                            Currency& Amount) {
  // Rated with caseRequired false, so a fee with case OID 0 gets a rate and amount without a case.
  const TRated rated = Rate(Fee, false);
  RateAmount = rated.Rate;
  RateDescription = rated.RateDescription;
  Time = rated.Time;
  Amount = rated.Amount;
}

DTJournal TCoreServiceImpl::CreateJournal(DTJournal journal) {
  // A PersonOID of 0 means the session's person; any other value must equal it.
  if (journal.PersonOID == 0) journal.PersonOID = FPersonOID;
  if (journal.PersonOID != FPersonOID || !FContext.Store.PersonByOID(journal.PersonOID))
    throw EServerError("Invalid Person OID " + std::to_string(journal.PersonOID));
  if (journal.ActionOID != 0 && !FContext.Store.ActionExists(journal.ActionOID))
    throw EServerError("Invalid Journal Action OID " + std::to_string(journal.ActionOID));
  if (!FContext.Store.ParentExists(journal.ParentType, journal.ParentOID))
    throw EServerError("Invalid journal parent " + std::to_string(journal.ParentOID));
  // The row is inserted first with an empty data file name, because the email store saves the data
  // under the journal's OID; the file name is set by the update that follows.
  journal.OID = FContext.Store.InsertJournal(journal, "");
  if (!journal.Data.empty()) {
    try {
      FContext.Store.UpdateJournal(journal, FContext.EMailStore.Save(journal.OID, journal.Data));
    } catch (...) {
      FContext.Store.DeleteJournal(journal.OID);  // a journal without its data is not kept
      throw;
    }
  }
  // The recent case is touched only for case parents, and only after the data was saved.
  if (journal.ParentType == ETObjectType_Case)
    FContext.Store.TouchRecentCase(FPersonOID, journal.ParentOID);
  return journal;
}

// Only the fields that differ from the original values are changed.
DTJournal TCoreServiceImpl::UpdateJournal(const DTJournal& journal, const DTJournal& original) {
  std::string dataFile;
  // Journal also fills dataFile with the name of the journal's stored data file, which is used
  // below when the data is unchanged.
  auto stored = FContext.Store.Journal(journal.OID, dataFile);
  // Another person's journal is as good as missing: its email data is not theirs to read or change.
  if (!stored || stored->PersonOID != FPersonOID)
    throw EServerError("Journal " + std::to_string(journal.OID) + " not found");
  DTJournal merged = *stored;
  // Takes a field only when the client changed it from the original; an unchanged field keeps the
  // stored value, even if the store holds a newer one.
  const auto take = [](auto& target, const auto& value, const auto& originalValue) {
    if (value != originalValue) target = value;
  };
  take(merged.ParentType, journal.ParentType, original.ParentType);
  take(merged.ParentOID, journal.ParentOID, original.ParentOID);
  take(merged.JournalDateTime, journal.JournalDateTime, original.JournalDateTime);
  take(merged.PersonOID, journal.PersonOID, original.PersonOID);
  take(merged.ActionOID, journal.ActionOID, original.ActionOID);
  take(merged.Party, journal.Party, original.Party);
  take(merged.Notes, journal.Notes, original.Notes);
  take(merged.TimeAsHours, journal.TimeAsHours, original.TimeAsHours);
  take(merged.CaptureTime, journal.CaptureTime, original.CaptureTime);
  take(merged.GUID, journal.GUID, original.GUID);
  // Checked after the merge, so a change of PersonOID to another person is refused.
  if (merged.PersonOID != FPersonOID)
    throw EServerError("Invalid Person OID " + std::to_string(merged.PersonOID));
  // The action is looked up only when it changed and is non-zero.
  if (merged.ActionOID != stored->ActionOID && merged.ActionOID != 0 &&
      !FContext.Store.ActionExists(merged.ActionOID))
    throw EServerError("Invalid Journal Action OID " + std::to_string(merged.ActionOID));
  if (!FContext.Store.ParentExists(merged.ParentType, merged.ParentOID))
    throw EServerError("Invalid journal parent " + std::to_string(merged.ParentOID));
  // Changed data is saved and gives a new file name; unchanged data is loaded from the stored
  // file, so the returned journal carries its data either way.
  if (journal.Data != original.Data) {
    dataFile = FContext.EMailStore.Save(journal.OID, journal.Data);
    merged.Data = journal.Data;
  } else {
    merged.Data = FContext.EMailStore.Load(dataFile);
  }
  FContext.Store.UpdateJournal(merged, dataFile);
  return merged;
}

std::optional<DTJournal> TCoreServiceImpl::SaveJournal(const DTJournal& Journal,
                                                       const DTJournal& OrigJournal) {
  // OID 0 marks a journal that does not exist yet.
  if (Journal.OID == 0) return CreateJournal(Journal);
  return UpdateJournal(Journal, OrigJournal);
}

std::optional<DTValidatedClientCaseCode> TCoreServiceImpl::ValidateClientCaseCode(
    const std::string& ClientCode, const std::string& CaseCode) {
  return FContext.Store.ValidateClientCaseCode(ClientCode, CaseCode);
}

std::optional<DTSystemSettings> TCoreServiceImpl::GetSystemSettings() {
  return FContext.Store.FirmSettings().System;
}

bool TCoreServiceImpl::PersonSyncEnabled(std::int32_t PersonOID, ETSyncInfoType SyncType) {
  const auto person = FContext.Store.PersonByOID(PersonOID);
  // An unknown person, and below any unlisted sync type, gives false.
  if (!person) return false;
  switch (SyncType) {
    case ETSyncInfoType_Appointments:
      return person->SyncAppointments;
    case ETSyncInfoType_Tasks:
      return person->SyncTasks;
    case ETSyncInfoType_Contacts:
      return person->SyncContacts;
    default:
      return false;
  }
}

std::optional<DTWorldoxProfile> TCoreServiceImpl::GetWorldoxFieldMapping(
    ETWorldoxMappingType MappingType) {
  return FContext.Store.WorldoxProfile(MappingType);
}

void RegisterAppServerServices(platform::remoting::TRODispatcher& dispatcher,
                               TServerContext& context) {
  // Each worker thread serves one call at a time, so one service object per thread, bound to the
  // call's session, is enough.
  RegisterLoginService(dispatcher,
                       [&context](const platform::remoting::TROCallInfo& call) -> ILoginService& {
                         thread_local std::optional<TLoginServiceImpl> service;
                         // emplace destroys the object of this thread's previous call and builds
                         // one for this call's session and peer; the returned reference stays
                         // valid until the thread's next call.
                         service.emplace(context, call.ClientID, call.Peer);
                         return *service;
                       });
  RegisterCoreService(dispatcher,
                      [&context](const platform::remoting::TROCallInfo& call) -> ICoreService& {
                        // The session is resolved to its person before the service object is
                        // built, and that person becomes FPersonOID.
                        const std::int32_t person = context.Sessions.Use(call.ClientID);
                        thread_local std::optional<TCoreServiceImpl> service;
                        service.emplace(context, person);
                        return *service;
                      });
}

}  // namespace kavex::appserver
