// The mail item wrapper: fields, Kavex user properties with their write rules, journal notes.
#include "src/itemdata/untSYSIMailItemWrapper.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "platform/logkit/LogKit.h"
#include "platform/outlook/Outlook.h"
#include "runtime/Exceptions.h"
#include "runtime/Utf16.h"
#include "src/itemdata/SameText.h"
#include "src/itemdata/untSysOfficePropertyAccess.h"

namespace kavex {

namespace outlook = platform::outlook;

namespace {

// Passed to Assert as the unit that reports a failed check.
constexpr std::string_view kUnitName = "untSYSIMailItemWrapper";
// The toolbar is matched by exact, case-sensitive comparison.
constexpr std::string_view kKavexToolbar = "Kavex";
// Counted in UTF-16 code units, not bytes.
constexpr std::size_t kDescriptionUnits = 200;

// User property types and their display formats.
struct TPropType {
  int Type;
  int DisplayFormat;
};
// Each type is paired with the display format that Add is given for new properties of that type.
constexpr TPropType kText{outlook::olText, 1};
constexpr TPropType kNumber{outlook::olNumber, 3};
constexpr TPropType kYesNo{outlook::olYesNo, 3};

constexpr std::string_view kKavexSessionGUID = "KavexSessionGUID";
constexpr std::string_view kKavexID = "KavexID";
constexpr std::string_view kKavexEmailManager = "KavexEmailManager";
constexpr std::string_view kKPDocType = "KPDocType";
constexpr std::string_view kKPClient = "KPClient";
constexpr std::string_view kKPMatter = "KPMatter";
constexpr std::string_view kKPTimeKeeper = "KPTimeKeeper";

// Entry and exit marks on the logging kit's default logger, the exit also on the way out of an
// error.
class TMark {
 public:
  // With one text, the same words mark both the entry and the exit.
  explicit TMark(std::string aText) : TMark(aText, aText) {}
  // The entry is logged here and the exit in the destructor, so the exit mark brackets everything
  // done while the mark is alive.
  TMark(std::string aEnter, std::string aExit) : FExit(std::move(aExit)) {
    platform::logkit::CodeSite().EnterMethod(aEnter);
  }
  ~TMark() {
    try {
      platform::logkit::CodeSite().ExitMethod(FExit);
    } catch (...) {
      // A failing log must not replace the operation's own result or error.
    }
  }
  TMark(const TMark&) = delete;
  TMark& operator=(const TMark&) = delete;
  // Lets a method put its result into the exit mark before it returns.
  void SetExit(std::string aExit) { FExit = std::move(aExit); }

 private:
  std::string FExit;
};

std::string Named(std::string_view aName) { return "TSYSIMailItemWrapper." + std::string(aName); }

// Trim as the system trims: spaces and control characters at both ends.
bool IsBlank(std::string_view aText) {
  // Empty text also counts as blank.
  return std::all_of(aText.begin(), aText.end(),
                     [](char c) { return static_cast<unsigned char>(c) <= ' '; });
}

// Only text properties get format 1; number and yes/no properties get 3.
int DisplayFormatOf(int aType) { return aType == kText.Type ? kText.DisplayFormat : 3; }

}  // namespace

// The held pointer can be null, as CreateFrom_MailItem does not check it; field accessors then
// throw through Mail(), while GetMailItemType and HiddenText return defaults.
TSYSIMailItemWrapper::TSYSIMailItemWrapper(std::shared_ptr<outlook::MailItem> aMailItem)
    : FMailItemIntf(std::move(aMailItem)) {}

TSYSIMailItemWrapper::~TSYSIMailItemWrapper() = default;

std::unique_ptr<TSYSIMailItemWrapper> TSYSIMailItemWrapper::CreateFrom_MailItem(
    std::shared_ptr<outlook::MailItem> AMailItem) {
  TMark mark(Named("CreateFrom_MailItem"));
  return std::unique_ptr<TSYSIMailItemWrapper>(new TSYSIMailItemWrapper(std::move(AMailItem)));
}

std::unique_ptr<TSYSIMailItemWrapper> TSYSIMailItemWrapper::CreateFrom_Inspector(
    const std::shared_ptr<outlook::Inspector>& AInspector) {
  TMark mark(Named("CreateFrom_Inspector"));
  // A null inspector raises an error before any cast is attempted.
  if (!AInspector) throw EAccessViolation("TSYSIMailItemWrapper: no inspector was given");
  // The cast yields null when the inspector's current item is not a mail item; the Assert then
  // reports with kUnitName.
  auto mail = std::dynamic_pointer_cast<outlook::MailItem>(AInspector->CurrentItem());
  Assert(mail != nullptr,
         "TSYSIMailItemWrapper.CreateFrom_Inspector - Failed to aquire _MailItem Interface",
         kUnitName);
  return std::unique_ptr<TSYSIMailItemWrapper>(new TSYSIMailItemWrapper(std::move(mail)));
}

std::unique_ptr<TSYSIMailItemWrapper> TSYSIMailItemWrapper::CreateFromOleMailItem(
    const std::shared_ptr<outlook::OutlookItem>& AMailItem) {
  TMark mark(Named("CreateFromOleMailItem"));
  auto mail = std::dynamic_pointer_cast<outlook::MailItem>(AMailItem);
  Assert(mail != nullptr,
         "TSYSIMailItemWrapper.CreateFromOleMailItem - Failed to aquire _MailItem Interface",
         kUnitName);
  return std::unique_ptr<TSYSIMailItemWrapper>(new TSYSIMailItemWrapper(std::move(mail)));
}

outlook::MailItem& TSYSIMailItemWrapper::Mail() const {
  // Every field accessor goes through here, so a wrapper holding no mail raises EAccessViolation
  // instead of dereferencing null.
  if (!FMailItemIntf) throw EAccessViolation("TSYSIMailItemWrapper: the wrapper holds no mail");
  return *FMailItemIntf;
}

TMailItemType TSYSIMailItemWrapper::GetMailItemType() {
  TMark mark(Named("GetMailItemType:"));
  if (!FMailItemIntf) return mitInvalid;
  // An item that is neither sent nor submitted is new. Otherwise it needs an entry id: one that
  // was submitted but has no id yet gives mitInvalid.
  if (!FMailItemIntf->Sent() && !FMailItemIntf->Submitted()) return mitNew;
  return FMailItemIntf->EntryID().empty() ? mitInvalid : mitReading;
}

std::string TSYSIMailItemWrapper::GetEntryID() {
  TMark mark(Named("GetEntryID:"));
  return Mail().EntryID();
}

std::string TSYSIMailItemWrapper::GetSubject() {
  TMark mark(Named("GetSubject:"));
  return Mail().Subject();
}

std::string TSYSIMailItemWrapper::GetBody() {
  TMark mark(Named("GetBody:"));
  return Mail().Body();
}

std::string TSYSIMailItemWrapper::GetBodyPlainText() {
  TMark mark(Named("GetBodyPlainText:"));
  // Reading the plain body changes the item's own body format when it is not plain already; the
  // setter is called only when the format differs.
  if (Mail().BodyFormat() != outlook::olFormatPlain) Mail().SetBodyFormat(outlook::olFormatPlain);
  return Mail().Body();
}

TDateTime TSYSIMailItemWrapper::GetSentOn() {
  TMark mark(Named("GetSentOn"));
  return Mail().SentOn();
}

TDateTime TSYSIMailItemWrapper::GetReceivedTime() {
  TMark mark(Named("GetReceivedTime:"));
  return Mail().ReceivedTime();
}

std::string TSYSIMailItemWrapper::GetSenderName() {
  TMark mark(Named("GetSenderName:"));
  return Mail().SenderName();
}

std::string TSYSIMailItemWrapper::GetSenderEmailAddress() {
  TMark mark(Named("GetSenderEmailAddress:"));
  return Mail().SenderEmailAddress();
}

int TSYSIMailItemWrapper::GetBodyFormat() {
  TMark mark(Named("GetBodyFormat:"));
  return Mail().BodyFormat();
}

std::string TSYSIMailItemWrapper::GetReceivedByName() {
  TMark mark(Named("GetReceivedByName:"));
  return Mail().ReceivedByName();
}

// --- user properties -----------------------------------------------------------------------------

TSYSIMailItemWrapper::TUserProp TSYSIMailItemWrapper::GetUserProp(TUserProp& aCache,
                                                                  std::string_view aName,
                                                                  bool aCreate, int aType) {
  TMark mark(Named("GetUserProp - ") + std::string(aName));
  // A cached property is returned without another lookup, even when aCreate is true.
  if (aCache) return aCache;
  const auto properties = Mail().UserProperties();
  TUserProp property = properties->Find(std::string(aName));
  // A property is created only on request; without aCreate a missing property gives null.
  if (!property && aCreate) {
    property = properties->Add(std::string(aName), aType, false, DisplayFormatOf(aType));
  }
  // A null result is cached too; since the cache test above skips a null, the next call searches
  // again.
  aCache = property;
  return property;
}

void TSYSIMailItemWrapper::RemoveUserProp(TUserProp& aCache, std::string_view aName) {
  TMark mark(Named("RemoveUserProp - ") + std::string(aName));
  // Uses the cached property when present, otherwise looks it up by name; a missing property is no
  // error.
  TUserProp property = aCache ? aCache : Mail().UserProperties()->Find(std::string(aName));
  if (property) property->Delete();
  // The cache is cleared so the next getter looks up, or creates, the property afresh instead of
  // using the deleted one.
  aCache.reset();
}

std::string TSYSIMailItemWrapper::ReadText(TUserProp (TSYSIMailItemWrapper::*aGetter)(bool)) {
  // Passing false means a read never creates the property; a missing one reads as "".
  const TUserProp property = (this->*aGetter)(false);
  return property ? property->Value().ToText() : std::string();
}

void TSYSIMailItemWrapper::WriteRuleA(TUserProp (TSYSIMailItemWrapper::*aGetter)(bool),
                                      const std::string& aValue) {
  // An empty value only empties a property that is already there.
  const TUserProp property = (this->*aGetter)(!aValue.empty());
  if (property) property->SetValue(outlook::Variant(aValue));
}

void TSYSIMailItemWrapper::WriteRuleB(TUserProp& aCache, std::string_view aName,
                                      std::int32_t aValue) {
  // Zero deletes the property. Any other value is stored as a number, so SetClientOID(42) writes
  // KPClient as 42.0.
  if (aValue == 0) {
    RemoveUserProp(aCache, aName);
    return;
  }
  const TUserProp property = GetUserProp(aCache, aName, true, kNumber.Type);
  if (property) property->SetValue(outlook::Variant(static_cast<double>(aValue)));
}

void TSYSIMailItemWrapper::WriteRuleC(TUserProp& aCache, std::string_view aName,
                                      const std::string& aValue) {
  // Unlike WriteRuleA, an empty value deletes the property.
  if (aValue.empty()) {
    RemoveUserProp(aCache, aName);
    return;
  }
  const TUserProp property = GetUserProp(aCache, aName, true, kText.Type);
  if (property) property->SetValue(outlook::Variant(aValue));
}

std::string TSYSIMailItemWrapper::HiddenText(std::string_view aName) {
  // Without a mail item, or when the read raises a std::exception, the result is empty instead of
  // an error.
  if (!FMailItemIntf) return {};
  try {
    return FMailItemIntf->PropertyAccessor()->GetProperty(PublicStringSchemaName(aName)).ToText();
  } catch (const std::exception&) {
    return {};  // absent or unreadable: no value
  }
}

// Each cached-property getter marks its own name and keeps its property in its own field.
#define KAVEX_CACHED_GETTER(Getter, Field, Name, Kind)                         \
  TSYSIMailItemWrapper::TUserProp TSYSIMailItemWrapper::Getter(bool aCreate) { \
    TMark mark(Named(#Getter));                                                \
    return GetUserProp(Field, Name, aCreate, Kind.Type);                       \
  }

// Each expansion defines one getter that caches its property in the named field and creates it
// with the given type when asked.
KAVEX_CACHED_GETTER(GetKavexCaseOIDUserProp, FKavexCaseOIDUserProp, kPropCaseOID, kText)
KAVEX_CACHED_GETTER(GetKavexContactOIDUserProp, FKavexContactOIDUserProp, kPropContactOID, kText)
KAVEX_CACHED_GETTER(GetKavexFirmGuidUserProp, FKavexFirmGuidUserProp, kPropFirmGuid, kText)
KAVEX_CACHED_GETTER(GetKavexSessionGUIDUserProp, FKavexSessionGUIDUserProp, kKavexSessionGUID,
                    kText)
KAVEX_CACHED_GETTER(GetKavexMessageGUIDUserProp, FKavexMessageGUIDUserProp, kPropMessageGUID, kText)
KAVEX_CACHED_GETTER(GetKavexIDUserProp, FKavexIDUserProp, kKavexID, kText)
KAVEX_CACHED_GETTER(GetJournalInfoStateUserProp, FJournalInfoStateUserProp, kPropJournalInfo, kText)
KAVEX_CACHED_GETTER(GetRecipientsInfoStateUserProp, FRecipientsInfoStateUserProp,
                    kPropRecipientsInfo, kText)
KAVEX_CACHED_GETTER(GetSendToEMailManagerUserProp, FSendToEMailManagerUserProp, kKavexEmailManager,
                    kYesNo)

#undef KAVEX_CACHED_GETTER

std::string TSYSIMailItemWrapper::GetKavexSessionGUID() {
  TMark mark(Named("GetKavexSessionGUID:"));
  return ReadText(&TSYSIMailItemWrapper::GetKavexSessionGUIDUserProp);
}

void TSYSIMailItemWrapper::SetKavexSessionGUID(const std::string& Value) {
  TMark mark(Named("SetKavexSessionGUID"));
  WriteRuleA(&TSYSIMailItemWrapper::GetKavexSessionGUIDUserProp, Value);
}

std::string TSYSIMailItemWrapper::GetKavexMessageGUID() {
  TMark mark(Named("GetKavexMessageGUID:"));
  return ReadText(&TSYSIMailItemWrapper::GetKavexMessageGUIDUserProp);
}

void TSYSIMailItemWrapper::SetKavexMessageGUID(const std::string& Value) {
  TMark mark(Named("SetKavexMessageGUID"));
  WriteRuleA(&TSYSIMailItemWrapper::GetKavexMessageGUIDUserProp, Value);
}

std::string TSYSIMailItemWrapper::GetKavexID() {
  TMark mark(Named("GetKavexID:"));
  return ReadText(&TSYSIMailItemWrapper::GetKavexIDUserProp);
}

void TSYSIMailItemWrapper::SetKavexID(const std::string& Value) {
  TMark mark(Named("SetKavexID"));
  WriteRuleA(&TSYSIMailItemWrapper::GetKavexIDUserProp, Value);
}

std::string TSYSIMailItemWrapper::GetJournalInfoState() {
  TMark mark(Named("GetJournalInfoState"));
  return ReadText(&TSYSIMailItemWrapper::GetJournalInfoStateUserProp);
}

void TSYSIMailItemWrapper::SetJournalInfoState(const std::string& Value) {
  TMark mark(Named("SetJournalInfoState"));
  WriteRuleA(&TSYSIMailItemWrapper::GetJournalInfoStateUserProp, Value);
}

std::string TSYSIMailItemWrapper::GetRecipientsInfoState() {
  TMark mark(Named("GetRecipientsInfoState:"));
  return ReadText(&TSYSIMailItemWrapper::GetRecipientsInfoStateUserProp);
}

void TSYSIMailItemWrapper::SetRecipientsInfoState(const std::string& Value) {
  TMark mark(Named("SetRecipientsInfoState"));
  WriteRuleA(&TSYSIMailItemWrapper::GetRecipientsInfoStateUserProp, Value);
}

std::string TSYSIMailItemWrapper::GetKavexFirmGuid() {
  TMark mark(Named("GetKavexFirmGuid:"));
  return ReadText(&TSYSIMailItemWrapper::GetKavexFirmGuidUserProp);
}

void TSYSIMailItemWrapper::SetKavexFirmGuid(const std::string& Value) {
  TMark mark(Named("SetKavexFirmGuid"));
  WriteRuleA(&TSYSIMailItemWrapper::GetKavexFirmGuidUserProp, Value);
}

std::string TSYSIMailItemWrapper::GetKavexCaseOID() {
  TMark mark(Named("GetKavexCaseOID:"));
  const std::string value = ReadText(&TSYSIMailItemWrapper::GetKavexCaseOIDUserProp);
  // When the user property is missing or empty, the value is read from the hidden named property;
  // the setter writes only the user property.
  return value.empty() ? HiddenText(kPropCaseOID) : value;
}

void TSYSIMailItemWrapper::SetKavexCaseOID(const std::string& Value) {
  TMark mark(Named("SetKavexCaseOID"));
  WriteRuleA(&TSYSIMailItemWrapper::GetKavexCaseOIDUserProp, Value);
}

std::string TSYSIMailItemWrapper::GetKavexContactOID() {
  TMark mark(Named("GetKavexContactOID:"));
  const std::string value = ReadText(&TSYSIMailItemWrapper::GetKavexContactOIDUserProp);
  return value.empty() ? HiddenText(kPropContactOID) : value;
}

void TSYSIMailItemWrapper::SetKavexContactOID(const std::string& Value) {
  TMark mark(Named("SetKavexContactOID"));
  WriteRuleA(&TSYSIMailItemWrapper::GetKavexContactOIDUserProp, Value);
}

bool TSYSIMailItemWrapper::GetSendToEMailManager() {
  TMark mark(Named("GetSendToEMailManager"));
  // Reading never creates the yes/no property; a missing one reads as false.
  const TUserProp property = GetSendToEMailManagerUserProp(false);
  return property ? property->Value().ToBoolean() : false;
}

void TSYSIMailItemWrapper::SetSendToEMailManager(bool Value) {
  TMark mark(Named("SetSendToEMailManager"));
  // The property is created only for true; setting false on an item without it leaves the item
  // unchanged.
  const TUserProp property = GetSendToEMailManagerUserProp(Value);
  if (property) property->SetValue(outlook::Variant(Value));
}

void TSYSIMailItemWrapper::SetActionOID(std::int32_t Value) {
  // The action id is stored under the KPDocType name.
  WriteRuleB(FActionOIDUserProp, kKPDocType, Value);
}
void TSYSIMailItemWrapper::SetClientOID(std::int32_t Value) {
  WriteRuleB(FClientOIDUserProp, kKPClient, Value);
}
void TSYSIMailItemWrapper::SetMatterOID(std::int32_t Value) {
  WriteRuleB(FMatterOIDUserProp, kKPMatter, Value);
}
void TSYSIMailItemWrapper::SetPersonOID(std::int32_t Value) {
  WriteRuleB(FPersonOIDUserProp, kKPTimeKeeper, Value);
}

void TSYSIMailItemWrapper::SetClientCode(const std::string& Value) {
  WriteRuleC(FClientCodeUserProp, kPropClientCode, Value);
}
void TSYSIMailItemWrapper::SetMatterCode(const std::string& Value) {
  WriteRuleC(FMatterCodeUserProp, kPropCaseCode, Value);
}
void TSYSIMailItemWrapper::SetKXNClientFileAs(const std::string& Value) {
  WriteRuleC(FKXNClientFileAsUserProp, kPropClientFileAs, Value);
}
void TSYSIMailItemWrapper::SetKXNCaseName(const std::string& Value) {
  WriteRuleC(FKXNCaseNameUserProp, kPropCaseName, Value);
}
void TSYSIMailItemWrapper::SetKWTSetAdvancedOfficeFlag(const std::string& Value) {
  WriteRuleC(FKWTAdvancedOfficeFlag, kPropAdvancedOffice, Value);
}
void TSYSIMailItemWrapper::SetKWTKavexTouchedItemFlag(const std::string& Value) {
  WriteRuleC(FKWTKavexTouchedItemFlag, kPropItemGuid, Value);
}

// --- operations
// ------------------------------------------------------------------------------------

std::string TSYSIMailItemWrapper::DescriptionForJournal() {
  // The body is cut at 200 UTF-16 units before trailing CR and LF are removed, so line breaks
  // inside the text stay.
  std::string description = Utf16Left(GetBody(), kDescriptionUnits);
  while (!description.empty() && (description.back() == '\r' || description.back() == '\n')) {
    description.pop_back();
  }
  return description;
}

// Example: subject "Hi" and body "Text\r\n" give "Subject: Hi\r\nDescription: Text". With a blank
// subject only the description line is given; with a blank body only the subject line, or "" when
// both are blank.
std::string TSYSIMailItemWrapper::NotesForJournal() {
  std::string notes;
  const std::string subject = GetSubject();
  if (!IsBlank(subject)) notes = "Subject: " + subject;
  const std::string description = DescriptionForJournal();
  if (IsBlank(description)) return notes;
  if (!IsBlank(notes)) notes += "\r\n";
  notes += "Description: ";
  notes += description;
  return notes;
}

bool TSYSIMailItemWrapper::ToBeProcessedAsSent(const std::string& pSessionID,
                                               std::vector<std::string>& pProcessedGUIDs) {
  TMark mark(Named("ToBeProcessedAsSent"));
  bool result = false;
  std::string messageGuid;
  // A SentOn of zero or less means not sent. The session id must match exactly in letter case,
  // while message ids are compared below without regard to case.
  if (GetSentOn() > 0 && GetKavexSessionGUID() == pSessionID) {
    messageGuid = GetKavexMessageGUID();
    result = std::none_of(pProcessedGUIDs.begin(), pProcessedGUIDs.end(),
                          [&](const std::string& aGuid) { return SameText(aGuid, messageGuid); });
  }
  // The id is recorded here, so a second call for the same message, or a copy of it, returns
  // false.
  if (result) pProcessedGUIDs.push_back(messageGuid);
  // The result is logged as -1 or 0 on the exit mark.
  mark.SetExit(Named("ToBeProcessedAsSent - result = ") + (result ? "-1" : "0"));
  return result;
}

void TSYSIMailItemWrapper::SetDefaultValuesOnNew() {
  TMark mark(Named("SetDefaultValuesOnNew"));
  // Through these setters an item that lacks the properties gains none: false and empty values
  // only change properties already present.
  SetSendToEMailManager(false);
  SetKavexSessionGUID({});
  SetKavexMessageGUID({});
  SetJournalInfoState({});
  SetRecipientsInfoState({});
}

void TSYSIMailItemWrapper::SaveAsMsgFile(const std::string& pFileSpecs) {
  TMark mark(Named("SaveAsMsgFile:"));
  Mail().SaveAs(pFileSpecs, outlook::olMSG);
}

void TSYSIMailItemWrapper::RemoveKavexToolbar() {
  TMark mark(Named("RemoveKavexToolbar"));
  // Command bars are numbered from 1. The loop stops at the first match, so deleting a bar never
  // shifts the index of one still to be checked.
  for (int i = 1; i <= Mail().GetInspector()->CommandBars()->Count(); ++i) {
    if (Mail().GetInspector()->CommandBars()->Item(i)->Name() == kKavexToolbar) {
      Mail().GetInspector()->CommandBars()->Item(i)->Delete();
      break;
    }
  }
}

}  // namespace kavex
