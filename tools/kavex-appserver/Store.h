// The server's SQLite store: schema, demo seed, and every query the services make.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "runtime/Exceptions.h"
#include "src/server/contract/AppServerLibrary_Intf.h"
#include "tools/kavex-appserver/PasswordHash.h"

namespace SQLite {
class Database;
class Statement;
}  // namespace SQLite

namespace kavex::appserver {

// A request the firm's data refuses (unknown case, invalid task code, ...). The class name is
// one the add-in does not know, as the production server's business errors.
class EServerError : public Exception {
 public:
  using Exception::Exception;
  std::string ClassName() const override { return "EServerError"; }
};

struct TPersonRecord {
  std::int32_t OID = 0;
  std::string PersonID;  // the timekeeper code
  std::string Name;
  std::string UserName;
  std::string OSLogin;
  bool IsPM = false;
  bool IsTimekeeper = false;
  std::string LoginState;  // "active", "expired" or "disabled"
  Currency Rate;
  bool SyncContacts = false, SyncTasks = false, SyncAppointments = false;
};

struct TFirmSettings {
  DTSystemSettings System;
  std::string CaseLabel, CasesLabel, DSNName;
  Currency TimeIncrement;  // hours a fee's time is rounded up to
  bool FeeTimeHundredths = false;
  bool ShowDollars = false;
};

class TAppServerStore {
 public:
  static constexpr int kSchemaVersion = 1;

  // Opens the database, creating and seeding it when new. A database of another schema version is
  // refused.
  explicit TAppServerStore(const std::filesystem::path& file);
  ~TAppServerStore();
  TAppServerStore(const TAppServerStore&) = delete;
  TAppServerStore& operator=(const TAppServerStore&) = delete;

  // Persons and their credentials.
  std::optional<TPersonRecord> PersonByOID(std::int32_t oid);
  std::optional<TPersonRecord> PersonByUserName(const std::string& userName);
  std::optional<TPersonRecord> PersonByOSLogin(const std::string& loginName,
                                               const std::string& shortLoginName);
  std::optional<TPersonRecord> PersonByCode(const std::string& personID);
  // The person's stored hash; none when no password is set.
  std::optional<TPasswordHash> PasswordHashOf(std::int32_t personOID);
  void SetPassword(const std::string& userName, const std::string& password);
  void SetOSLogin(const std::string& userName, const std::string& osLogin);

  TFirmSettings FirmSettings();
  // "none", "worldox", "netdocs" or "other": the firm's one document-management system.
  void SetDocumentManagement(const std::string& system);

  // Contacts and cases.
  std::optional<DTContact> Contact(std::int32_t oid);
  std::optional<DTCase> Case(std::int32_t personOID, std::int32_t caseOID);
  DTCaseList NicknameCases(std::int32_t personOID);
  DTCaseList RecentCases(std::int32_t personOID);
  DTCaseList SearchCases(std::int32_t personOID, const std::string& text);
  DTValidatedClientCaseCode ValidateClientCaseCode(const std::string& clientCode,
                                                   const std::string& caseCode);
  void TouchRecentCase(std::int32_t personOID, std::int32_t caseOID);

  // Codes and tasks.
  DTGenericCodeList CodeList(ETCodeListType type);
  // False for an unknown activity code; rate stays empty when the code bills the person's rate.
  bool ServiceRate(const std::string& serviceCode, std::optional<Currency>& rate);
  DTCaseTaskList CaseTasks(std::int32_t caseOID, ETTaskCodeUsedFor usedFor);
  std::optional<DTWorldoxProfile> WorldoxProfile(ETWorldoxMappingType type);

  // Journals: the store keeps every field but Data, which lives in the email store.
  std::int32_t InsertJournal(const DTJournal& journal, const std::string& dataFile);
  std::optional<DTJournal> Journal(std::int32_t oid, std::string& dataFile);
  void UpdateJournal(const DTJournal& journal, const std::string& dataFile);
  void DeleteJournal(std::int32_t oid);
  // The OIDs of the journals after the given one, in ascending order.
  std::vector<std::int32_t> JournalOIDs(std::int32_t after);
  bool ActionExists(std::int32_t actionOID);
  bool ParentExists(ETObjectType type, std::int32_t oid);

  // Fees, with the amounts the server worked out.
  std::int32_t InsertFee(const DTFee& fee);
  std::optional<DTFee> Fee(std::int32_t oid);

 private:
  void CreateSchema();
  void Seed();
  // Cases matching where (SQL with parameters from 2; parameter 1 is the person for nicknames).
  DTCaseList CaseQuery(const std::string& where, const std::string& order, std::int32_t personOID,
                       const std::function<void(SQLite::Statement&)>& bind);
  std::optional<TPersonRecord> PersonWhere(const std::string& where,
                                           const std::function<void(SQLite::Statement&)>& bind);

  std::unique_ptr<SQLite::Database> FDb;
  std::mutex FLock;
};

}  // namespace kavex::appserver
