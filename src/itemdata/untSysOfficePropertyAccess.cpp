// Reading and writing the add-in's named properties on mail, appointment and task items.
#include "src/itemdata/untSysOfficePropertyAccess.h"

#include <exception>
#include <utility>

#include "platform/outlook/Outlook.h"
#include "platform/windows/registry/Registry.h"
#include "platform/windows/system/Guid.h"
#include "runtime/Exceptions.h"
#include "src/diagnostics/untLogger.h"
#include "src/itemdata/Variant.h"

namespace kavex {

namespace outlook = platform::outlook;

// One kind of item: the texts of its touch operations and whether it is a mail.
struct TOfficePropertyAccess::TItemKind {
  // True only for kMail. TouchItemOf then clears a flag bit, logs and may save, and it casts the
  // item to a MailItem, so a kind with this set must only ever be paired with a mail item.
  // TouchItem and ItemTouched are the scope texts for the two touch operations.
  bool IsMail;
  std::string_view TouchItem;
  std::string_view ItemTouched;
};

// One read: the property, the entry and exit text and the detail lines (empty: none).
struct TOfficePropertyAccess::TReadRow {
  // Names both the visible user property and, through PublicStringSchemaName, the hidden property,
  // so one row reads one name on either path.
  std::string_view Name;
  std::string_view Entry;
  // When the gate is false, ReadWith returns the default result (empty text or 0) and logs nothing
  // past the scope, not even Absent.
  bool Gated;  // by ItemTouched of the mail
  // Logged after a hit on the visible user property; when empty, a visible hit logs only the
  // scope.
  std::string_view VisibleRead;
  std::string_view Absent;
  std::string_view Present;
  // When true, the Present line carries the hidden value in brackets, for example "...MI has
  // ItemGuid [abc]".
  bool PresentShowsValue;
  // Logged when the hidden read throws; the result is then reset to its default.
  std::string_view Exception;
};

// One write: the property, the path, the detail lines (empty: none) and the save line (empty: no
// save). An empty exception line means the hidden write has no handler.
struct TOfficePropertyAccess::TWriteRow {
  // The property name, used for the visible user property and as the suffix of the hidden schema
  // name.
  std::string_view Name;
  std::string_view Entry;
  // The visible path also needs FUseVisiblePropsOnly, which is read from the registry at
  // construction. When either is false, the value goes to the hidden property.
  bool ByFlag;  // else hidden only
  // Logged before the visible write, whether or not the property can be found or added.
  std::string_view BeforeVisible;
  std::string_view VisibleWrite;
  // When true, the VisibleWrite line carries the written value in brackets.
  bool VisibleShowsValue;
  std::string_view HiddenWrite;
  // Logged when the hidden write throws, and the error is then swallowed; when empty, hidden-write
  // errors reach the caller.
  std::string_view Exception;
  // Logged after the save; when empty, Write never saves, even if FImmediateSave is set.
  std::string_view Save;
};

namespace {

using TReadRow = TOfficePropertyAccess::TReadRow;
using TWriteRow = TOfficePropertyAccess::TWriteRow;
using TItemKind = TOfficePropertyAccess::TItemKind;

// One logger for the whole file, shared by every instance; the last SetLogger call wins, and null
// silences all logging.
ILogInterface* GLogger = nullptr;

// The registry key checked once per construction for the visible-properties switch.
constexpr std::string_view kHubMaintKey = "\\Software\\Kavex\\KavexHubMaint";
constexpr std::string_view kVisibleOfficeProps = "VisibleOfficeProps";
// A placeholder value. TouchItemOf replaces it with a fresh GUID as if it were empty, while
// ItemTouchedOf counts a hidden "-" as touched.
constexpr std::string_view kNoGuidYet = "-";
// UserProperties.Add: a text property, not in the folder's fields, display format 1.
constexpr int kTextDisplayFormat = 1;
// The flag-word bit that a mail's new KAVEX property must not carry.
constexpr std::int32_t kTouchFlagCleared = 4;

// Gated reads always call ItemTouchedOf with this kind, and Write uses it for every mail setter.
constexpr TItemKind kMail{true, "OfficePropertyAccess.TouchItem(Item: MailItem)",
                          "OfficePropertyAccess.ItemTouched(Item: MailItem)"};
constexpr TItemKind kAppointment{false, "OfficePropertyAccess.TouchItem(Item: AppointmentItem)",
                                 "OfficePropertyAccess.ItemTouched(Item: AppointmentItem)"};
constexpr TItemKind kTask{false, "OfficePropertyAccess.TouchItem(Item: TaskItem)",
                          "OfficePropertyAccess.ItemTouched(Item: TaskItem)"};

// Shared by the mail, appointment and task rows, so the log cannot tell those three apart on a
// hidden-read failure.
constexpr std::string_view kCaseOIDException = "...EXCEPTION - PropertyAccessor.PropNameForCaseOID";
constexpr std::string_view kFirmGuidException =
    "...EXCEPTION - PropertyAccessor.PropNameForFirmGuid";

// Each Get method pairs with one row. Every row with Gated set is a mail row, which must hold,
// because the gate passes kMail and may cast the item to a MailItem.
constexpr TReadRow kGetCaseOIDMail{kPropCaseOID,
                                   "OfficePropertyAccess.GetCaseOID(Item: MailItem)",
                                   true,
                                   "...MI.UserProperties.Read GetCaseOID",
                                   "...MI does NOT have Case OID",
                                   "...MI has Case OID",
                                   false,
                                   kCaseOIDException};
// Not gated: for appointments the visible and hidden reads run whether or not the item was
// touched.
constexpr TReadRow kGetCaseOIDAppointment{kPropCaseOID,
                                          "OfficePropertyAccess.GetCaseOID(Item: AppointmentItem)",
                                          false,
                                          "",
                                          "...APPT does NOT have Case OID",
                                          "...APPT has Case OID",
                                          false,
                                          kCaseOIDException};
constexpr TReadRow kGetCaseOIDTask{kPropCaseOID,
                                   "OfficePropertyAccess.GetCaseOID(Item: TaskItem)",
                                   false,
                                   "",
                                   "...Task does NOT have Case OID",
                                   "...Task has Case OID",
                                   false,
                                   kCaseOIDException};
constexpr TReadRow kGetContactOID{kPropContactOID,
                                  "OfficePropertyAccess.GetContactOID(Item: MailItem)",
                                  true,
                                  "...MI.UserProperties.Read KAVEXCONTACTOID",
                                  "...MI does NOT have KAVEXCONTACTOID",
                                  "...MI has KAVEXCONTACTOID",
                                  false,
                                  "...EXCEPTION - PropertyAccessor.PropNameForContactOID"};
constexpr TReadRow kGetFirmGuidMail{kPropFirmGuid,
                                    "OfficePropertyAccess.GetFirmGuid(Item: MailItem)",
                                    true,
                                    "...MI.UserProperties.Read GetFirmGuid",
                                    "...MI does NOT have KAVEXFGUID",
                                    "...MI has KAVEXFGUID",
                                    false,
                                    kFirmGuidException};
constexpr TReadRow kGetFirmGuidAppointment{
    kPropFirmGuid,
    "OfficePropertyAccess.GetFirmGuid(Item: AppointmentItem)",
    false,
    "",
    "...APPT does NOT have KAVEXFGUID",
    "...APPT has KAVEXFGUID",
    false,
    kFirmGuidException};
constexpr TReadRow kGetFirmGuidTask{kPropFirmGuid,
                                    "OfficePropertyAccess.GetFirmGuid(Item: TaskItem)",
                                    false,
                                    "",
                                    "...Task does NOT have KAVEXFGUID",
                                    "...Task has KAVEXFGUID",
                                    false,
                                    kFirmGuidException};
constexpr TReadRow kGetClientCode{kPropClientCode,
                                  "OfficePropertyAccess.GetClientCode(Item: MailItem)",
                                  true,
                                  "...MI.UserProperties.Read GetClientCode",
                                  "...MI does NOT have KAVEXCLIENTCODE",
                                  "...MI has KAVEXCLIENTCODE",
                                  false,
                                  "...EXCEPTION - PropertyAccessor.PropNameForClientCode"};
// Has an empty VisibleRead, so a visible hit logs nothing but the scope.
constexpr TReadRow kGetCaseCode{kPropCaseCode,
                                "OfficePropertyAccess.GetCaseCode(Item: MailItem)",
                                true,
                                "",
                                "...MI does NOT have KAVEXCASECODE",
                                "...MI has KAVEXCASECODE",
                                false,
                                "...EXCEPTION - PropertyAccessor.PropNameForCaseCode"};
constexpr TReadRow kGetCaseName{kPropCaseName,
                                "OfficePropertyAccess.GetCaseName(Item: MailItem)",
                                true,
                                "...MI.UserProperties.Read GetCaseName",
                                "...MI does NOT have KAVEXCASENAME",
                                "...MI has KAVEXCASENAME",
                                false,
                                "...EXCEPTION - PropertyAccessor.PropNameForCaseName"};
// One of two rows whose Present line shows the value read.
constexpr TReadRow kGetClientFileAs{kPropClientFileAs,
                                    "OfficePropertyAccess.GetClientFileAs(Item: MailItem)",
                                    true,
                                    "...MI.UserProperties GetClientFileAs",
                                    "...MI does NOT have KAVEXCLIENTFILEAS",
                                    "...MI has KAVEXCLIENTFILEAS",
                                    true,
                                    "...EXCEPTION - PropertyAccessor.PropNameForClientFileAs"};
constexpr TReadRow kGetItemGuid{kPropItemGuid,
                                "OfficePropertyAccess.GetItemGuid(MI: MailItem)",
                                true,
                                "...MI.UserProperties.Read KAVEX",
                                "...MI does NOT have ItemGuid",
                                "...MI has ItemGuid",
                                true,
                                "...EXCEPTION - PropertyAccessor.GetItemGuid"};
constexpr TReadRow kGetDesktopOrigClass{
    kPropAdvancedOffice,
    "OfficePropertyAccess.GetDesktopOrigClass(MI: MailItem)",
    true,
    "...MI.UserProperties GetDesktopOrigClass",
    "...MI does NOT have KAVEXADVANCEDOFFICE",
    "...MI has KAVEXADVANCEDOFFICE",
    false,
    "...EXCEPTION - PropertyAccessor.PropNameForKAVEXADVANCEDOFFICE"};
// A mail row that is not gated, so it reads even when the mail carries no visible item-GUID
// property.
constexpr TReadRow kGetDesktopJournalGuid{
    kPropMessageGUID,
    "OfficePropertyAccess.GetDesktopJournalGuid(MI: MailItem)",
    false,
    "...MI.UserProperties.Read GetDesktopJournalGuid",
    "...MI does NOT have KavexMessageGUID",
    "...MI has KavexMessageGUID",
    false,
    "...EXCEPTION - PropertyAccessor.PropNameForJournalTrackGuid"};
constexpr TReadRow kGetJournalInfo{kPropJournalInfo,
                                   "OfficePropertyAccess.GetJournalInfo(MI: MailItem)",
                                   true,
                                   "...MI.UserProperties KavexJournalInfo",
                                   "...MI does NOT have Journal Info",
                                   "...MI has Journal Info",
                                   false,
                                   "...EXCEPTION - PropertyAccessor.PropNameForJournalInfo"};
constexpr TReadRow kGetRecipientsInfo{kPropRecipientsInfo,
                                      "OfficePropertyAccess.GetRecipientsInfo(MI: MailItem)",
                                      true,
                                      "...MI.UserProperties KavexRecipientsInfo",
                                      "...MI does NOT have Recipients Info",
                                      "...MI has Recipients Info",
                                      false,
                                      "...EXCEPTION - PropertyAccessor.KAVEXRECIPIENTSINFO"};

// Shared by the three SetCaseOID rows; only their Entry, ByFlag, BeforeVisible and Save texts
// differ.
constexpr std::string_view kSetCaseOIDHidden = "...PropertyAccessor.SetCaseOID";
constexpr std::string_view kSetCaseOIDException = "...EXCEPTION - PropertyAccessor.SetCaseOID";

// BeforeVisible holds the switch's name, and VisibleWrite is empty, so a visible write logs only
// that name before the write and the save line after it.
constexpr TWriteRow kSetCaseOIDMail{kPropCaseOID,
                                    "OfficePropertyAccess.SetCaseOID(Item: MailItem; OID: integer)",
                                    true,
                                    "UseVisiblePropsOnly",
                                    "",
                                    false,
                                    kSetCaseOIDHidden,
                                    kSetCaseOIDException,
                                    "MI.Save"};
// ByFlag is false, so appointment and task case OIDs always go to the hidden property, even when
// the switch is on.
constexpr TWriteRow kSetCaseOIDAppointment{
    kPropCaseOID,
    "OfficePropertyAccess.SetCaseOID(Item: AppointmentItem; OID: integer)",
    false,
    "",
    "",
    false,
    kSetCaseOIDHidden,
    kSetCaseOIDException,
    "...APPT.Save"};
constexpr TWriteRow kSetCaseOIDTask{kPropCaseOID,
                                    "OfficePropertyAccess.SetCaseOID(Item: TaskItem; OID: integer)",
                                    false,
                                    "",
                                    "",
                                    false,
                                    kSetCaseOIDHidden,
                                    kSetCaseOIDException,
                                    "...TASK.Save"};
constexpr TWriteRow kSetContactOID{
    kPropContactOID,
    "OfficePropertyAccess.SetContactOID(Item: MailItem; OID: integer)",
    true,
    "",
    "",
    false,
    "...PropertyAccessor.SetContactOID",
    "...EXCEPTION - PropertyAccessor.SetContactOID",
    "...MI.Save"};
// The firm GUID rows for all three item kinds take the visible path when the switch is on, and log
// the value on both paths.
constexpr TWriteRow kSetFirmGuidMail{
    kPropFirmGuid,
    "OfficePropertyAccess.SetFirmGuid(Item: MailItem; GUID: string)",
    true,
    "",
    "...MI.UserProperties SetFirmGuid",
    true,
    "...MI.PropertyAccessor.SetFirmGuid",
    "...EXCEPTION - MI.PropertyAccessor.SetFirmGuid",
    "...MI.Save"};
constexpr TWriteRow kSetFirmGuidAppointment{
    kPropFirmGuid,
    "OfficePropertyAccess.SetFirmGuid(Item: AppointmentItem;GUID: string)",
    true,
    "",
    "...APPT.UserProperties SetFirmGuid",
    true,
    "...APPT.PropertyAccessor.SetFirmGuid",
    "...EXCEPTION - APPT.PropertyAccessor.SetFirmGuid",
    "...APPT.Save"};
constexpr TWriteRow kSetFirmGuidTask{
    kPropFirmGuid,
    "OfficePropertyAccess.SetFirmGuid(Item: TaskItem; GUID: string)",
    true,
    "",
    "...TASK.UserProperties SetFirmGuid",
    true,
    "...TASK.PropertyAccessor.SetFirmGuid",
    "...EXCEPTION - TASK.PropertyAccessor.SetFirmGuid",
    "...TASK.Save"};
constexpr TWriteRow kSetClientCode{
    kPropClientCode,
    "OfficePropertyAccess.SetClientCode(Item: MailItem;  ClientCode: string)",
    true,
    "",
    "...MI.UserProperties SetClientCode",
    true,
    "...MI.PropertyAccessor.SetClientCode",
    "...EXCEPTION - MI.PropertyAccessor.SetClientCode",
    "...MI.Save"};
constexpr TWriteRow kSetCaseCode{
    kPropCaseCode,
    "OfficePropertyAccess.SetCaseCode(Item: MailItem; CaseCode: string)",
    true,
    "",
    "...MI.UserProperties SetCaseCode",
    true,
    "...MI.PropertyAccessor.SetCaseCode",
    "...EXCEPTION - MI.PropertyAccessor.SetCaseCode",
    "...MI.Save"};
constexpr TWriteRow kSetCaseName{
    kPropCaseName,
    "OfficePropertyAccess.SetCaseName(Item: MailItem; CaseName: string);",
    true,
    "",
    "...MI.PropertyAccessor.SetCaseName",
    true,
    "...MI.PropertyAccessor.SetCaseName",
    "...EXCEPTION - MI.PropertyAccessor.SetCaseName",
    "...MI.Save"};
// An empty Save, so this setter never saves the item.
constexpr TWriteRow kSetClientFileAs{
    kPropClientFileAs,
    "OfficePropertyAccess.SetClientFileAs(Item: MailItem; ClientFileAs: string)",
    true,
    "",
    "...MI.UserProperties SetClientFileAs",
    false,
    "...MI.PropertyAccessor.SetClientFileAs",
    "...EXCEPTION - MI.PropertyAccessor.SetClientFileAs",
    ""};
// An empty Exception, so a failing hidden write of the item GUID propagates to the caller. The
// hidden write happens after Write's own TouchItemOf.
constexpr TWriteRow kSetItemGuid{kPropItemGuid,
                                 "OfficePropertyAccess.SetItemGuid(MI: MailItem; Guid: string)",
                                 true,
                                 "",
                                 "...MI.UserProperties SetItemGuid",
                                 false,
                                 "...PropertyAccessor.SetItemGuid",
                                 "",
                                 "...MI.Save"};

// Drops the message when no logger has been set.
void Log(std::string_view aMsg) {
  if (GLogger != nullptr) GLogger->Log(aMsg);
}

// Appends the value in brackets: ("...MI.Save", "x") gives "...MI.Save [x]".
std::string WithValue(std::string_view aLine, std::string_view aValue) {
  std::string line(aLine);
  line += " [";
  line += aValue;
  line += "]";
  return line;
}

// Marks entry on construction and exit on every way out, so the logger's nesting stays balanced
// when an Outlook error passes through.
class TLogScope {
 public:
  // FText is a view, not a copy, so the text must outlive the scope; every caller passes a literal
  // or a file-level constant.
  explicit TLogScope(std::string_view aText) : FText(aText) {
    if (GLogger != nullptr) GLogger->En(FText);
  }
  // Runs on normal return and during unwinding alike, so each En is matched by one Ex.
  ~TLogScope() {
    // A logger failure on the way out must not replace the operation's own result or error.
    try {
      if (GLogger != nullptr) GLogger->Ex(FText);
    } catch (...) {
    }
  }
  TLogScope(const TLogScope&) = delete;
  TLogScope& operator=(const TLogScope&) = delete;

 private:
  std::string_view FText;
};

// Every public method passes its item through here first, so a null pointer throws before any
// logging or Outlook call.
template <class TItem>
TItem& Deref(const std::shared_ptr<TItem>& aItem) {
  if (!aItem) throw EAccessViolation("TOfficePropertyAccess: no Outlook item was given");
  return *aItem;
}

// The OID in a property's text: a decimal integer, else EConvertError.
std::int32_t OIDFromText(const std::string& aText) { return Variant(aText).AsInteger(); }

// Any failure gives false, the hidden path. A missing key or value, or a value that is not a
// Boolean, reads as false without a log line.
bool ReadVisibleOfficeProps() {
  try {
    platform::windows::TRegistry registry;
    // Read-only, so the constructor never creates the key.
    if (!registry.OpenKeyReadOnly(kHubMaintKey)) return false;
    try {
      return registry.ValueExists(kVisibleOfficeProps) && registry.ReadBool(kVisibleOfficeProps);
    } catch (const platform::windows::ERegistryFileError&) {
      // Rethrown so it reaches the outer handler, which logs it; other registry errors end here.
      throw;
    } catch (const platform::windows::ERegistryException&) {
      return false;  // not a Boolean
    }
  } catch (const platform::windows::ERegistryFileError& error) {
    // A damaged registry file must not stop the start-up: the hidden path is the default.
    Log(std::string("Registry unreadable, VisibleOfficeProps read as False: ") + error.what());
    return false;
  }
}

// The steps every read shares; Convert turns the property's value into the result.
template <class TResult, class TGate, class TConvert>
TResult ReadWith(outlook::OutlookItem& aItem, const TReadRow& aRow, TGate aGate,
                 TConvert aConvert) {
  // Opened before the gate, so even a gated-out read logs entry and exit.
  TLogScope scope(aRow.Entry);
  TResult result{};
  if (aRow.Gated && !aGate()) return result;
  const std::string name(aRow.Name);
  // A visible property takes precedence: if it exists, the hidden property is not read at all.
  if (const auto visible = aItem.UserProperties()->Find(name)) {
    // This conversion lies outside the try, so a non-numeric visible OID throws to the caller,
    // while the same text on the hidden path is caught.
    result = aConvert(visible->Value().ToText());
    if (!aRow.VisibleRead.empty()) Log(aRow.VisibleRead);
    return result;
  }
  try {
    // A one-element batch; the result is either empty or an error variant when the property is
    // missing.
    const std::vector<outlook::Variant> values =
        aItem.PropertyAccessor()->GetProperties({PublicStringSchemaName(name)});
    if (values.empty() || values.front().IsError()) {
      Log(aRow.Absent);
    } else {
      const std::string text = values.front().ToText();
      result = aConvert(text);
      Log(aRow.PresentShowsValue ? WithValue(aRow.Present, text) : std::string(aRow.Present));
    }
  } catch (const std::exception&) {
    // Reset because the conversion may have thrown after a partial assignment; ReadOID then yields
    // 0 and ReadText yields an empty string.
    result = TResult{};
    Log(aRow.Exception);
  }
  return result;
}

}  // namespace

// Builds a fixed prefix followed by the name, without escaping. Reads and writes both build names
// here, so a property written by one is found by the other only if the names match exactly.
std::string PublicStringSchemaName(std::string_view aName) {
  std::string schema = "http://schemas.microsoft.com/mapi/string/";
  schema += "{00020329-0000-0000-C000-000000000046}/";
  schema += aName;
  return schema;
}

// Uses the system GUID generator; the second constructor lets a caller supply another one.
TOfficePropertyAccess::TOfficePropertyAccess()
    : TOfficePropertyAccess(std::make_shared<platform::windows::SystemGuidGenerator>()) {}

TOfficePropertyAccess::TOfficePropertyAccess(
    std::shared_ptr<platform::windows::IGuidGenerator> aGuids)
    : FUseVisiblePropsOnly(ReadVisibleOfficeProps()), FGuids(std::move(aGuids)) {}

TOfficePropertyAccess::~TOfficePropertyAccess() = default;

// Sets the file-wide logger for all instances, not just this one.
void TOfficePropertyAccess::SetLogger(ILogInterface* pLogger) { GLogger = pLogger; }

// Gives an empty string when no generator was given or it throws, and logs the result either way,
// even when it is empty.
std::string TOfficePropertyAccess::GenerateGuid() {
  TLogScope scope("OfficePropertyAccess.GenerateGuid");
  std::string guid;
  try {
    if (FGuids) guid = platform::windows::GUIDToString(FGuids->NewGuid());
  } catch (const std::exception&) {
    guid.clear();  // the generator failed: no GUID
  }
  Log(guid);
  return guid;
}

// Makes sure the item has a visible item-GUID property holding a real GUID, and returns that GUID,
// or an empty string when the property cannot be created.
std::string TOfficePropertyAccess::TouchItemOf(outlook::OutlookItem& aItem,
                                               const TItemKind& aKind) {
  TLogScope scope(aKind.TouchItem);
  const std::string name(kPropItemGuid);
  const auto properties = aItem.UserProperties();
  std::shared_ptr<outlook::UserProperty> property = properties->Find(name);
  if (!property) {
    try {
      // Added as text and not to the folder's fields. Only an EOleException is handled here; any
      // other error from Add propagates.
      property = properties->Add(name, outlook::olText, false, kTextDisplayFormat);
    } catch (const outlook::EOleException&) {
      return {};  // Outlook refused to create it
    }
    if (property && aKind.IsMail) {
      try {
        // The flag word is read and written through raw dispatch calls, and it is only changed
        // when Outlook returns an integer.
        const outlook::Variant flags =
            property->Invoke(outlook::kDispIdUserPropertyFlags, outlook::DISPATCH_PROPERTYGET_FLAG);
        if (flags.kind() == outlook::Variant::Kind::Integer) {
          property->Invoke(outlook::kDispIdUserPropertyFlags, outlook::DISPATCH_PROPERTYPUT_FLAG,
                           {outlook::Variant(flags.ToInteger() & ~kTouchFlagCleared)});
        }
      } catch (const std::exception&) {
        // The flag word only changes how Outlook prints the field; the GUID matters more.
      }
    }
  }
  // Add may return null without throwing, and then the item is left untouched.
  if (!property) return {};
  const std::string current = property->Value().ToText();
  // An existing real GUID is kept, so repeated touches give the same value; an empty value or "-"
  // is replaced.
  if (!current.empty() && current != kNoGuidYet) return current;
  const std::string guid = GenerateGuid();
  // Set even when GenerateGuid gave nothing, so the property may stay empty and a later touch
  // tries again.
  property->SetValue(outlook::Variant(guid));
  if (aKind.IsMail) {
    auto& mail = static_cast<outlook::MailItem&>(aItem);
    Log("...MI.UserProperties TouchItem");
    // Saves only a mail that has been read, and a save failure is logged but never thrown;
    // appointments and tasks are not saved here.
    if (FImmediateSave && !mail.UnRead()) {
      try {
        mail.Save();
        Log("...MI.Save");
      } catch (const std::exception& error) {
        Log(std::string("...EXCEPTION - ") + error.what());
      }
    }
  }
  return guid;
}

// A visible property means touched for every kind. For a mail, touching again fills in a missing
// or "-" GUID, and it may save the item.
bool TOfficePropertyAccess::ItemTouchedOf(outlook::OutlookItem& aItem, const TItemKind& aKind) {
  TLogScope scope(aKind.ItemTouched);
  const std::string name(kPropItemGuid);
  if (aItem.UserProperties()->Find(name)) {
    if (aKind.IsMail) TouchItemOf(aItem, aKind);
    return true;
  }
  // Mails are judged by the visible property alone; only appointments and tasks fall back to the
  // hidden property.
  if (aKind.IsMail) return false;
  // Not inside a try, so an Outlook error here reaches the caller.
  const std::string hidden =
      aItem.PropertyAccessor()->GetProperty(PublicStringSchemaName(name)).ToText();
  // This adds a visible property with a fresh GUID; the result is still judged by the hidden text,
  // so "-" counts as true.
  if (hidden == kNoGuidYet) TouchItemOf(aItem, aKind);
  return !hidden.empty();
}

// The conversion returns the text unchanged.
std::string TOfficePropertyAccess::ReadText(outlook::OutlookItem& aItem, const TReadRow& aRow) {
  return ReadWith<std::string>(
      aItem, aRow, [&] { return ItemTouchedOf(aItem, kMail); },
      [](const std::string& aText) { return aText; });
}

// A non-numeric text yields 0 on the hidden path and throws on the visible path.
std::int32_t TOfficePropertyAccess::ReadOID(outlook::OutlookItem& aItem, const TReadRow& aRow) {
  return ReadWith<std::int32_t>(
      aItem, aRow, [&] { return ItemTouchedOf(aItem, kMail); }, OIDFromText);
}

void TOfficePropertyAccess::Write(outlook::OutlookItem& aItem, const TItemKind& aKind,
                                  const TWriteRow& aRow, const std::string& aValue) {
  TLogScope scope(aRow.Entry);
  // Runs before the value is written, so the item gets its GUID, and for a read mail possibly a
  // save, even when the write later fails.
  TouchItemOf(aItem, aKind);
  const std::string name(aRow.Name);
  if (aRow.ByFlag && FUseVisiblePropsOnly) {
    if (!aRow.BeforeVisible.empty()) Log(aRow.BeforeVisible);
    const auto properties = aItem.UserProperties();
    std::shared_ptr<outlook::UserProperty> property = properties->Find(name);
    // Unlike the same step in TouchItemOf, a failure of Add here is not caught.
    if (!property) property = properties->Add(name, outlook::olText, false, kTextDisplayFormat);
    if (property) {
      property->SetValue(outlook::Variant(aValue));
      if (!aRow.VisibleWrite.empty()) {
        Log(aRow.VisibleShowsValue ? WithValue(aRow.VisibleWrite, aValue)
                                   : std::string(aRow.VisibleWrite));
      }
    }
  } else if (aRow.Exception.empty()) {
    // Only the item-GUID row reaches this branch.
    aItem.PropertyAccessor()->SetProperty(PublicStringSchemaName(name), outlook::Variant(aValue));
    Log(WithValue(aRow.HiddenWrite, aValue));
  } else {
    try {
      aItem.PropertyAccessor()->SetProperty(PublicStringSchemaName(name), outlook::Variant(aValue));
      Log(WithValue(aRow.HiddenWrite, aValue));
    } catch (const std::exception&) {
      Log(aRow.Exception);
    }
  }
  // Unlike the save in TouchItemOf, this save does not check UnRead, and an error here propagates
  // to the caller.
  if (FImmediateSave && !aRow.Save.empty()) {
    aItem.Save();
    Log(aRow.Save);
  }
}

// Each public reader only checks the pointer and picks the row for its item kind and property.
std::int32_t TOfficePropertyAccess::GetCaseOID(const std::shared_ptr<outlook::MailItem>& Item) {
  return ReadOID(Deref(Item), kGetCaseOIDMail);
}
std::int32_t TOfficePropertyAccess::GetCaseOID(
    const std::shared_ptr<outlook::AppointmentItem>& Item) {
  return ReadOID(Deref(Item), kGetCaseOIDAppointment);
}
std::int32_t TOfficePropertyAccess::GetCaseOID(const std::shared_ptr<outlook::TaskItem>& Item) {
  return ReadOID(Deref(Item), kGetCaseOIDTask);
}
std::int32_t TOfficePropertyAccess::GetContactOID(const std::shared_ptr<outlook::MailItem>& Item) {
  return ReadOID(Deref(Item), kGetContactOID);
}
std::string TOfficePropertyAccess::GetFirmGuid(const std::shared_ptr<outlook::MailItem>& Item) {
  return ReadText(Deref(Item), kGetFirmGuidMail);
}
std::string TOfficePropertyAccess::GetFirmGuid(
    const std::shared_ptr<outlook::AppointmentItem>& Item) {
  return ReadText(Deref(Item), kGetFirmGuidAppointment);
}
std::string TOfficePropertyAccess::GetFirmGuid(const std::shared_ptr<outlook::TaskItem>& Item) {
  return ReadText(Deref(Item), kGetFirmGuidTask);
}
std::string TOfficePropertyAccess::GetClientCode(const std::shared_ptr<outlook::MailItem>& Item) {
  return ReadText(Deref(Item), kGetClientCode);
}
std::string TOfficePropertyAccess::GetCaseCode(const std::shared_ptr<outlook::MailItem>& Item) {
  return ReadText(Deref(Item), kGetCaseCode);
}
std::string TOfficePropertyAccess::GetCaseName(const std::shared_ptr<outlook::MailItem>& Item) {
  return ReadText(Deref(Item), kGetCaseName);
}
std::string TOfficePropertyAccess::GetClientFileAs(const std::shared_ptr<outlook::MailItem>& Item) {
  return ReadText(Deref(Item), kGetClientFileAs);
}
std::string TOfficePropertyAccess::GetItemGuid(const std::shared_ptr<outlook::MailItem>& MI) {
  return ReadText(Deref(MI), kGetItemGuid);
}
std::string TOfficePropertyAccess::GetDesktopOrigClass(
    const std::shared_ptr<outlook::MailItem>& MI) {
  return ReadText(Deref(MI), kGetDesktopOrigClass);
}
std::string TOfficePropertyAccess::GetDesktopJournalGuid(
    const std::shared_ptr<outlook::MailItem>& MI) {
  return ReadText(Deref(MI), kGetDesktopJournalGuid);
}
std::string TOfficePropertyAccess::GetJournalInfo(const std::shared_ptr<outlook::MailItem>& MI) {
  return ReadText(Deref(MI), kGetJournalInfo);
}
std::string TOfficePropertyAccess::GetRecipientsInfo(const std::shared_ptr<outlook::MailItem>& MI) {
  return ReadText(Deref(MI), kGetRecipientsInfo);
}

// The OID is written as decimal text, for example -5 becomes "-5", which OIDFromText reads back on
// the next Get.
void TOfficePropertyAccess::SetCaseOID(const std::shared_ptr<outlook::MailItem>& Item,
                                       std::int32_t OID) {
  Write(Deref(Item), kMail, kSetCaseOIDMail, std::to_string(OID));
}
void TOfficePropertyAccess::SetCaseOID(const std::shared_ptr<outlook::AppointmentItem>& Item,
                                       std::int32_t OID) {
  Write(Deref(Item), kAppointment, kSetCaseOIDAppointment, std::to_string(OID));
}
void TOfficePropertyAccess::SetCaseOID(const std::shared_ptr<outlook::TaskItem>& Item,
                                       std::int32_t OID) {
  Write(Deref(Item), kTask, kSetCaseOIDTask, std::to_string(OID));
}
void TOfficePropertyAccess::SetContactOID(const std::shared_ptr<outlook::MailItem>& Item,
                                          std::int32_t OID) {
  Write(Deref(Item), kMail, kSetContactOID, std::to_string(OID));
}
void TOfficePropertyAccess::SetFirmGuid(const std::shared_ptr<outlook::MailItem>& Item,
                                        const std::string& GUID) {
  Write(Deref(Item), kMail, kSetFirmGuidMail, GUID);
}
void TOfficePropertyAccess::SetFirmGuid(const std::shared_ptr<outlook::AppointmentItem>& Item,
                                        const std::string& GUID) {
  Write(Deref(Item), kAppointment, kSetFirmGuidAppointment, GUID);
}
void TOfficePropertyAccess::SetFirmGuid(const std::shared_ptr<outlook::TaskItem>& Item,
                                        const std::string& GUID) {
  Write(Deref(Item), kTask, kSetFirmGuidTask, GUID);
}
void TOfficePropertyAccess::SetClientCode(const std::shared_ptr<outlook::MailItem>& Item,
                                          const std::string& ClientCode) {
  Write(Deref(Item), kMail, kSetClientCode, ClientCode);
}
void TOfficePropertyAccess::SetCaseCode(const std::shared_ptr<outlook::MailItem>& Item,
                                        const std::string& CaseCode) {
  Write(Deref(Item), kMail, kSetCaseCode, CaseCode);
}
void TOfficePropertyAccess::SetCaseName(const std::shared_ptr<outlook::MailItem>& Item,
                                        const std::string& CaseName) {
  Write(Deref(Item), kMail, kSetCaseName, CaseName);
}
void TOfficePropertyAccess::SetClientFileAs(const std::shared_ptr<outlook::MailItem>& Item,
                                            const std::string& ClientFileAs) {
  Write(Deref(Item), kMail, kSetClientFileAs, ClientFileAs);
}
void TOfficePropertyAccess::SetItemGuid(const std::shared_ptr<outlook::MailItem>& MI,
                                        const std::string& Guid) {
  Write(Deref(MI), kMail, kSetItemGuid, Guid);
}

// Returns the item's GUID, creating one when it is missing or "-".
std::string TOfficePropertyAccess::TouchItem(const std::shared_ptr<outlook::MailItem>& Item) {
  return TouchItemOf(Deref(Item), kMail);
}
std::string TOfficePropertyAccess::TouchItem(
    const std::shared_ptr<outlook::AppointmentItem>& Item) {
  return TouchItemOf(Deref(Item), kAppointment);
}
std::string TOfficePropertyAccess::TouchItem(const std::shared_ptr<outlook::TaskItem>& Item) {
  return TouchItemOf(Deref(Item), kTask);
}

// For a mail, a true result may also fill in the GUID and save the item, through TouchItemOf.
bool TOfficePropertyAccess::ItemTouched(const std::shared_ptr<outlook::MailItem>& Item) {
  return ItemTouchedOf(Deref(Item), kMail);
}
bool TOfficePropertyAccess::ItemTouched(const std::shared_ptr<outlook::AppointmentItem>& Item) {
  return ItemTouchedOf(Deref(Item), kAppointment);
}
bool TOfficePropertyAccess::ItemTouched(const std::shared_ptr<outlook::TaskItem>& Item) {
  return ItemTouchedOf(Deref(Item), kTask);
}

}  // namespace kavex
