// Field tables of AppServerLibrary's records: every field by wire name, in declaration order.
#include "src/server/contract/AppServerLibrary_Json.h"

namespace kavex::platform::remoting {

// Describes DTLoginInfo for the remoting codecs. This table encodes the LoginInfo out parameter of
// AdvancedServerLogin, and RecordToJsonText uses it to turn a login record into JSON text.
const TRORecordType<DTLoginInfo>& TRORecordTraits<DTLoginInfo>::Type() {
  // A function-local static is constructed only on the first call. The language guarantees that
  // concurrent first calls still construct it once. Building it lazily also keeps other static
  // initialisers from ever seeing it half-built.
  static const TRORecordType<DTLoginInfo> type(
      "DTLoginInfo",
      {
          TROFieldOf<&DTLoginInfo::SessionID>("SessionID"),
          TROFieldOf<&DTLoginInfo::CompanyName>("CompanyName"),
          TROFieldOf<&DTLoginInfo::PersonOID>("PersonOID"),
          TROFieldOf<&DTLoginInfo::PersonID>("PersonID"),
          TROFieldOf<&DTLoginInfo::PersonName>("PersonName"),
          TROFieldOf<&DTLoginInfo::PersonIsPM>("PersonIsPM"),
          TROFieldOf<&DTLoginInfo::PersonIsTimekeeper>("PersonIsTimekeeper"),
          TROFieldOf<&DTLoginInfo::PersonIsRetricted>("PersonIsRetricted"),
          TROFieldOf<&DTLoginInfo::ServerVersion>("ServerVersion"),
          TROFieldOf<&DTLoginInfo::CaseLabel>("CaseLabel"),
          TROFieldOf<&DTLoginInfo::CasesLabel>("CasesLabel"),
          TROFieldOf<&DTLoginInfo::LawTypeLabel>("LawTypeLabel"),
          TROFieldOf<&DTLoginInfo::LawTypesLabel>("LawTypesLabel"),
          TROFieldOf<&DTLoginInfo::FirmGUID>("FirmGUID"),
          TROFieldOf<&DTLoginInfo::EnforcePasscode>("EnforcePasscode"),
          TROFieldOf<&DTLoginInfo::EnforceLogout>("EnforceLogout"),
          TROFieldOf<&DTLoginInfo::FeeTimeHundredths>("FeeTimeHundredths"),
          TROFieldOf<&DTLoginInfo::FeeDateMinimum, DateTimeCodec>("FeeDateMinimum"),
          TROFieldOf<&DTLoginInfo::FeeDateMaximum, DateTimeCodec>("FeeDateMaximum"),
          TROFieldOf<&DTLoginInfo::FeeDateEnforceOnEdit>("FeeDateEnforceOnEdit"),
          TROFieldOf<&DTLoginInfo::TimeManagerYearBegins>("TimeManagerYearBegins"),
          TROFieldOf<&DTLoginInfo::ReimbursementEnabled>("ReimbursementEnabled"),
          TROFieldOf<&DTLoginInfo::ShowDollars>("ShowDollars"),
          TROFieldOf<&DTLoginInfo::ShowBillValues>("ShowBillValues"),
          TROFieldOf<&DTLoginInfo::MyDashEnabled>("MyDashEnabled"),
          TROFieldOf<&DTLoginInfo::MyDashBillableWork>("MyDashBillableWork"),
          TROFieldOf<&DTLoginInfo::MyDashWorkBilled>("MyDashWorkBilled"),
          TROFieldOf<&DTLoginInfo::MyDashPayments>("MyDashPayments"),
          TROFieldOf<&DTLoginInfo::MyDashWipAr>("MyDashWipAr"),
          TROFieldOf<&DTLoginInfo::MyDashShowDollars>("MyDashShowDollars"),
          TROFieldOf<&DTLoginInfo::AllowFeeReleaseOnSaveChange>("AllowFeeReleaseOnSaveChange"),
          TROFieldOf<&DTLoginInfo::EPrebillEnabled>("EPrebillEnabled"),
          TROFieldOf<&DTLoginInfo::FeeWorkLocationEnabled>("FeeWorkLocationEnabled"),
          TROFieldOf<&DTLoginInfo::FeeWorkLocationOID>("FeeWorkLocationOID"),
          TROFieldOf<&DTLoginInfo::UserSettings>("UserSettings"),
          TROFieldOf<&DTLoginInfo::CheckRequestEnabled>("CheckRequestEnabled"),
          TROFieldOf<&DTLoginInfo::AllowViewW9>("AllowViewW9"),
          TROFieldOf<&DTLoginInfo::AllowEditW9>("AllowEditW9"),
      });
  // Callers get a reference to the single static table, valid until program exit, so encoders
  // never copy or rebuild it per message.
  return type;
}

// DTCase reaches the client as the optional result of GetCase. This specialisation, declared in
// AppServerLibrary_Json.h, supplies its field table.
const TRORecordType<DTCase>& TRORecordTraits<DTCase>::Type() {
  // Each entry binds a pointer to member to the literal used as the JSON key. Renaming or removing
  // a member stops this from compiling, while editing a literal silently changes the keys both
  // sides exchange. The two dates name DateTimeCodec, and every other field uses the default
  // encoding for its member type.
  static const TRORecordType<DTCase> type(
      "DTCase", {
                    TROFieldOf<&DTCase::AdminFeePercent>("AdminFeePercent"),
                    TROFieldOf<&DTCase::BillingAddressAsString>("BillingAddressAsString"),
                    TROFieldOf<&DTCase::CaseTypeAsString>("CaseTypeAsString"),
                    TROFieldOf<&DTCase::ChargeInterest>("ChargeInterest"),
                    TROFieldOf<&DTCase::ChargeSalesTax>("ChargeSalesTax"),
                    TROFieldOf<&DTCase::ClientCode>("ClientCode"),
                    TROFieldOf<&DTCase::ClientName>("ClientName"),
                    TROFieldOf<&DTCase::ClientOID>("ClientOID"),
                    TROFieldOf<&DTCase::DateClosed, DateTimeCodec>("DateClosed"),
                    TROFieldOf<&DTCase::DateOpened, DateTimeCodec>("DateOpened"),
                    TROFieldOf<&DTCase::DefaultRateCode>("DefaultRateCode"),
                    TROFieldOf<&DTCase::DefaultRateDescription>("DefaultRateDescription"),
                    TROFieldOf<&DTCase::DepartmentDescription>("DepartmentDescription"),
                    TROFieldOf<&DTCase::Description>("Description"),
                    TROFieldOf<&DTCase::DiscountPercent>("DiscountPercent"),
                    TROFieldOf<&DTCase::ExpensesBudget>("ExpensesBudget"),
                    TROFieldOf<&DTCase::FeeArrangement>("FeeArrangement"),
                    TROFieldOf<&DTCase::FeeDescCharLimit>("FeeDescCharLimit"),
                    TROFieldOf<&DTCase::FeesBudget>("FeesBudget"),
                    TROFieldOf<&DTCase::FeesTaxableDefault>("FeesTaxableDefault"),
                    TROFieldOf<&DTCase::FixedRate>("FixedRate"),
                    TROFieldOf<&DTCase::FlatAmount>("FlatAmount"),
                    TROFieldOf<&DTCase::InvStyleDescription>("InvStyleDescription"),
                    TROFieldOf<&DTCase::JurisdictionAsString>("JurisdictionAsString"),
                    TROFieldOf<&DTCase::LocationDescription>("LocationDescription"),
                    TROFieldOf<&DTCase::ManagingAttAsString>("ManagingAttAsString"),
                    TROFieldOf<&DTCase::ManagingAttIDAsString>("ManagingAttIDAsString"),
                    TROFieldOf<&DTCase::MatterCode>("MatterCode"),
                    TROFieldOf<&DTCase::Name>("Name"),
                    TROFieldOf<&DTCase::Nickname>("Nickname"),
                    TROFieldOf<&DTCase::OID>("OID"),
                    TROFieldOf<&DTCase::OriginatingAttAsString>("OriginatingAttAsString"),
                    TROFieldOf<&DTCase::OriginatingAttIDAsString>("OriginatingAttIDAsString"),
                    TROFieldOf<&DTCase::Other>("Other"),
                    TROFieldOf<&DTCase::ProjectAttAsString>("ProjectAttAsString"),
                    TROFieldOf<&DTCase::ProjectAttIDAsString>("ProjectAttIDAsString"),
                    TROFieldOf<&DTCase::ReservedWordSet>("ReservedWordSet"),
                    TROFieldOf<&DTCase::ResponsibleAttAsString>("ResponsibleAttAsString"),
                    TROFieldOf<&DTCase::ResponsibleAttIDAsString>("ResponsibleAttIDAsString"),
                    TROFieldOf<&DTCase::SalesTaxOID>("SalesTaxOID"),
                    TROFieldOf<&DTCase::TaskSetOID>("TaskSetOID"),
                    TROFieldOf<&DTCase::TimeBudget>("TimeBudget"),
                    TROFieldOf<&DTCase::ValidateCost>("ValidateCost"),
                });
  // Each specialisation owns a separate static. The DTCase table is built the first time a DTCase
  // is encoded, independent of the other tables.
  return type;
}

// DTContact is the optional result of GetContact, fetched by a single OID.
const TRORecordType<DTContact>& TRORecordTraits<DTContact>::Type() {
  // ClientOpened goes through DateTimeCodec and UOID through GuidCodec, the only GuidCodec entry
  // in these tables. Both the invoker and the proxy include these traits, so the same codec choice
  // applies at each end.
  static const TRORecordType<DTContact> type(
      "DTContact", {
                       TROFieldOf<&DTContact::OID>("OID"),
                       TROFieldOf<&DTContact::Name>("Name"),
                       TROFieldOf<&DTContact::Street1>("Street1"),
                       TROFieldOf<&DTContact::Street2>("Street2"),
                       TROFieldOf<&DTContact::Street3>("Street3"),
                       TROFieldOf<&DTContact::City>("City"),
                       TROFieldOf<&DTContact::State>("State"),
                       TROFieldOf<&DTContact::Zip>("Zip"),
                       TROFieldOf<&DTContact::PhoneNumber1>("PhoneNumber1"),
                       TROFieldOf<&DTContact::PhoneNumber2>("PhoneNumber2"),
                       TROFieldOf<&DTContact::PhoneNumber3>("PhoneNumber3"),
                       TROFieldOf<&DTContact::PhoneNumber4>("PhoneNumber4"),
                       TROFieldOf<&DTContact::WebLocation>("WebLocation"),
                       TROFieldOf<&DTContact::CompanyPrimaryContact>("CompanyPrimaryContact"),
                       TROFieldOf<&DTContact::PersonCompanyName>("PersonCompanyName"),
                       TROFieldOf<&DTContact::ClientCode>("ClientCode"),
                       TROFieldOf<&DTContact::EMail>("EMail"),
                       TROFieldOf<&DTContact::IsCompany>("IsCompany"),
                       TROFieldOf<&DTContact::PersonFirst>("PersonFirst"),
                       TROFieldOf<&DTContact::PersonLast>("PersonLast"),
                       TROFieldOf<&DTContact::PersonMiddle>("PersonMiddle"),
                       TROFieldOf<&DTContact::PersonPrefix>("PersonPrefix"),
                       TROFieldOf<&DTContact::PersonSuffix>("PersonSuffix"),
                       TROFieldOf<&DTContact::PersonTitle>("PersonTitle"),
                       TROFieldOf<&DTContact::FileAs>("FileAs"),
                       TROFieldOf<&DTContact::ClientOpened, DateTimeCodec>("ClientOpened"),
                       TROFieldOf<&DTContact::Salutation>("Salutation"),
                       TROFieldOf<&DTContact::UOID, GuidCodec>("UOID"),
                       TROFieldOf<&DTContact::UOIDPrefix>("UOIDPrefix"),
                       TROFieldOf<&DTContact::PrivateInfo>("PrivateInfo"),
                       TROFieldOf<&DTContact::ContactInfoTypeAsString>("ContactInfoTypeAsString"),
                       TROFieldOf<&DTContact::Notes>("Notes"),
                       TROFieldOf<&DTContact::Other>("Other"),
                   });
  // As with the other tables, the same object is handed out for writing every contact.
  return type;
}

// DTFee is the most widely sent record here. SaveFee sends an edited and an original fee and may
// return the saved one, and GetFeeRateTimeAmount sends a fee to get its rate, description, time
// and amount.
const TRORecordType<DTFee>& TRORecordTraits<DTFee>::Type() {
  // Date is the only fee field with an explicit codec. Amounts, times, codes and flags all use the
  // default encoding of their member types, so changing a member's type changes its wire form with
  // no edit here.
  static const TRORecordType<DTFee> type(
      "DTFee", {
                   TROFieldOf<&DTFee::BillAmount>("BillAmount"),
                   TROFieldOf<&DTFee::BillTime>("BillTime"),
                   TROFieldOf<&DTFee::CaseCode>("CaseCode"),
                   TROFieldOf<&DTFee::CaseFeeArrangement>("CaseFeeArrangement"),
                   TROFieldOf<&DTFee::CaseFeeDescCharLimit>("CaseFeeDescCharLimit"),
                   TROFieldOf<&DTFee::CaseName>("CaseName"),
                   TROFieldOf<&DTFee::CaseOID>("CaseOID"),
                   TROFieldOf<&DTFee::CaseSalesTaxOID>("CaseSalesTaxOID"),
                   TROFieldOf<&DTFee::ClientAsString>("ClientAsString"),
                   TROFieldOf<&DTFee::ClientMatterCode>("ClientMatterCode"),
                   TROFieldOf<&DTFee::ContactCode>("ContactCode"),
                   TROFieldOf<&DTFee::ContactOID>("ContactOID"),
                   TROFieldOf<&DTFee::Date, DateTimeCodec>("Date"),
                   TROFieldOf<&DTFee::EditAmount>("EditAmount"),
                   TROFieldOf<&DTFee::EditTime>("EditTime"),
                   TROFieldOf<&DTFee::Notes>("Notes"),
                   TROFieldOf<&DTFee::OffInvoice>("OffInvoice"),
                   TROFieldOf<&DTFee::OID>("OID"),
                   TROFieldOf<&DTFee::OrigAmount>("OrigAmount"),
                   TROFieldOf<&DTFee::OrigTime>("OrigTime"),
                   TROFieldOf<&DTFee::PersonAsString>("PersonAsString"),
                   TROFieldOf<&DTFee::PersonCode>("PersonCode"),
                   TROFieldOf<&DTFee::PersonOID>("PersonOID"),
                   TROFieldOf<&DTFee::PersonSortName>("PersonSortName"),
                   TROFieldOf<&DTFee::PhaseCode>("PhaseCode"),
                   TROFieldOf<&DTFee::RateDescription>("RateDescription"),
                   TROFieldOf<&DTFee::ReleaseOnSave>("ReleaseOnSave"),
                   TROFieldOf<&DTFee::ReservedWordSet>("ReservedWordSet"),
                   TROFieldOf<&DTFee::ServiceCode>("ServiceCode"),
                   TROFieldOf<&DTFee::Status>("Status"),
                   TROFieldOf<&DTFee::StatusAsString>("StatusAsString"),
                   TROFieldOf<&DTFee::TaskCode>("TaskCode"),
                   TROFieldOf<&DTFee::TaskDescription>("TaskDescription"),
                   TROFieldOf<&DTFee::Taxable>("Taxable"),
                   TROFieldOf<&DTFee::WorkLocationCode>("WorkLocationCode"),
                   TROFieldOf<&DTFee::WorkLocationDescription>("WorkLocationDescription"),
                   TROFieldOf<&DTFee::WorkLocationOID>("WorkLocationOID"),
               });
  // One shared table serves the fee parameters and the fee results alike.
  return type;
}

// DTJournal goes both ways in SaveJournal. The proxy's SaveJournalForOID keeps only the "OID"
// entry of the journal the server returns.
const TRORecordType<DTJournal>& TRORecordTraits<DTJournal>::Type() {
  // JournalDateTime uses DateTimeCodec, and ExtendedDataBlob uses BinaryCodec. The blob's contents
  // pass through the binary codec rather than the default for its member type, so a peer must
  // decode it with the same codec.
  static const TRORecordType<DTJournal> type(
      "DTJournal", {
                       TROFieldOf<&DTJournal::OID>("OID"),
                       TROFieldOf<&DTJournal::ParentType>("ParentType"),
                       TROFieldOf<&DTJournal::ParentOID>("ParentOID"),
                       TROFieldOf<&DTJournal::JournalDateTime, DateTimeCodec>("JournalDateTime"),
                       TROFieldOf<&DTJournal::PersonOID>("PersonOID"),
                       TROFieldOf<&DTJournal::ActionOID>("ActionOID"),
                       TROFieldOf<&DTJournal::Party>("Party"),
                       TROFieldOf<&DTJournal::Notes>("Notes"),
                       TROFieldOf<&DTJournal::Data>("Data"),
                       TROFieldOf<&DTJournal::Time>("Time"),
                       TROFieldOf<&DTJournal::CaptureTime>("CaptureTime"),
                       TROFieldOf<&DTJournal::FeeOID>("FeeOID"),
                       TROFieldOf<&DTJournal::GUID>("GUID"),
                       TROFieldOf<&DTJournal::TimeAsHours>("TimeAsHours"),
                       TROFieldOf<&DTJournal::ActionType>("ActionType"),
                       TROFieldOf<&DTJournal::ActionAsString>("ActionAsString"),
                       TROFieldOf<&DTJournal::PersonAsString>("PersonAsString"),
                       TROFieldOf<&DTJournal::PersonID>("PersonID"),
                       TROFieldOf<&DTJournal::ExtendedDataBlob, BinaryCodec>("ExtendedDataBlob"),
                       TROFieldOf<&DTJournal::ExtendedDataType>("ExtendedDataType"),
                   });
  // The table covers every journal entry listed, including the derived string and hours fields, so
  // all of them cross the wire on each save.
  return type;
}

// No entry in this table or in DTCaseTask's table names a codec, so each of their fields uses its
// type's default encoding.
const TRORecordType<DTGenericCode>& TRORecordTraits<DTGenericCode>::Type() {
  // Five entries, each keyed by exactly its member's name.
  static const TRORecordType<DTGenericCode> type(
      "DTGenericCode", {
                           TROFieldOf<&DTGenericCode::OID>("OID"),
                           TROFieldOf<&DTGenericCode::CodeType>("CodeType"),
                           TROFieldOf<&DTGenericCode::Code>("Code"),
                           TROFieldOf<&DTGenericCode::Description>("Description"),
                           TROFieldOf<&DTGenericCode::Description2>("Description2"),
                       });
  // The reference returned here is the same object on every call for the life of the program.
  return type;
}

// Table for DTCaseTask, in the same lazily built static form as the tables above.
const TRORecordType<DTCaseTask>& TRORecordTraits<DTCaseTask>::Type() {
  // Phase, Task and PhaseTaskCode travel as separate keys. A reader that wants the combined code
  // must take PhaseTaskCode rather than join the other two.
  static const TRORecordType<DTCaseTask> type(
      "DTCaseTask", {
                        TROFieldOf<&DTCaseTask::OID>("OID"),
                        TROFieldOf<&DTCaseTask::Phase>("Phase"),
                        TROFieldOf<&DTCaseTask::Task>("Task"),
                        TROFieldOf<&DTCaseTask::Description>("Description"),
                        TROFieldOf<&DTCaseTask::PhaseTaskCode>("PhaseTaskCode"),
                        TROFieldOf<&DTCaseTask::ActivityCodeReq>("ActivityCodeReq"),
                    });
  // Returned by reference, so callers share the one table.
  return type;
}

// DTValidatedClientCaseCode is the optional result of ValidateClientCaseCode. It carries the
// client part and the case part side by side, each with its own validity flag.
const TRORecordType<DTValidatedClientCaseCode>& TRORecordTraits<DTValidatedClientCaseCode>::Type() {
  // ClientValid and CaseValid are separate entries, so a reader can see a valid client with an
  // invalid case in a single answer.
  static const TRORecordType<DTValidatedClientCaseCode> type(
      "DTValidatedClientCaseCode",
      {
          TROFieldOf<&DTValidatedClientCaseCode::ClientValid>("ClientValid"),
          TROFieldOf<&DTValidatedClientCaseCode::ContactOID>("ContactOID"),
          TROFieldOf<&DTValidatedClientCaseCode::ClientCode>("ClientCode"),
          TROFieldOf<&DTValidatedClientCaseCode::ClientName>("ClientName"),
          TROFieldOf<&DTValidatedClientCaseCode::ClientFileAs>("ClientFileAs"),
          TROFieldOf<&DTValidatedClientCaseCode::CaseValid>("CaseValid"),
          TROFieldOf<&DTValidatedClientCaseCode::CaseOID>("CaseOID"),
          TROFieldOf<&DTValidatedClientCaseCode::CaseCode>("CaseCode"),
          TROFieldOf<&DTValidatedClientCaseCode::CaseName>("CaseName"),
          TROFieldOf<&DTValidatedClientCaseCode::CaseAlias>("CaseAlias"),
      });
  // The single static table for this record type.
  return type;
}

// DTSystemSettings is the optional result of GetSystemSettings, which takes no parameters.
const TRORecordType<DTSystemSettings>& TRORecordTraits<DTSystemSettings>::Type() {
  // FirmGUID appears here under the same key as in DTLoginInfo's table. The two tables are
  // independent, so changing one key does not change the other.
  static const TRORecordType<DTSystemSettings> type(
      "DTSystemSettings",
      {
          TROFieldOf<&DTSystemSettings::CaseCodeRightJustify>("CaseCodeRightJustify"),
          TROFieldOf<&DTSystemSettings::CaseCodeZeroFill>("CaseCodeZeroFill"),
          TROFieldOf<&DTSystemSettings::ContactCodeRightJustify>("ContactCodeRightJustify"),
          TROFieldOf<&DTSystemSettings::ContactCodeZeroFill>("ContactCodeZeroFill"),
          TROFieldOf<&DTSystemSettings::FirmGUID>("FirmGUID"),
          TROFieldOf<&DTSystemSettings::FirmName>("FirmName"),
          TROFieldOf<&DTSystemSettings::FirmUsesNetDocuments>("FirmUsesNetDocuments"),
          TROFieldOf<&DTSystemSettings::FirmUsesOtherDocManagment>("FirmUsesOtherDocManagment"),
          TROFieldOf<&DTSystemSettings::FirmUsesWorldox>("FirmUsesWorldox"),
          TROFieldOf<&DTSystemSettings::UniqueMatters>("UniqueMatters"),
      });
  // Shared by every encoding of system settings.
  return type;
}

// Table for DTWorldoxMapping: a field type, a length and a static value, each under its own key.
const TRORecordType<DTWorldoxMapping>& TRORecordTraits<DTWorldoxMapping>::Type() {
  // None of the three entries names a codec.
  static const TRORecordType<DTWorldoxMapping> type(
      "DTWorldoxMapping", {
                              TROFieldOf<&DTWorldoxMapping::FieldType>("FieldType"),
                              TROFieldOf<&DTWorldoxMapping::FieldLength>("FieldLength"),
                              TROFieldOf<&DTWorldoxMapping::FieldStaticValue>("FieldStaticValue"),
                          });
  // Returned by reference like the others.
  return type;
}

// DTWorldoxProfile is the optional result of GetWorldoxFieldMapping, requested by an
// ETWorldoxMappingType.
const TRORecordType<DTWorldoxProfile>& TRORecordTraits<DTWorldoxProfile>::Type() {
  // MappingType is returned inside the profile as well as being sent as the request parameter.
  // MappingFields names no codec, so its encoding is the default for its member type.
  static const TRORecordType<DTWorldoxProfile> type(
      "DTWorldoxProfile", {
                              TROFieldOf<&DTWorldoxProfile::ProfileNumber>("ProfileNumber"),
                              TROFieldOf<&DTWorldoxProfile::MappingType>("MappingType"),
                              TROFieldOf<&DTWorldoxProfile::MappingFields>("MappingFields"),
                          });
  // Last of the tables defined in this file.
  return type;
}
}  // namespace kavex::platform::remoting
