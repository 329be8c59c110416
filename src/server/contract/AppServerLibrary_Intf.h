// AppServerLibrary: records, arrays, enumerations and the service operations the add-in calls.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/remoting/Decimal.h"
#include "platform/remoting/Enumerations.h"
#include "runtime/Currency.h"
#include "runtime/DateTime.h"

namespace kavex {

// The library and service names as plain text; the ILoginService and ICoreService interfaces below
// each carry their own IID text alongside these names.
inline constexpr std::string_view kAppServerLibraryName = "AppServerLibrary";
inline constexpr std::string_view kLoginServiceName = "LoginService";
inline constexpr std::string_view kCoreServiceName = "CoreService";
// Braced GUID text of fixed form; DTContact::UOID starts from this value, so a default-built
// contact holds this text rather than an empty string.
inline constexpr std::string_view kNullGUID = "{00000000-0000-0000-0000-000000000000}";

// Enumerations: ordinal 0 first, in the library's order.

enum ETClientType : int {
  // Each member's ordinal is the value exchanged, so inserting or reordering members shifts every
  // later value; TROEnumTraits<ETClientType>::Names must list the same ten names in the same
  // order.
  ETClientType_SyncService,
  ETClientType_iPad,
  ETClientType_iPhone,
  ETClientType_Android,
  ETClientType_Web,
  ETClientType_Windows,
  ETClientType_Mac,
  ETClientType_OtherService,
  ETClientType_KWT,
  ETClientType_Unknown,
};

// ILoginService::AdvancedServerLogin returns this; it has four members, matched by the four-entry
// Names array below.
enum ETLoginResult : int {
  ETLoginResult_Validated,
  ETLoginResult_Invalid,
  ETLoginResult_Expired,
  ETLoginResult_Disabled,
};

// ICoreService::GetCodeList takes this with an integer Param1. The 24 members here must stay in
// step with the 24 names in its traits array.
enum ETCodeListType : int {
  ETCodeListType_Service,
  ETCodeListType_Expense,
  ETCodeListType_CliAdvance,
  ETCodeListType_Client,
  ETCodeListType_CaseClient,
  ETCodeListType_CaseNickName,
  ETCodeListType_CaseAll,
  ETCodeListType_Timekeeper,
  ETCodeListType_ContactRelatedContact,
  ETCodeListType_ContactRelatedCase,
  ETCodeListType_CaseRelatedContact,
  ETCodeListType_DBInfo,
  ETCodeListType_Person,
  ETCodeListType_AppServerVersion,
  ETCodeListType_ContactAll,
  ETCodeListType_EventClass,
  ETCodeListType_ReimbursementType,
  ETCodeListType_PersonVendor,
  ETCodeListType_JournalAction,
  ETCodeListType_AdjustmentCode,
  ETCodeListType_FeeWorkLocation,
  ETCodeListType_VendorActive,
  ETCodeListType_VendorAll,
  ETCodeListType_VendorRecent,
};

// ICoreService::GetCaseTaskListDetail takes this to choose which task codes of a case it lists.
enum ETTaskCodeUsedFor : int {
  ETTaskCodeUsedFor_Both,
  ETTaskCodeUsedFor_Fees,
  ETTaskCodeUsedFor_Expenses,
};

// ICoreService::PersonSyncEnabled takes this together with a person OID.
enum ETSyncInfoType : int {
  ETSyncInfoType_Contacts,
  ETSyncInfoType_Tasks,
  ETSyncInfoType_Appointments,
  ETSyncInfoType_UnreleasedContacts,
};

// ICoreService::GetWorldoxFieldMapping takes this, and DTWorldoxProfile::MappingType echoes it.
enum ETWorldoxMappingType : int {
  ETWorldoxMappingType_EMail,
  ETWorldoxMappingType_Document,
};

// The kind of each DTWorldoxMapping entry; _None is ordinal 0 and is that field's default.
enum ETWorldoxFieldType : int {
  ETWorldoxFieldType_None,
  ETWorldoxFieldType_Static,
  ETWorldoxFieldType_Client,
  ETWorldoxFieldType_Matter,
  ETWorldoxFieldType_Person,
};

// DTJournal::ParentType takes this, and DTJournal::ParentOID gives the OID of the parent it names.
enum ETObjectType : int {
  ETObjectType_Contact,
  ETObjectType_Case,
  ETObjectType_Event,
  ETObjectType_Fee,
  ETObjectType_Expense,
};

// DTJournal::ActionType takes this, defaulting to _Phone (ordinal 0). _None is last, so it is not
// the zero value.
enum ETActionType : int {
  ETActionType_Phone,
  ETActionType_EMail,
  ETActionType_Fax,
  ETActionType_Document,
  ETActionType_FileAssociation,
  ETActionType_WebURL,
  ETActionType_Directory,
  ETActionType_None,
};

// DTCase::FeeArrangement and DTFee::CaseFeeArrangement both default to _Hourly, ordinal 0.
enum ETFeeArrangement : int {
  ETFeeArrangement_Hourly,
  ETFeeArrangement_Contingency,
  ETFeeArrangement_FlatFee,
  ETFeeArrangement_NonBillable,
};

// DTFee::Status takes this, defaulting to _Selected; DTFee::StatusAsString is a separate text
// field that nothing here ties to it.
enum ETTransStatus : int {
  ETTransStatus_Selected,
  ETTransStatus_Deferred,
  ETTransStatus_Invoiced,
  ETTransStatus_Posted,
};
}  // namespace kavex

namespace kavex::platform::remoting {

// Each specialization pairs an enumeration with its type name and the text of each ordinal, so
// Names[i] must spell the member whose value is i. The array size is written by hand. Listing more
// names than that size fails to compile. Listing fewer leaves the trailing entries as empty
// string_views.
template <>
struct TROEnumTraits<ETClientType> {
  // Spelled exactly as the enumeration's identifier.
  static constexpr std::string_view TypeName = "ETClientType";
  // Size 10 matches ETClientType's ten members; for example, Names[5] is "ETClientType_Windows"
  // because that member has ordinal 5.
  static constexpr std::array<std::string_view, 10> Names = {
      "ETClientType_SyncService", "ETClientType_iPad",         "ETClientType_iPhone",
      "ETClientType_Android",     "ETClientType_Web",          "ETClientType_Windows",
      "ETClientType_Mac",         "ETClientType_OtherService", "ETClientType_KWT",
      "ETClientType_Unknown"};
};

// Same pattern: four names for ETLoginResult, in ordinal order.
template <>
struct TROEnumTraits<ETLoginResult> {
  static constexpr std::string_view TypeName = "ETLoginResult";
  static constexpr std::array<std::string_view, 4> Names = {
      "ETLoginResult_Validated", "ETLoginResult_Invalid", "ETLoginResult_Expired",
      "ETLoginResult_Disabled"};
};

template <>
struct TROEnumTraits<ETCodeListType> {
  static constexpr std::string_view TypeName = "ETCodeListType";
  // 24 entries, one per ETCodeListType member; Names[13] is "ETCodeListType_AppServerVersion",
  // matching that member's ordinal.
  static constexpr std::array<std::string_view, 24> Names = {"ETCodeListType_Service",
                                                             "ETCodeListType_Expense",
                                                             "ETCodeListType_CliAdvance",
                                                             "ETCodeListType_Client",
                                                             "ETCodeListType_CaseClient",
                                                             "ETCodeListType_CaseNickName",
                                                             "ETCodeListType_CaseAll",
                                                             "ETCodeListType_Timekeeper",
                                                             "ETCodeListType_ContactRelatedContact",
                                                             "ETCodeListType_ContactRelatedCase",
                                                             "ETCodeListType_CaseRelatedContact",
                                                             "ETCodeListType_DBInfo",
                                                             "ETCodeListType_Person",
                                                             "ETCodeListType_AppServerVersion",
                                                             "ETCodeListType_ContactAll",
                                                             "ETCodeListType_EventClass",
                                                             "ETCodeListType_ReimbursementType",
                                                             "ETCodeListType_PersonVendor",
                                                             "ETCodeListType_JournalAction",
                                                             "ETCodeListType_AdjustmentCode",
                                                             "ETCodeListType_FeeWorkLocation",
                                                             "ETCodeListType_VendorActive",
                                                             "ETCodeListType_VendorAll",
                                                             "ETCodeListType_VendorRecent"};
};

// Three names for ETTaskCodeUsedFor in ordinal order.
template <>
struct TROEnumTraits<ETTaskCodeUsedFor> {
  static constexpr std::string_view TypeName = "ETTaskCodeUsedFor";
  static constexpr std::array<std::string_view, 3> Names = {
      "ETTaskCodeUsedFor_Both", "ETTaskCodeUsedFor_Fees", "ETTaskCodeUsedFor_Expenses"};
};

// Four names for ETSyncInfoType in ordinal order.
template <>
struct TROEnumTraits<ETSyncInfoType> {
  static constexpr std::string_view TypeName = "ETSyncInfoType";
  static constexpr std::array<std::string_view, 4> Names = {
      "ETSyncInfoType_Contacts", "ETSyncInfoType_Tasks", "ETSyncInfoType_Appointments",
      "ETSyncInfoType_UnreleasedContacts"};
};

// Two names; size 2 matches ETWorldoxMappingType.
template <>
struct TROEnumTraits<ETWorldoxMappingType> {
  static constexpr std::string_view TypeName = "ETWorldoxMappingType";
  static constexpr std::array<std::string_view, 2> Names = {"ETWorldoxMappingType_EMail",
                                                            "ETWorldoxMappingType_Document"};
};

// Five names for ETWorldoxFieldType, starting from _None at ordinal 0.
template <>
struct TROEnumTraits<ETWorldoxFieldType> {
  static constexpr std::string_view TypeName = "ETWorldoxFieldType";
  static constexpr std::array<std::string_view, 5> Names = {
      "ETWorldoxFieldType_None", "ETWorldoxFieldType_Static", "ETWorldoxFieldType_Client",
      "ETWorldoxFieldType_Matter", "ETWorldoxFieldType_Person"};
};

// Five names for ETObjectType in ordinal order.
template <>
struct TROEnumTraits<ETObjectType> {
  static constexpr std::string_view TypeName = "ETObjectType";
  static constexpr std::array<std::string_view, 5> Names = {
      "ETObjectType_Contact", "ETObjectType_Case", "ETObjectType_Event", "ETObjectType_Fee",
      "ETObjectType_Expense"};
};

// Eight names for ETActionType, with _None last as in the enumeration.
template <>
struct TROEnumTraits<ETActionType> {
  static constexpr std::string_view TypeName = "ETActionType";
  static constexpr std::array<std::string_view, 8> Names = {"ETActionType_Phone",
                                                            "ETActionType_EMail",
                                                            "ETActionType_Fax",
                                                            "ETActionType_Document",
                                                            "ETActionType_FileAssociation",
                                                            "ETActionType_WebURL",
                                                            "ETActionType_Directory",
                                                            "ETActionType_None"};
};

// Four names for ETFeeArrangement in ordinal order.
template <>
struct TROEnumTraits<ETFeeArrangement> {
  static constexpr std::string_view TypeName = "ETFeeArrangement";
  static constexpr std::array<std::string_view, 4> Names = {
      "ETFeeArrangement_Hourly", "ETFeeArrangement_Contingency", "ETFeeArrangement_FlatFee",
      "ETFeeArrangement_NonBillable"};
};

// Four names for ETTransStatus in ordinal order.
template <>
struct TROEnumTraits<ETTransStatus> {
  static constexpr std::string_view TypeName = "ETTransStatus";
  static constexpr std::array<std::string_view, 4> Names = {
      "ETTransStatus_Selected", "ETTransStatus_Deferred", "ETTransStatus_Invoiced",
      "ETTransStatus_Posted"};
};
}  // namespace kavex::platform::remoting

namespace kavex {

// Records (a record received as a result belongs to the caller; std::nullopt is no record).

// 38 fields in declaration order.
struct DTLoginInfo {
  // Session text from a login; the record arrives through AdvancedServerLogin's LoginInfo out
  // parameter.
  std::string SessionID;
  std::string CompanyName;
  // This person's OID is what the ICoreService operations taking a PersonOID expect.
  std::int32_t PersonOID = 0;
  std::string PersonID;
  std::string PersonName;
  bool PersonIsPM = false;
  bool PersonIsTimekeeper = false;
  bool PersonIsRetricted = false;
  std::string ServerVersion;
  std::string CaseLabel;
  std::string CasesLabel;
  std::string LawTypeLabel;
  std::string LawTypesLabel;
  // Firm GUID as text; DTSystemSettings::FirmGUID carries a field of the same name.
  std::string FirmGUID;
  bool EnforcePasscode = false;
  bool EnforceLogout = false;
  bool FeeTimeHundredths = false;
  // Like every TDateTime field in these records, it defaults to 0.
  TDateTime FeeDateMinimum = 0;
  TDateTime FeeDateMaximum = 0;
  bool FeeDateEnforceOnEdit = false;
  std::int32_t TimeManagerYearBegins = 0;
  bool ReimbursementEnabled = false;
  bool ShowDollars = false;
  bool ShowBillValues = false;
  bool MyDashEnabled = false;
  bool MyDashBillableWork = false;
  bool MyDashWorkBilled = false;
  bool MyDashPayments = false;
  bool MyDashWipAr = false;
  bool MyDashShowDollars = false;
  bool AllowFeeReleaseOnSaveChange = false;
  bool EPrebillEnabled = false;
  bool FeeWorkLocationEnabled = false;
  std::int32_t FeeWorkLocationOID = 0;
  std::string UserSettings;
  bool CheckRequestEnabled = false;
  bool AllowViewW9 = false;
  bool AllowEditW9 = false;

  // The defaulted operator== compares every member in declaration order and needs == on each
  // member type, including TDateTime and Currency; adding a member without == breaks this line.
  friend bool operator==(const DTLoginInfo&, const DTLoginInfo&) = default;
};

// 43 fields in declaration order.
struct DTCase {
  // The Currency fields here are default-constructed, while the int, bool and enumeration fields
  // are set to zero values.
  Currency AdminFeePercent;
  std::string BillingAddressAsString;
  std::string CaseTypeAsString;
  bool ChargeInterest = false;
  bool ChargeSalesTax = false;
  std::string ClientCode;
  std::string ClientName;
  // OID of the client contact; GetContact takes an OID of this kind.
  std::int32_t ClientOID = 0;
  TDateTime DateClosed = 0;
  TDateTime DateOpened = 0;
  std::string DefaultRateCode;
  std::string DefaultRateDescription;
  std::string DepartmentDescription;
  std::string Description;
  Currency DiscountPercent;
  Currency ExpensesBudget;
  ETFeeArrangement FeeArrangement = ETFeeArrangement_Hourly;
  std::int32_t FeeDescCharLimit = 0;
  Currency FeesBudget;
  bool FeesTaxableDefault = false;
  Currency FixedRate;
  Currency FlatAmount;
  std::string InvStyleDescription;
  std::string JurisdictionAsString;
  std::string LocationDescription;
  std::string ManagingAttAsString;
  std::string ManagingAttIDAsString;
  std::string MatterCode;
  std::string Name;
  std::string Nickname;
  // The case's own OID, as GetCase's CaseOID parameter expects.
  std::int32_t OID = 0;
  std::string OriginatingAttAsString;
  std::string OriginatingAttIDAsString;
  std::string Other;
  std::string ProjectAttAsString;
  std::string ProjectAttIDAsString;
  std::int32_t ReservedWordSet = 0;
  std::string ResponsibleAttAsString;
  std::string ResponsibleAttIDAsString;
  std::int32_t SalesTaxOID = 0;
  std::int32_t TaskSetOID = 0;
  Currency TimeBudget;
  bool ValidateCost = false;

  // Member-wise equality over all 43 fields.
  friend bool operator==(const DTCase&, const DTCase&) = default;
};
using DTCaseList = std::vector<DTCase>;

// 33 fields in declaration order.
struct DTContact {
  std::int32_t OID = 0;
  std::string Name;
  std::string Street1;
  std::string Street2;
  std::string Street3;
  std::string City;
  std::string State;
  std::string Zip;
  std::string PhoneNumber1;
  std::string PhoneNumber2;
  std::string PhoneNumber3;
  std::string PhoneNumber4;
  std::string WebLocation;
  std::string CompanyPrimaryContact;
  std::string PersonCompanyName;
  std::string ClientCode;
  std::string EMail;
  bool IsCompany = false;
  std::string PersonFirst;
  std::string PersonLast;
  std::string PersonMiddle;
  std::string PersonPrefix;
  std::string PersonSuffix;
  std::string PersonTitle;
  std::string FileAs;
  TDateTime ClientOpened = 0;
  std::string Salutation;
  // Starts as the null GUID text, so an unset UOID compares equal to kNullGUID, not to an empty
  // string.
  std::string UOID = std::string(kNullGUID);  // GUID text
  std::string UOIDPrefix;
  bool PrivateInfo = false;
  std::string ContactInfoTypeAsString;
  std::string Notes;
  std::string Other;

  friend bool operator==(const DTContact&, const DTContact&) = default;
};

// 37 fields in declaration order.
struct DTFee {
  // DTFee keeps Bill, Edit and Orig pairs of amount and time as separate Currency fields; SaveFee
  // receives both the edited fee and OriginalFee.
  Currency BillAmount;
  Currency BillTime;
  std::string CaseCode;
  ETFeeArrangement CaseFeeArrangement = ETFeeArrangement_Hourly;
  std::int32_t CaseFeeDescCharLimit = 0;
  std::string CaseName;
  // Ties the fee to a case; CaseCode and CaseName beside it are text copies that nothing here
  // keeps in step with the OID.
  std::int32_t CaseOID = 0;
  std::int32_t CaseSalesTaxOID = 0;
  std::string ClientAsString;
  std::string ClientMatterCode;
  std::string ContactCode;
  std::int32_t ContactOID = 0;
  TDateTime Date = 0;
  Currency EditAmount;
  Currency EditTime;
  std::string Notes;
  bool OffInvoice = false;
  std::int32_t OID = 0;
  Currency OrigAmount;
  Currency OrigTime;
  std::string PersonAsString;
  std::string PersonCode;
  std::int32_t PersonOID = 0;
  std::string PersonSortName;
  std::string PhaseCode;
  std::string RateDescription;
  bool ReleaseOnSave = false;
  std::int32_t ReservedWordSet = 0;
  std::string ServiceCode;
  // Defaults to _Selected, ordinal 0.
  ETTransStatus Status = ETTransStatus_Selected;
  std::string StatusAsString;
  std::string TaskCode;
  std::string TaskDescription;
  bool Taxable = false;
  std::string WorkLocationCode;
  std::string WorkLocationDescription;
  std::int32_t WorkLocationOID = 0;

  // Equality over all 37 fields; comparing a fee with its OriginalFee this way is true only if no
  // field differs.
  friend bool operator==(const DTFee&, const DTFee&) = default;
};

// 20 fields in declaration order.
struct DTJournal {
  std::int32_t OID = 0;
  // Together with ParentOID this names the contact, case, event, fee or expense the journal hangs
  // on.
  ETObjectType ParentType = ETObjectType_Contact;
  std::int32_t ParentOID = 0;
  TDateTime JournalDateTime = 0;
  std::int32_t PersonOID = 0;
  std::int32_t ActionOID = 0;
  std::string Party;
  std::string Notes;
  std::string Data;
  // Time is held twice, as a Decimal here and as TimeAsHours below; neither is derived from the
  // other in this code.
  platform::remoting::Decimal Time;
  bool CaptureTime = false;
  // OID of a related fee; 0 by default.
  std::int32_t FeeOID = 0;
  std::string GUID;
  // A double, so under the defaulted == a NaN here makes the record unequal even to itself.
  double TimeAsHours = 0;
  ETActionType ActionType = ETActionType_Phone;
  std::string ActionAsString;
  std::string PersonAsString;
  std::string PersonID;
  // A std::string keeps embedded zero bytes, and == compares them too.
  std::string ExtendedDataBlob;  // bytes
  std::string ExtendedDataType;

  // Equality over all 20 fields.
  friend bool operator==(const DTJournal&, const DTJournal&) = default;
};

// 5 fields in declaration order.
struct DTGenericCode {
  // One row of a GetCodeList result; CodeType, Code and the two descriptions are free text.
  std::int32_t OID = 0;
  std::string CodeType;
  std::string Code;
  std::string Description;
  std::string Description2;

  friend bool operator==(const DTGenericCode&, const DTGenericCode&) = default;
};
using DTGenericCodeList = std::vector<DTGenericCode>;

// 6 fields in declaration order.
struct DTCaseTask {
  // One row of a GetCaseTaskListDetail result.
  std::int32_t OID = 0;
  std::string Phase;
  std::string Task;
  std::string Description;
  std::string PhaseTaskCode;
  bool ActivityCodeReq = false;

  friend bool operator==(const DTCaseTask&, const DTCaseTask&) = default;
};
using DTCaseTaskList = std::vector<DTCaseTask>;

// 10 fields in declaration order.
struct DTValidatedClientCaseCode {
  // The client and case validity flags are set independently, so a valid client can come back with
  // CaseValid false.
  bool ClientValid = false;
  std::int32_t ContactOID = 0;
  std::string ClientCode;
  std::string ClientName;
  std::string ClientFileAs;
  bool CaseValid = false;
  std::int32_t CaseOID = 0;
  std::string CaseCode;
  std::string CaseName;
  std::string CaseAlias;

  friend bool operator==(const DTValidatedClientCaseCode&,
                         const DTValidatedClientCaseCode&) = default;
};

// 10 fields in declaration order.
struct DTSystemSettings {
  // Right-justify and zero-fill flags for case and contact codes; nothing here applies them.
  bool CaseCodeRightJustify = false;
  bool CaseCodeZeroFill = false;
  bool ContactCodeRightJustify = false;
  bool ContactCodeZeroFill = false;
  std::string FirmGUID;
  std::string FirmName;
  bool FirmUsesNetDocuments = false;
  bool FirmUsesOtherDocManagment = false;
  bool FirmUsesWorldox = false;
  bool UniqueMatters = false;

  friend bool operator==(const DTSystemSettings&, const DTSystemSettings&) = default;
};

// 3 fields in declaration order.
struct DTWorldoxMapping {
  // FieldLength and FieldStaticValue sit beside every FieldType; nothing here checks which field
  // applies to which type.
  ETWorldoxFieldType FieldType = ETWorldoxFieldType_None;
  std::int32_t FieldLength = 0;
  std::string FieldStaticValue;

  friend bool operator==(const DTWorldoxMapping&, const DTWorldoxMapping&) = default;
};
using DTWorldoxMappingList = std::vector<DTWorldoxMapping>;

// 3 fields in declaration order.
struct DTWorldoxProfile {
  std::int32_t ProfileNumber = 0;
  ETWorldoxMappingType MappingType = ETWorldoxMappingType_EMail;
  // == on this vector compares size first, then each mapping in order.
  DTWorldoxMappingList MappingFields;

  friend bool operator==(const DTWorldoxProfile&, const DTWorldoxProfile&) = default;
};

// LoginService {6B525689-10E7-4323-9247-4654F696F5E4}: the operations the add-in calls.
class ILoginService {
 public:
  // IID text; Operations names the three pure virtuals below in declaration order.
  static constexpr std::string_view IID = "{6B525689-10E7-4323-9247-4654F696F5E4}";
  static constexpr std::array<std::string_view, 3> Operations = {"AdvancedServerLogin",
                                                                 "GetDSNName", "GetAPIVersion"};

  virtual ~ILoginService() = default;

  // Besides the credentials, it takes an error time, message and details; the result is returned
  // while the login record is written into LoginInfo, which may stay std::nullopt.
  virtual ETLoginResult AdvancedServerLogin(const std::string& ID, const std::string& PassWord,
                                            ETClientType ClientType, TDateTime ErrorTime,
                                            const std::string& ErrorMsg,
                                            const std::string& ErrorDetails,
                                            std::optional<DTLoginInfo>& LoginInfo) = 0;
  virtual std::string GetDSNName() = 0;
  virtual std::int32_t GetAPIVersion() = 0;
};

// CoreService {0E12B87F-0906-4D9C-8B37-286844EAB6B2}: the operations the add-in calls.
class ICoreService {
 public:
  static constexpr std::string_view IID = "{0E12B87F-0906-4D9C-8B37-286844EAB6B2}";
  // Fourteen names, one for each pure virtual below in declaration order; SaveJournalForOID is not
  // listed because it is a non-pure helper built on SaveJournal.
  static constexpr std::array<std::string_view, 14> Operations = {"SaveFee",
                                                                  "GetCodeList",
                                                                  "GetContact",
                                                                  "GetCase",
                                                                  "GetNicknameCaseList",
                                                                  "GetRecentCaseList",
                                                                  "GetSearchCaseList",
                                                                  "GetCaseTaskListDetail",
                                                                  "GetFeeRateTimeAmount",
                                                                  "SaveJournal",
                                                                  "ValidateClientCaseCode",
                                                                  "GetSystemSettings",
                                                                  "PersonSyncEnabled",
                                                                  "GetWorldoxFieldMapping"};

  virtual ~ICoreService() = default;

  // Takes the edited and original fee. It returns the saved fee or std::nullopt and writes text
  // back into UserMessage.
  virtual std::optional<DTFee> SaveFee(const DTFee& Fee, const DTFee& OriginalFee,
                                       std::string& UserMessage) = 0;
  // Param1 is passed through with the list type; its meaning depends on CodeType and is not
  // spelled out here.
  virtual DTGenericCodeList GetCodeList(ETCodeListType CodeType, std::int32_t Param1) = 0;
  virtual std::optional<DTContact> GetContact(std::int32_t OID) = 0;
  virtual std::optional<DTCase> GetCase(std::int32_t PersonOID, std::int32_t CaseOID) = 0;
  virtual DTCaseList GetNicknameCaseList(std::int32_t PersonOID) = 0;
  virtual DTCaseList GetRecentCaseList(std::int32_t PersonOID) = 0;
  virtual DTCaseList GetSearchCaseList(std::int32_t PersonOID, const std::string& SearchStr) = 0;
  virtual DTCaseTaskList GetCaseTaskListDetail(std::int32_t PersonOID, std::int32_t CaseOID,
                                               ETTaskCodeUsedFor TaskUsedFor) = 0;
  // Returns nothing directly and fills all four references instead.
  virtual void GetFeeRateTimeAmount(const DTFee& Fee, Currency& RateAmount,
                                    std::string& RateDescription, Currency& Time,
                                    Currency& Amount) = 0;
  virtual std::optional<DTJournal> SaveJournal(const DTJournal& Journal,
                                               const DTJournal& OrigJournal) = 0;
  // SaveJournal for a caller that keeps only the saved record's OID (0 when none came back): the
  // journal is given up, so its data need not be copied, nor the answer's echo of it read.
  virtual std::int32_t SaveJournalForOID(DTJournal Journal, const DTJournal& OrigJournal) {
    // Journal is taken by value, so a caller can move its record in, and it is passed by reference
    // to SaveJournal without another copy; an override of SaveJournal therefore also changes this
    // helper.
    const std::optional<DTJournal> saved = SaveJournal(Journal, OrigJournal);
    // A returned record with OID 42 gives 42. A returned record whose OID is 0 gives the same 0 as
    // no record.
    return saved ? saved->OID : 0;
  }
  // Answers std::nullopt or a record whose ClientValid and CaseValid flags report each code
  // separately.
  virtual std::optional<DTValidatedClientCaseCode> ValidateClientCaseCode(
      const std::string& ClientCode, const std::string& CaseCode) = 0;
  // Answers the firm-wide settings record, or std::nullopt.
  virtual std::optional<DTSystemSettings> GetSystemSettings() = 0;
  // Answers whether this person's sync of the given kind is enabled.
  virtual bool PersonSyncEnabled(std::int32_t PersonOID, ETSyncInfoType SyncType) = 0;
  // Answers the profile for one mapping type, with its MappingFields, or std::nullopt.
  virtual std::optional<DTWorldoxProfile> GetWorldoxFieldMapping(
      ETWorldoxMappingType MappingType) = 0;
};

}  // namespace kavex
