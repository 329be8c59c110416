// TAppServer's journal and fee operations, the filing rule for sent mail, the Worldox email
// profile.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>
#include <utility>

#include "platform/remoting/RemotingErrors.h"
#include "platform/ui/PromptService.h"
#include "runtime/DateTime.h"
#include "src/itemdata/untSYSJournalInfo.h"
#include "src/itemdata/untSYSSettingManager.h"
#include "src/server/contract/intFeeEntry.h"
#include "src/server/contract/intJournalEntry.h"
#include "src/server/untAppServer.h"

namespace kavex {
namespace {

// Only ASCII a to z are raised, so other bytes, including accented letters, are compared exactly
// as they are; "Sent Email" becomes "SENT EMAIL".
std::string UpperCase(std::string_view text) {
  std::string result(text);
  for (char& c : result)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return result;
}

// Case-insensitive substring test that upper-cases both texts. An empty part always matches,
// because find of an empty text returns 0.
bool ContainsText(std::string_view text, std::string_view part) {
  return UpperCase(text).find(UpperCase(part)) != std::string::npos;
}

// The action's default time in seconds; 0 when the text is not a whole number.
std::int32_t DefaultSeconds(const std::string& text) {
  // from_chars takes no leading blank or plus sign, and the whole text must be used. So "90" gives
  // 90, while " 90", "90s", an empty text or a value past the int32 range all give 0.
  std::int32_t value = 0;
  const char* end = text.data() + text.size();
  const auto [at, error] = std::from_chars(text.data(), end, value);
  return error == std::errc() && at == end ? value : 0;
}

// The OID of the first action whose description holds the word; 0 when none does.
std::int32_t FirstActionWith(const DTGenericCodeList& actions, std::string_view word) {
  // The lists are built in reverse of the server's order, so this finds the server's last matching
  // action, not its first.
  for (const DTGenericCode& action : actions)
    if (ContainsText(action.Description, word)) return action.OID;
  return 0;
}

// Any link type other than case or event is filed under a contact.
ETObjectType ParentObjectType(TBOLinksType type) {
  switch (type) {
    case blCase:
      return ETObjectType_Case;
    case blEvent:
      return ETObjectType_Event;
    default:
      return ETObjectType_Contact;
  }
}

}  // namespace

// The server's list walked from last to first, so each list is in the reverse of its order.
void TAppServer::LoadJournalActions() {
  // A throw here leaves FJournalActionsLoaded false, so the next JournalInit fetches the list
  // again.
  const DTGenericCodeList codes = CoreService->GetCodeList(ETCodeListType_JournalAction, 0);
  DTGenericCodeList email, doc;
  for (auto code = codes.rbegin(); code != codes.rend(); ++code) {
    // Codes are compared upper-cased, so "Email" and "email" both count; codes other than EMAIL
    // and DOCUMENT are dropped.
    const std::string kind = UpperCase(code->Code);
    if (kind == "EMAIL")
      email.push_back(*code);
    else if (kind == "DOCUMENT")
      doc.push_back(*code);
  }
  // The members are replaced only after the whole walk succeeds, and only then is the flag set.
  // Later JournalInit calls reuse these lists while the flag stays set.
  FActionsEmail = std::move(email);
  FActionsDoc = std::move(doc);
  FJournalActionsLoaded = true;
}

// Order matters: connect, load the actions once, resolve the party, then clear and refill the
// action items, so a repeated init does not duplicate them.
void TAppServer::JournalInit(IJournalInializable& pItem) {
  if (!Connect(false)) return;
  if (!FJournalActionsLoaded) LoadJournalActions();
  // FLoginInfo is dereferenced on the strength of Connect having returned true.
  const std::int32_t personOID = FLoginInfo->PersonOID;
  const std::int32_t caseOID = pItem.GetCaseOID();
  const std::int32_t contactOID = pItem.GetContactOID();
  // A party the item already holds wins; the server's client or contact name only fills an empty
  // one.
  std::string party = pItem.GetParty();
  // A case or contact the server no longer knows simply gives no party.
  if (caseOID > 0) {
    // The case's client is looked up through a second call. Only this branch sets the case
    // contact; the contact branch runs only when there is no case.
    if (const std::optional<DTCase> theCase = CoreService->GetCase(personOID, caseOID)) {
      if (const std::optional<DTContact> client = CoreService->GetContact(theCase->ClientOID)) {
        pItem.SetCaseContact(client->OID, client->ClientCode, client->Name, client->FileAs);
        if (party.empty()) party = client->Name;
      }
    }
  } else if (contactOID > 0) {
    if (const std::optional<DTContact> contact = CoreService->GetContact(contactOID))
      if (party.empty()) party = contact->Name;
  }
  if (!party.empty()) pItem.SetParty(party);
  pItem.SetJournalDateTime(Now());
  pItem.ClearActionItems();
  // Bill time is offered only to timekeepers.
  pItem.SetBillTimeVisible(IsPersonTimekeeper());

  const auto offer = [&pItem](const DTGenericCodeList& actions) {
    for (const DTGenericCode& action : actions)
      pItem.AddActionItem(action.OID, action.Description, DefaultSeconds(action.Description2));
  };
  // Only these three journal types get actions. jtDoc gets no preselected action, and a type
  // outside the switch gets an empty action list.
  switch (pItem.GetJournalType()) {
    case jtSentEmail:
      offer(FActionsEmail);
      // Matches case-insensitively, so "Sent Email" qualifies; 0 is passed when no description
      // holds the word.
      pItem.SetCurrentAction(FirstActionWith(FActionsEmail, "SENT"));
      break;
    case jtIncomingEmail:
      offer(FActionsEmail);
      pItem.SetCurrentAction(FirstActionWith(FActionsEmail, "INCOMING"));
      break;
    case jtDoc:
      offer(FActionsDoc);
      break;
  }
}

// One journal per parent marked to save; a failure stops the loop and what was saved stays.
std::int32_t TAppServer::JournalSave(IJournalSavable& pItem) {
  if (!Connect(false)) return 0;
  TSYSJournalInfoList parents;
  pItem.GetParents(parents);
  // result keeps the first nonzero OID the server returns. Parents A (not marked), B saved as 101
  // and C saved as 102 give 101.
  std::int32_t result = 0;
  for (int i = 0; i < parents.Count(); ++i) {
    const TSYSJournalInfo& parent = parents.GetItem(i);
    if (!parent.ShouldSave()) continue;
    // A fresh journal is filled for each parent, because the previous one was moved into the save
    // call.
    DTJournal journal;
    // The original passed is empty, unlike JournalUpdateData's, which carries the journal's OID.
    const DTJournal original;
    journal.JournalDateTime = pItem.GetJournalDateTime();
    journal.PersonOID = FLoginInfo->PersonOID;
    journal.ActionOID = pItem.GetActionOID();
    journal.Party = pItem.GetParty();
    journal.Notes = pItem.GetNotes();
    journal.Data = pItem.GetData();
    journal.TimeAsHours = pItem.GetTime().ToDouble();
    journal.CaptureTime = pItem.GetBillTime();
    journal.ParentType = ParentObjectType(parent.ParentType());
    journal.ParentOID = parent.ParentOID();
    // Exceptions are not caught here; they leave the loop and reach the caller.
    const std::int32_t saved = CoreService->SaveJournalForOID(std::move(journal), original);
    if (result == 0) result = saved;
  }
  return result;
}

// The delayed upload of a sent email's data. Nothing reaches the caller; only the server's
// email-store fault is shown.
TUpdateDataResult TAppServer::JournalUpdateData(std::int32_t pOID, std::string pData) {
  // Without a connection nothing is sent and the result is udrFailed.
  if (!Connect(false)) return udrFailed;
  // The message is kept so the dialog is shown after the catch block has ended.
  std::string failure;
  try {
    DTJournal journal;
    journal.OID = pOID;
    // Only Data and OID are set; journal and original both carry pOID.
    journal.Data = std::move(pData);
    DTJournal original;
    original.OID = pOID;
    // The server answers the journal it saved; another or none means the data was not kept.
    return CoreService->SaveJournalForOID(std::move(journal), original) == pOID ? udrStored
                                                                                : udrRefused;
  } catch (const std::exception& e) {
    // Exceptions that are not std::exception give udrFailed with no message kept and no dialog.
    failure = e.what();
  } catch (...) {
    return udrFailed;
  }
  // Both texts must appear, in any case; every other failure is silent.
  if (ContainsText(failure, "TBOEMailStore") && ContainsText(failure, "Cannot create file"))
    platform::ui::MessageDlg(
        "An Email Journal failed to update because the Kavex App Server faulted. Journal OID = " +
            std::to_string(pOID),
        platform::ui::PromptKind::Error, platform::ui::Buttons::OK);
  return udrFailed;
}

void TAppServer::FeeInit(IFeeInializable& pItem) {
  if (!Connect(false)) return;
  const DTLoginInfo login = *FLoginInfo;  // a copy: a re-login during a call replaces it
  DTCase theCase;
  const std::int32_t caseOID = pItem.GetCaseOID();
  // With no case OID the default DTCase is used, so the code shows as "-" and the names as empty.
  if (caseOID >= 1) {
    if (std::optional<DTCase> found = CoreService->GetCase(login.PersonOID, caseOID))
      theCase = std::move(*found);
  }
  pItem.SetCliMatInfo("Client-" + login.CaseLabel, theCase.ClientCode + "-" + theCase.MatterCode,
                      theCase.ClientName, theCase.Name);
  pItem.SetTimekeeperDesc(login.PersonName);
  pItem.ClearCaseTaskItems();
  // Case tasks are fetched only when the found case has a task set; the list is cleared either
  // way.
  if (theCase.TaskSetOID > 0) {
    for (const DTCaseTask& task :
         CoreService->GetCaseTaskListDetail(login.PersonOID, theCase.OID, ETTaskCodeUsedFor_Fees))
      pItem.AddCaseTaskItem(task.OID, task.Phase, task.Task, task.PhaseTaskCode, task.Description,
                            task.ActivityCodeReq);
  }
  pItem.ClearActivityItems();
  // Unlike the journal actions, the activity list is fetched from the server on every FeeInit.
  for (const DTGenericCode& code : CoreService->GetCodeList(ETCodeListType_Service, 0))
    pItem.AddActivityItem(code.Code, code.Description);
  pItem.SetShowDollars(login.ShowDollars);
  pItem.SetTimeInHundredths(login.FeeTimeHundredths);
}

void TAppServer::FeeCalc(IFeeCalculable& pItem) {
  if (!Connect(false)) return;
  DTFee fee;
  // floor drops the fractional day of Now(), so the rate is asked for today's date.
  fee.Date = std::floor(Now());
  fee.CaseOID = pItem.GetCaseOID();
  fee.ServiceCode = pItem.GetActivityCode();
  fee.PersonCode = FLoginInfo->PersonID;
  fee.EditTime = pItem.GetTime();
  Currency rateAmount, time, amount;
  std::string rateDescription;
  // The server fills rate, description, time and amount; the item's time is then replaced by the
  // server's.
  CoreService->GetFeeRateTimeAmount(fee, rateAmount, rateDescription, time, amount);
  pItem.SetRateDescInfo(rateDescription, rateAmount);
  pItem.SetTime(time);
  pItem.SetAmount(amount);
}

std::int32_t TAppServer::FeeSave(IFeeSavable& pItem) {
  if (!Connect(false)) return 0;
  const DTLoginInfo login = *FLoginInfo;  // a copy: a re-login during a call replaces it
  DTFee fee;
  const DTFee original;
  fee.Date = pItem.GetFeeDate();
  fee.PersonCode = login.PersonID;
  fee.CaseOID = pItem.GetCaseOID();
  fee.Notes = pItem.GetNotes();
  fee.EditTime = pItem.GetTime();
  fee.PhaseCode = pItem.GetPhaseCode();
  fee.TaskCode = pItem.GetTaskCode();
  fee.ServiceCode = pItem.GetActivityCode();
  fee.ReleaseOnSave = pItem.GetReleaseOnSave();
  // The work location is sent only when the login enables it; otherwise the DTFee default stays.
  if (login.FeeWorkLocationEnabled) fee.WorkLocationOID = login.FeeWorkLocationOID;
  return SaveFeeWithRetry(fee, original);
}

// A fee the server refuses for its task code is saved once more, unreleased; every other failure
// gives 0 and nothing reaches the caller.
std::int32_t TAppServer::SaveFeeWithRetry(DTFee& Fee, const DTFee& OriginalFee) {
  std::string userMessage;
  try {
    // An absent fee in the answer gives 0.
    const std::optional<DTFee> saved = CoreService->SaveFee(Fee, OriginalFee, userMessage);
    return saved ? saved->OID : 0;
  } catch (const platform::remoting::EROServerException& e) {
    // Retry only for a server exception whose class is not known and whose message holds "Invalid
    // Task Code", matched case-sensitively; anything else gives 0.
    if (e.IsKnownClass() ||
        std::string_view(e.what()).find("Invalid Task Code") == std::string_view::npos)
      return 0;
  } catch (...) {
    return 0;
  }
  // This changes the caller's Fee. The second try is the last; any failure in it gives 0.
  Fee.ReleaseOnSave = false;
  try {
    const std::optional<DTFee> saved = CoreService->SaveFee(Fee, OriginalFee, userMessage);
    return saved ? saved->OID : 0;
  } catch (...) {
    return 0;
  }
}

// Timekeeper only gives a fee. Timekeeper and PM give a fee when a DM is in use, otherwise
// CreateFeesOnMailSend decides. PM only gives a journal without a DM and none with one; neither
// role gives none.
TFileTimerType TAppServer::HowToFileNewEmail() {
  if (!Connect(false)) return ftNone;
  const bool timekeeper = IsPersonTimekeeper();
  const bool pm = IsPersonPM();
  if (timekeeper && !pm) return ftFee;
  if (timekeeper) {
    if (WhatDMisFirmUsing() != dmtNone) return ftFee;
    return FConnectionInfo.CreateFeesOnMailSend ? ftFee : ftJournal;
  }
  return pm && WhatDMisFirmUsing() == dmtNone ? ftJournal : ftNone;
}

// Seven entries always: a profile with fewer mapping fields reads the missing ones as unused.
std::string TAppServer::GetWDEmailDataState() {
  if (!Connect(false)) return {};
  // Only a found profile is cached; an absent one gives an empty text and is asked for again on
  // the next call.
  if (!FDTWorldoxProfile) {
    std::optional<DTWorldoxProfile> profile =
        CoreService->GetWorldoxFieldMapping(ETWorldoxMappingType_EMail);
    if (!profile) return {};
    FDTWorldoxProfile = std::move(profile);
  }
  const DTWorldoxProfile& profile = *FDTWorldoxProfile;
  TSYSSettingStorageList state;
  state.AddValue("ProfileNum", Variant(profile.ProfileNumber));
  // Mappings past the seventh are ignored. Keys are numbered from 1, so the first mapping fills
  // FieldType1, FieldLength1 and FieldStatic1.
  for (std::size_t i = 0; i < 7; ++i) {
    const DTWorldoxMapping mapping =
        i < profile.MappingFields.size() ? profile.MappingFields[i] : DTWorldoxMapping();
    const std::string n = std::to_string(i + 1);
    // FieldType is stored as a 16-bit unsigned value.
    state.AddValue("FieldType" + n, Variant(static_cast<std::uint16_t>(mapping.FieldType)));
    state.AddValue("FieldLength" + n, Variant(mapping.FieldLength));
    state.AddValue("FieldStatic" + n, Variant(mapping.FieldStaticValue));
  }
  return state.AsString();
}

}  // namespace kavex
