// The add-in's named properties on Outlook mail, appointment and task items: item GUID and
// classification, read on both paths and written on the visible or hidden one.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/outlook/OutlookFwd.h"

namespace kavex {

class ILogInterface;

namespace platform::windows {
class IGuidGenerator;
}

// Property names, as the add-in and the practice's other programs share them.
inline constexpr std::string_view kPropItemGuid = "KAVEX";
inline constexpr std::string_view kPropCaseOID = "KAVEXCASEOID";
inline constexpr std::string_view kPropContactOID = "KAVEXCONTACTOID";
inline constexpr std::string_view kPropFirmGuid = "KAVEXFGUID";
inline constexpr std::string_view kPropClientCode = "KAVEXCLIENTCODE";
inline constexpr std::string_view kPropCaseCode = "KAVEXCASECODE";
inline constexpr std::string_view kPropCaseName = "KAVEXCASENAME";
inline constexpr std::string_view kPropClientFileAs = "KAVEXCLIENTFILEAS";
inline constexpr std::string_view kPropAdvancedOffice = "KAVEXADVANCEDOFFICE";
inline constexpr std::string_view kPropMessageGUID = "KavexMessageGUID";
inline constexpr std::string_view kPropJournalInfo = "KavexJournalInfo";
inline constexpr std::string_view kPropRecipientsInfo = "KavexRecipientsInfo";

// The hidden path's schema name of a named string property in PS_PUBLIC_STRINGS:
// "http://schemas.microsoft.com/mapi/string/{00020329-0000-0000-C000-000000000046}/<name>".
std::string PublicStringSchemaName(std::string_view aName);

// Reads try the visible user property first and the hidden named property second; writes go to
// the user property when VisibleOfficeProps is set, else to the hidden property. Outlook errors of
// the visible path and of saving reach the caller; see each operation.
class TOfficePropertyAccess {
 public:
  // Reads VisibleOfficeProps under HKEY_CURRENT_USER\Software\Kavex\KavexHubMaint once (False,
  // and a log line, when the registry file is damaged); new GUIDs come from the system generator.
  TOfficePropertyAccess();
  // New GUIDs from the given generator (tests make them predictable).
  explicit TOfficePropertyAccess(std::shared_ptr<platform::windows::IGuidGenerator> aGuids);
  ~TOfficePropertyAccess();
  TOfficePropertyAccess(const TOfficePropertyAccess&) = delete;
  TOfficePropertyAccess& operator=(const TOfficePropertyAccess&) = delete;

  // The logger every instance writes to; not owned. Until one is set nothing is logged.
  static void SetLogger(ILogInterface* pLogger);

  bool ImmediateSave() const { return FImmediateSave; }
  bool UseVisiblePropsOnly() const { return FUseVisiblePropsOnly; }

  // Reads: 0 or the empty text when nothing is found. A visible OID property whose text is not a
  // decimal integer raises EConvertError. A null item raises EAccessViolation.
  std::int32_t GetCaseOID(const std::shared_ptr<platform::outlook::MailItem>& Item);
  std::int32_t GetCaseOID(const std::shared_ptr<platform::outlook::AppointmentItem>& Item);
  std::int32_t GetCaseOID(const std::shared_ptr<platform::outlook::TaskItem>& Item);
  std::int32_t GetContactOID(const std::shared_ptr<platform::outlook::MailItem>& Item);
  std::string GetFirmGuid(const std::shared_ptr<platform::outlook::MailItem>& Item);
  std::string GetFirmGuid(const std::shared_ptr<platform::outlook::AppointmentItem>& Item);
  std::string GetFirmGuid(const std::shared_ptr<platform::outlook::TaskItem>& Item);
  std::string GetClientCode(const std::shared_ptr<platform::outlook::MailItem>& Item);
  std::string GetCaseCode(const std::shared_ptr<platform::outlook::MailItem>& Item);
  std::string GetCaseName(const std::shared_ptr<platform::outlook::MailItem>& Item);
  std::string GetClientFileAs(const std::shared_ptr<platform::outlook::MailItem>& Item);
  std::string GetItemGuid(const std::shared_ptr<platform::outlook::MailItem>& MI);
  std::string GetDesktopOrigClass(const std::shared_ptr<platform::outlook::MailItem>& MI);
  std::string GetDesktopJournalGuid(const std::shared_ptr<platform::outlook::MailItem>& MI);
  std::string GetJournalInfo(const std::shared_ptr<platform::outlook::MailItem>& MI);
  std::string GetRecipientsInfo(const std::shared_ptr<platform::outlook::MailItem>& MI);

  // Writes: touch the item, write, then save it (all but SetClientFileAs).
  void SetCaseOID(const std::shared_ptr<platform::outlook::MailItem>& Item, std::int32_t OID);
  void SetCaseOID(const std::shared_ptr<platform::outlook::AppointmentItem>& Item,
                  std::int32_t OID);
  void SetCaseOID(const std::shared_ptr<platform::outlook::TaskItem>& Item, std::int32_t OID);
  void SetContactOID(const std::shared_ptr<platform::outlook::MailItem>& Item, std::int32_t OID);
  void SetFirmGuid(const std::shared_ptr<platform::outlook::MailItem>& Item,
                   const std::string& GUID);
  void SetFirmGuid(const std::shared_ptr<platform::outlook::AppointmentItem>& Item,
                   const std::string& GUID);
  void SetFirmGuid(const std::shared_ptr<platform::outlook::TaskItem>& Item,
                   const std::string& GUID);
  void SetClientCode(const std::shared_ptr<platform::outlook::MailItem>& Item,
                     const std::string& ClientCode);
  void SetCaseCode(const std::shared_ptr<platform::outlook::MailItem>& Item,
                   const std::string& CaseCode);
  void SetCaseName(const std::shared_ptr<platform::outlook::MailItem>& Item,
                   const std::string& CaseName);
  void SetClientFileAs(const std::shared_ptr<platform::outlook::MailItem>& Item,
                       const std::string& ClientFileAs);
  // The hidden write of the item GUID has no handler: its failure reaches the caller.
  void SetItemGuid(const std::shared_ptr<platform::outlook::MailItem>& MI, const std::string& Guid);

  // Makes sure the item has a visible KAVEX property holding a GUID and answers it; the empty text
  // when Outlook refuses to create the property. Only a read mail is saved here.
  std::string TouchItem(const std::shared_ptr<platform::outlook::MailItem>& Item);
  std::string TouchItem(const std::shared_ptr<platform::outlook::AppointmentItem>& Item);
  std::string TouchItem(const std::shared_ptr<platform::outlook::TaskItem>& Item);

  // Mail: whether the visible KAVEX property exists (touching the mail when it does).
  // Appointment and task: the visible property, else the hidden one, whose absence raises
  // Outlook's error to the caller.
  bool ItemTouched(const std::shared_ptr<platform::outlook::MailItem>& Item);
  bool ItemTouched(const std::shared_ptr<platform::outlook::AppointmentItem>& Item);
  bool ItemTouched(const std::shared_ptr<platform::outlook::TaskItem>& Item);

  // The rows of the operation tables (defined with them).
  struct TReadRow;
  struct TWriteRow;
  struct TItemKind;

 private:
  std::string GenerateGuid();
  std::string TouchItemOf(platform::outlook::OutlookItem& aItem, const TItemKind& aKind);
  bool ItemTouchedOf(platform::outlook::OutlookItem& aItem, const TItemKind& aKind);
  std::string ReadText(platform::outlook::OutlookItem& aItem, const TReadRow& aRow);
  std::int32_t ReadOID(platform::outlook::OutlookItem& aItem, const TReadRow& aRow);
  void Write(platform::outlook::OutlookItem& aItem, const TItemKind& aKind, const TWriteRow& aRow,
             const std::string& aValue);

  bool FImmediateSave = true;
  bool FUseVisiblePropsOnly = false;
  std::shared_ptr<platform::windows::IGuidGenerator> FGuids;
};

}  // namespace kavex
