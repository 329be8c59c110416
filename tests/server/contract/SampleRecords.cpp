// Sample records: each field gets a value of its own kind that differs from the default.
#include "SampleRecords.h"

namespace kavex::contract_test {

// Each sample numbers its fields from 1 in declaration order and derives each value from that
// position n. Strings are the field name, a space, é and n. Integers are 100 + 7n. Currency values
// parse n followed by a fraction of 1000 + n. For example, PersonOID is field 3, so 100 + 21 =
// 121, and TimeManagerYearBegins is field 21, so 100 + 147 = 247. A value that lands in the wrong
// field after a round trip therefore carries the wrong number and the comparison fails.
DTLoginInfo SampleLoginInfo() {
  DTLoginInfo r;
  // é lies outside ASCII, so any path that narrows or re-encodes text produces a string that no
  // longer compares equal.
  r.SessionID = "SessionID \u00e91";
  r.CompanyName = "CompanyName \u00e92";
  r.PersonOID = 121;
  r.PersonID = "PersonID \u00e94";
  r.PersonName = "PersonName \u00e95";
  r.PersonIsPM = true;
  r.PersonIsTimekeeper = true;
  r.PersonIsRetricted = true;
  r.ServerVersion = "ServerVersion \u00e99";
  r.CaseLabel = "CaseLabel \u00e910";
  r.CasesLabel = "CasesLabel \u00e911";
  r.LawTypeLabel = "LawTypeLabel \u00e912";
  r.LawTypesLabel = "LawTypesLabel \u00e913";
  r.FirmGUID = "FirmGUID \u00e914";
  r.EnforcePasscode = true;
  r.EnforceLogout = true;
  r.FeeTimeHundredths = true;
  // The two fee dates are different instants with FeeDateMinimum the earlier, so swapping the pair
  // on the way through is caught.
  r.FeeDateMinimum = EncodeDateTime(2024, 7, 19, 18, 54, 6, 666);
  r.FeeDateMaximum = EncodeDateTime(2024, 8, 20, 19, 57, 13, 703);
  r.FeeDateEnforceOnEdit = true;
  r.TimeManagerYearBegins = 247;
  r.ReimbursementEnabled = true;
  r.ShowDollars = true;
  r.ShowBillValues = true;
  r.MyDashEnabled = true;
  r.MyDashBillableWork = true;
  r.MyDashWorkBilled = true;
  r.MyDashPayments = true;
  r.MyDashWipAr = true;
  r.MyDashShowDollars = true;
  r.AllowFeeReleaseOnSaveChange = true;
  r.EPrebillEnabled = true;
  r.FeeWorkLocationEnabled = true;
  // Field 34: 100 + 7 × 34 = 338.
  r.FeeWorkLocationOID = 338;
  r.UserSettings = "UserSettings \u00e935";
  r.CheckRequestEnabled = true;
  r.AllowViewW9 = true;
  r.AllowEditW9 = true;
  // Every boolean in this record is set to true.
  return r;
}

// DTCase follows the same numbering: AdminFeePercent is field 1 and parses "1.1001", OID is field
// 31 and gets 100 + 217 = 317, and TimeBudget is field 42 and parses "42.1042".
DTCase SampleCase() {
  DTCase r;
  r.AdminFeePercent = Currency::Parse("1.1001");
  r.BillingAddressAsString = "BillingAddressAsString \u00e92";
  r.CaseTypeAsString = "CaseTypeAsString \u00e93";
  r.ChargeInterest = true;
  r.ChargeSalesTax = true;
  r.ClientCode = "ClientCode \u00e96";
  r.ClientName = "ClientName \u00e97";
  r.ClientOID = 156;
  // DateClosed is set earlier than DateOpened; only distinct values matter here, not a plausible
  // order.
  r.DateClosed = EncodeDateTime(2024, 10, 10, 9, 27, 3, 333);
  r.DateOpened = EncodeDateTime(2024, 11, 11, 10, 30, 10, 370);
  r.DefaultRateCode = "DefaultRateCode \u00e911";
  r.DefaultRateDescription = "DefaultRateDescription \u00e912";
  r.DepartmentDescription = "DepartmentDescription \u00e913";
  r.Description = "Description \u00e914";
  r.DiscountPercent = Currency::Parse("15.1015");
  r.ExpensesBudget = Currency::Parse("16.1016");
  r.FeeArrangement = ETFeeArrangement_Contingency;
  r.FeeDescCharLimit = 226;
  r.FeesBudget = Currency::Parse("19.1019");
  r.FeesTaxableDefault = true;
  r.FixedRate = Currency::Parse("21.1021");
  r.FlatAmount = Currency::Parse("22.1022");
  r.InvStyleDescription = "InvStyleDescription \u00e923";
  r.JurisdictionAsString = "JurisdictionAsString \u00e924";
  r.LocationDescription = "LocationDescription \u00e925";
  r.ManagingAttAsString = "ManagingAttAsString \u00e926";
  r.ManagingAttIDAsString = "ManagingAttIDAsString \u00e927";
  r.MatterCode = "MatterCode \u00e928";
  r.Name = "Name \u00e929";
  r.Nickname = "Nickname \u00e930";
  r.OID = 317;
  r.OriginatingAttAsString = "OriginatingAttAsString \u00e932";
  r.OriginatingAttIDAsString = "OriginatingAttIDAsString \u00e933";
  r.Other = "Other \u00e934";
  r.ProjectAttAsString = "ProjectAttAsString \u00e935";
  r.ProjectAttIDAsString = "ProjectAttIDAsString \u00e936";
  r.ReservedWordSet = 359;
  r.ResponsibleAttAsString = "ResponsibleAttAsString \u00e938";
  r.ResponsibleAttIDAsString = "ResponsibleAttIDAsString \u00e939";
  r.SalesTaxOID = 380;
  r.TaskSetOID = 387;
  r.TimeBudget = Currency::Parse("42.1042");
  r.ValidateCost = true;
  return r;
}

// DTContact starts with OID as field 1, so its value is 100 + 7 = 107.
DTContact SampleContact() {
  DTContact r;
  r.OID = 107;
  r.Name = "Name \u00e92";
  r.Street1 = "Street1 \u00e93";
  r.Street2 = "Street2 \u00e94";
  r.Street3 = "Street3 \u00e95";
  r.City = "City \u00e96";
  r.State = "State \u00e97";
  r.Zip = "Zip \u00e98";
  r.PhoneNumber1 = "PhoneNumber1 \u00e99";
  r.PhoneNumber2 = "PhoneNumber2 \u00e910";
  r.PhoneNumber3 = "PhoneNumber3 \u00e911";
  r.PhoneNumber4 = "PhoneNumber4 \u00e912";
  r.WebLocation = "WebLocation \u00e913";
  r.CompanyPrimaryContact = "CompanyPrimaryContact \u00e914";
  r.PersonCompanyName = "PersonCompanyName \u00e915";
  r.ClientCode = "ClientCode \u00e916";
  r.EMail = "EMail \u00e917";
  r.IsCompany = true;
  r.PersonFirst = "PersonFirst \u00e919";
  r.PersonLast = "PersonLast \u00e920";
  r.PersonMiddle = "PersonMiddle \u00e921";
  r.PersonPrefix = "PersonPrefix \u00e922";
  r.PersonSuffix = "PersonSuffix \u00e923";
  r.PersonTitle = "PersonTitle \u00e924";
  r.FileAs = "FileAs \u00e925";
  r.ClientOpened = EncodeDateTime(2024, 3, 27, 2, 18, 2, 962);
  r.Salutation = "Salutation \u00e927";
  // UOID is the only string in these samples that is not built from its field name. It is a
  // brace-wrapped GUID whose last digits still carry the position 28.
  r.UOID = "{0E12B87F-0906-4D9C-8B37-286844000028}";
  r.UOIDPrefix = "UOIDPrefix \u00e929";
  r.PrivateInfo = true;
  r.ContactInfoTypeAsString = "ContactInfoTypeAsString \u00e931";
  r.Notes = "Notes \u00e932";
  r.Other = "Other \u00e933";
  return r;
}

// For DTFee, CaseFeeDescCharLimit is field 5, so 135, and WorkLocationOID is field 37, so 359.
DTFee SampleFee() {
  DTFee r;
  r.BillAmount = Currency::Parse("1.1001");
  r.BillTime = Currency::Parse("2.1002");
  r.CaseCode = "CaseCode \u00e93";
  r.CaseFeeArrangement = ETFeeArrangement_Contingency;
  r.CaseFeeDescCharLimit = 135;
  r.CaseName = "CaseName \u00e96";
  r.CaseOID = 149;
  r.CaseSalesTaxOID = 156;
  r.ClientAsString = "ClientAsString \u00e99";
  r.ClientMatterCode = "ClientMatterCode \u00e910";
  r.ContactCode = "ContactCode \u00e911";
  r.ContactOID = 184;
  r.Date = EncodeDateTime(2024, 2, 14, 13, 39, 31, 481);
  r.EditAmount = Currency::Parse("14.1014");
  r.EditTime = Currency::Parse("15.1015");
  r.Notes = "Notes \u00e916";
  r.OffInvoice = true;
  r.OID = 226;
  r.OrigAmount = Currency::Parse("19.1019");
  r.OrigTime = Currency::Parse("20.1020");
  r.PersonAsString = "PersonAsString \u00e921";
  r.PersonCode = "PersonCode \u00e922";
  r.PersonOID = 261;
  r.PersonSortName = "PersonSortName \u00e924";
  r.PhaseCode = "PhaseCode \u00e925";
  r.RateDescription = "RateDescription \u00e926";
  r.ReleaseOnSave = true;
  r.ReservedWordSet = 296;
  r.ServiceCode = "ServiceCode \u00e929";
  // Status and CaseFeeArrangement take named enum values; their ordinals are not part of the
  // numbering scheme.
  r.Status = ETTransStatus_Deferred;
  r.StatusAsString = "StatusAsString \u00e931";
  r.TaskCode = "TaskCode \u00e932";
  r.TaskDescription = "TaskDescription \u00e933";
  r.Taxable = true;
  r.WorkLocationCode = "WorkLocationCode \u00e935";
  r.WorkLocationDescription = "WorkLocationDescription \u00e936";
  r.WorkLocationOID = 359;
  return r;
}

// DTJournal keeps the scheme for strings and integers. Time is a remoting Decimal and TimeAsHours
// a double, each using its position (10 and 14) as the whole part.
DTJournal SampleJournal() {
  DTJournal r;
  r.OID = 107;
  r.ParentType = ETObjectType_Case;
  r.ParentOID = 121;
  r.JournalDateTime = EncodeDateTime(2024, 5, 5, 4, 12, 28, 148);
  r.PersonOID = 135;
  r.ActionOID = 142;
  r.Party = "Party \u00e97";
  r.Notes = "Notes \u00e98";
  r.Data = "Data \u00e99";
  r.Time = platform::remoting::Decimal::Parse("10.50");
  r.CaptureTime = true;
  r.FeeOID = 184;
  r.GUID = "GUID \u00e913";
  r.TimeAsHours = 14.25;
  r.ActionType = ETActionType_EMail;
  r.ActionAsString = "ActionAsString \u00e916";
  r.PersonAsString = "PersonAsString \u00e917";
  r.PersonID = "PersonID \u00e918";
  // The std::string(pointer, 3) constructor is needed because the blob begins with a zero byte,
  // which would end a plain C string literal. Together with 0xFE, a byte that never occurs in
  // UTF-8, the value only survives a round trip that handles the field as bytes rather than text.
  r.ExtendedDataBlob = std::string("\x00\x01\xFE", 3) + "19";
  r.ExtendedDataType = "ExtendedDataType \u00e920";
  return r;
}

// Short records keep the same positions: OID is field 1 (107) and the four strings end in 2 to 5.
DTGenericCode SampleGenericCode() {
  DTGenericCode r;
  r.OID = 107;
  r.CodeType = "CodeType \u00e92";
  r.Code = "Code \u00e93";
  r.Description = "Description \u00e94";
  r.Description2 = "Description2 \u00e95";
  return r;
}

DTCaseTask SampleCaseTask() {
  DTCaseTask r;
  r.OID = 107;
  r.Phase = "Phase \u00e92";
  r.Task = "Task \u00e93";
  r.Description = "Description \u00e94";
  r.PhaseTaskCode = "PhaseTaskCode \u00e95";
  r.ActivityCodeReq = true;
  return r;
}

// ContactOID is field 2 (114) and CaseOID is field 7 (149). Both validity flags are true.
DTValidatedClientCaseCode SampleValidatedClientCaseCode() {
  DTValidatedClientCaseCode r;
  r.ClientValid = true;
  r.ContactOID = 114;
  r.ClientCode = "ClientCode \u00e93";
  r.ClientName = "ClientName \u00e94";
  r.ClientFileAs = "ClientFileAs \u00e95";
  r.CaseValid = true;
  r.CaseOID = 149;
  r.CaseCode = "CaseCode \u00e98";
  r.CaseName = "CaseName \u00e99";
  r.CaseAlias = "CaseAlias \u00e910";
  return r;
}

DTSystemSettings SampleSystemSettings() {
  DTSystemSettings r;
  r.CaseCodeRightJustify = true;
  r.CaseCodeZeroFill = true;
  r.ContactCodeRightJustify = true;
  r.ContactCodeZeroFill = true;
  r.FirmGUID = "FirmGUID \u00e95";
  r.FirmName = "FirmName \u00e96";
  r.FirmUsesNetDocuments = true;
  r.FirmUsesOtherDocManagment = true;
  r.FirmUsesWorldox = true;
  r.UniqueMatters = true;
  return r;
}

// FieldLength is field 2, so its value is 114.
DTWorldoxMapping SampleWorldoxMapping() {
  DTWorldoxMapping r;
  r.FieldType = ETWorldoxFieldType_Static;
  r.FieldLength = 114;
  r.FieldStaticValue = "FieldStaticValue \u00e93";
  return r;
}

// ProfileNumber is field 1 (107). MappingFields holds two mappings that differ in every field, so
// a lost, duplicated or reordered list element shows up. The call to SecondWorldoxMapping compiles
// before its definition because SampleRecords.h declares it.
DTWorldoxProfile SampleWorldoxProfile() {
  DTWorldoxProfile r;
  r.ProfileNumber = 107;
  r.MappingType = ETWorldoxMappingType_Document;
  r.MappingFields = {SampleWorldoxMapping(), SecondWorldoxMapping()};
  return r;
}
// This mapping leaves the numbering scheme. Its values, the Person type, length 8 and "second",
// differ from every value of SampleWorldoxMapping.
DTWorldoxMapping SecondWorldoxMapping() {
  DTWorldoxMapping r;
  r.FieldType = ETWorldoxFieldType_Person;
  r.FieldLength = 8;
  r.FieldStaticValue = "second";
  return r;
}

}  // namespace kavex::contract_test
