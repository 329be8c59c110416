// The SQLite store: schema version 1, the demo firm, and the queries (all with bound parameters).
#include "tools/kavex-appserver/Store.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include "tools/kavex-appserver/PasswordHash.h"

namespace kavex::appserver {
namespace {

// Money and time amounts such as rate, time_increment, edit_time, bill_time and bill_amount are
// stored as the raw integer of a Currency, which the readers rebuild with Currency::FromRaw.
// COLLATE NOCASE makes both the UNIQUE checks and the = comparisons on person_id, user_name,
// os_login, client_code and matter_code ignore ASCII case. The CHECK on firm_settings allows only
// row 1. cases is unique per (client_oid, matter_code), so the same matter code can repeat under
// different clients. codes.rate is the only nullable amount, and ServiceRate reads a NULL there as
// no rate.
constexpr const char* kSchema = R"SQL(
CREATE TABLE meta (key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE firm_settings (
  id INTEGER PRIMARY KEY CHECK (id = 1), firm_guid TEXT NOT NULL, firm_name TEXT NOT NULL,
  dsn_name TEXT NOT NULL, case_label TEXT NOT NULL, cases_label TEXT NOT NULL,
  uses_worldox INTEGER NOT NULL, uses_netdocs INTEGER NOT NULL, uses_other_dm INTEGER NOT NULL,
  time_increment INTEGER NOT NULL, fee_time_hundredths INTEGER NOT NULL,
  show_dollars INTEGER NOT NULL);
CREATE TABLE persons (
  oid INTEGER PRIMARY KEY, person_id TEXT NOT NULL UNIQUE COLLATE NOCASE, name TEXT NOT NULL,
  user_name TEXT NOT NULL UNIQUE COLLATE NOCASE, os_login TEXT COLLATE NOCASE,
  pw_salt BLOB, pw_hash BLOB, pw_iterations INTEGER NOT NULL DEFAULT 0,
  is_pm INTEGER NOT NULL, is_timekeeper INTEGER NOT NULL,
  login_state TEXT NOT NULL DEFAULT 'active', rate INTEGER NOT NULL DEFAULT 0,
  sync_contacts INTEGER NOT NULL DEFAULT 0, sync_tasks INTEGER NOT NULL DEFAULT 0,
  sync_appointments INTEGER NOT NULL DEFAULT 0);
CREATE TABLE contacts (
  oid INTEGER PRIMARY KEY, client_code TEXT NOT NULL COLLATE NOCASE, name TEXT NOT NULL,
  file_as TEXT NOT NULL, email TEXT NOT NULL DEFAULT '', is_company INTEGER NOT NULL DEFAULT 0);
CREATE TABLE task_sets (oid INTEGER PRIMARY KEY, name TEXT NOT NULL);
CREATE TABLE cases (
  oid INTEGER PRIMARY KEY, client_oid INTEGER NOT NULL REFERENCES contacts(oid),
  matter_code TEXT NOT NULL COLLATE NOCASE, name TEXT NOT NULL, description TEXT NOT NULL,
  task_set_oid INTEGER NOT NULL DEFAULT 0, fee_arrangement INTEGER NOT NULL DEFAULT 0,
  UNIQUE (client_oid, matter_code));
CREATE TABLE case_nicknames (
  person_oid INTEGER NOT NULL, case_oid INTEGER NOT NULL, nickname TEXT NOT NULL,
  PRIMARY KEY (person_oid, case_oid));
CREATE TABLE recent_cases (
  person_oid INTEGER NOT NULL, case_oid INTEGER NOT NULL, used INTEGER NOT NULL,
  PRIMARY KEY (person_oid, case_oid));
CREATE TABLE case_tasks (
  oid INTEGER PRIMARY KEY, task_set_oid INTEGER NOT NULL, phase TEXT NOT NULL,
  task TEXT NOT NULL, description TEXT NOT NULL, activity_code_req INTEGER NOT NULL,
  used_for INTEGER NOT NULL, seq INTEGER NOT NULL);
CREATE TABLE codes (
  oid INTEGER PRIMARY KEY, list_type INTEGER NOT NULL, code_type TEXT NOT NULL,
  code TEXT NOT NULL, description TEXT NOT NULL, description2 TEXT NOT NULL,
  rate INTEGER, seq INTEGER NOT NULL);
CREATE TABLE worldox_profiles (mapping_type INTEGER PRIMARY KEY, profile_number INTEGER NOT NULL);
CREATE TABLE worldox_fields (
  mapping_type INTEGER NOT NULL, position INTEGER NOT NULL, field_type INTEGER NOT NULL,
  field_length INTEGER NOT NULL, static_value TEXT NOT NULL,
  PRIMARY KEY (mapping_type, position));
CREATE TABLE journals (
  oid INTEGER PRIMARY KEY, parent_type INTEGER NOT NULL, parent_oid INTEGER NOT NULL,
  journal_datetime REAL NOT NULL, person_oid INTEGER NOT NULL, action_oid INTEGER NOT NULL,
  party TEXT NOT NULL, notes TEXT NOT NULL, time_as_hours REAL NOT NULL,
  capture_time INTEGER NOT NULL, guid TEXT NOT NULL, data_file TEXT NOT NULL DEFAULT '');
CREATE TABLE fees (
  oid INTEGER PRIMARY KEY, fee_date REAL NOT NULL, case_oid INTEGER NOT NULL,
  person_oid INTEGER NOT NULL, notes TEXT NOT NULL, edit_time INTEGER NOT NULL,
  bill_time INTEGER NOT NULL, bill_amount INTEGER NOT NULL, rate_description TEXT NOT NULL,
  phase_code TEXT NOT NULL, task_code TEXT NOT NULL, service_code TEXT NOT NULL,
  released INTEGER NOT NULL, work_location_oid INTEGER NOT NULL);
)SQL";

// The demo firm every new store starts with.
constexpr const char* kSeed = R"SQL(
INSERT INTO firm_settings VALUES (1, '{5D1C3A7E-2B4F-4E1A-9C3D-7A8B9C0D1E2F}', 'Demo Law Firm',
  'KavexDemo', 'Matter', 'Matters', 1, 0, 0, 1000, 1, 1);
INSERT INTO persons (oid, person_id, name, user_name, os_login, is_pm, is_timekeeper,
  login_state, rate, sync_contacts, sync_tasks, sync_appointments) VALUES
  (1, 'JD', 'Jane Doe', 'jdoe', 'jdoe', 1, 1, 'active', 2500000, 1, 1, 1),
  (2, 'RR', 'Richard Roe', 'rroe', 'rroe', 0, 1, 'active', 1800000, 0, 0, 0),
  (3, 'PM', 'Pat Manager', 'pmanager', 'pmanager', 1, 0, 'active', 0, 0, 1, 0),
  (4, 'EX', 'Evan Expired', 'eexpired', 'eexpired', 0, 1, 'expired', 1000000, 0, 0, 0),
  (5, 'DI', 'Dana Disabled', 'ddisabled', 'ddisabled', 0, 1, 'disabled', 1000000, 0, 0, 0);
INSERT INTO contacts (oid, client_code, name, file_as, email, is_company) VALUES
  (101, 'ACME', 'Acme Corporation', 'Acme Corporation', 'legal@acme.example', 1),
  (102, 'BLUE', 'Bluebird Holdings', 'Bluebird Holdings', 'office@bluebird.example', 1),
  (103, 'CITY', 'City of Springfield', 'Springfield, City of', 'clerk@springfield.example', 1),
  (104, '', 'John Smith', 'Smith, John', 'john.smith@example.com', 0);
INSERT INTO task_sets VALUES (1, 'Litigation Code Set');
INSERT INTO cases (oid, client_oid, matter_code, name, description, task_set_oid,
  fee_arrangement) VALUES
  (1001, 101, '0001', 'Acme v. Widget Co.', 'Breach of supply contract', 1, 0),
  (1002, 101, '0002', 'Acme Trademark Filing', 'Word mark registration', 0, 0),
  (1003, 102, '0001', 'Bluebird Merger', 'Merger with Redwing Ltd.', 1, 0),
  (1004, 103, '0001', 'Springfield Zoning Appeal', 'Appeal of zoning decision', 0, 3);
INSERT INTO case_nicknames VALUES (1, 1001, 'Widget'), (1, 1003, 'Merger'), (2, 1002, 'TM');
INSERT INTO recent_cases VALUES (1, 1003, 2), (1, 1001, 1);
INSERT INTO case_tasks (oid, task_set_oid, phase, task, description, activity_code_req,
  used_for, seq) VALUES
  (301, 1, 'L100', 'L110', 'Fact Investigation/Development', 0, 1, 1),
  (302, 1, 'L100', 'L120', 'Analysis/Strategy', 0, 0, 2),
  (303, 1, 'L200', 'L210', 'Pleadings', 1, 1, 3),
  (304, 1, 'E100', 'E101', 'Copying', 0, 2, 4);
INSERT INTO codes (oid, list_type, code_type, code, description, description2, rate, seq) VALUES
  (401, 0, 'Service', 'A101', 'Plan and prepare for', '', NULL, 1),
  (402, 0, 'Service', 'A102', 'Research', '', NULL, 2),
  (403, 0, 'Service', 'A103', 'Draft/revise', '', 3000000, 3),
  (404, 0, 'Service', 'A104', 'Review/analyze', '', NULL, 4),
  (501, 18, 'JournalAction', 'EMAIL', 'Sent Email', '360', NULL, 1),
  (502, 18, 'JournalAction', 'EMAIL', 'Incoming Email', '180', NULL, 2),
  (503, 18, 'JournalAction', 'DOCUMENT', 'Document', '600', NULL, 3),
  (504, 18, 'JournalAction', 'PHONE', 'Phone Call', '300', NULL, 4);
INSERT INTO worldox_profiles VALUES (0, 7), (1, 3);
INSERT INTO worldox_fields VALUES
  (0, 1, 2, 10, ''), (0, 2, 3, 10, ''), (0, 3, 4, 3, ''), (0, 4, 1, 5, 'EMAIL'),
  (0, 5, 0, 0, ''), (0, 6, 0, 0, ''), (0, 7, 0, 0, ''),
  (1, 1, 2, 10, ''), (1, 2, 3, 10, ''), (1, 3, 1, 3, 'DOC'), (1, 4, 0, 0, ''),
  (1, 5, 0, 0, ''), (1, 6, 0, 0, ''), (1, 7, 0, 0, '');
)SQL";

// Binds values to parameters 1, 2, ... in order.
template <typename... T>
void BindAll(SQLite::Statement& q, const T&... values) {
  // The fold runs left to right over the comma operator and pre-increments first, so the first
  // value binds to parameter 1. For example, BindAll(q, a, b) calls bind(1, a) and then bind(2,
  // b). The number of values must match the number of ? placeholders in the statement.
  int index = 0;
  (q.bind(++index, values), ...);
}

// Person columns in the order ReadPerson takes them.
constexpr const char* kPersonColumns =
    "oid, person_id, name, user_name, COALESCE(os_login, ''), is_pm, is_timekeeper, "
    "login_state, rate, sync_contacts, sync_tasks, sync_appointments";

// Reads columns by position, so the order here must follow kPersonColumns exactly. Because of the
// COALESCE there, a NULL os_login arrives as an empty string.
TPersonRecord ReadPerson(SQLite::Statement& q) {
  TPersonRecord p;
  p.OID = q.getColumn(0).getInt();
  p.PersonID = q.getColumn(1).getString();
  p.Name = q.getColumn(2).getString();
  p.UserName = q.getColumn(3).getString();
  p.OSLogin = q.getColumn(4).getString();
  p.IsPM = q.getColumn(5).getInt() != 0;
  p.IsTimekeeper = q.getColumn(6).getInt() != 0;
  p.LoginState = q.getColumn(7).getString();
  p.Rate = Currency::FromRaw(q.getColumn(8).getInt64());
  p.SyncContacts = q.getColumn(9).getInt() != 0;
  p.SyncTasks = q.getColumn(10).getInt() != 0;
  p.SyncAppointments = q.getColumn(11).getInt() != 0;
  return p;
}

// The aliases c, k and n only exist in the FROM clause that CaseQuery builds, and ReadCase reads
// these columns by position. Because the nickname comes through a LEFT JOIN, it reads as an empty
// string when the person has no nickname for the case.
constexpr const char* kCaseColumns =
    "c.oid, c.client_oid, k.client_code, k.name, c.matter_code, c.name, c.description, "
    "COALESCE(n.nickname, ''), c.task_set_oid, c.fee_arrangement";

DTCase ReadCase(SQLite::Statement& q) {
  DTCase c;
  c.OID = q.getColumn(0).getInt();
  c.ClientOID = q.getColumn(1).getInt();
  c.ClientCode = q.getColumn(2).getString();
  c.ClientName = q.getColumn(3).getString();
  c.MatterCode = q.getColumn(4).getString();
  c.Name = q.getColumn(5).getString();
  c.Description = q.getColumn(6).getString();
  c.Nickname = q.getColumn(7).getString();
  c.TaskSetOID = q.getColumn(8).getInt();
  // The stored integer is cast straight to the enum. For example, the seeded zoning case holds 3.
  c.FeeArrangement = static_cast<ETFeeArrangement>(q.getColumn(9).getInt());
  return c;
}

// LIKE text matching the search text anywhere, with the pattern characters taken literally.
std::string ContainsPattern(const std::string& text) {
  // Each LIKE wildcard and the backslash get a backslash in front, so they only match themselves;
  // SearchCases pairs this with ESCAPE '\\'. For example, "5%_a" becomes "%5\%\_a%". Empty text
  // gives "%%", which matches every non-NULL value.
  std::string pattern = "%";
  for (char c : text) {
    if (c == '%' || c == '_' || c == '\\') pattern += '\\';
    pattern += c;
  }
  return pattern + "%";
}

}  // namespace

TAppServerStore::TAppServerStore(const std::filesystem::path& file) {
  FDb = std::make_unique<SQLite::Database>(file.string(),
                                           SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
  FDb->exec("PRAGMA foreign_keys = ON");
  FDb->setBusyTimeout(5000);
  {
    // Immediate: two servers started on one new file must not both create the schema.
    SQLite::Transaction transaction(*FDb, SQLite::TransactionBehavior::IMMEDIATE);
    // The check for meta, the schema, the seed and the version row all run in one transaction. If
    // any step throws, the uncommitted transaction rolls back when it leaves scope, so no
    // half-built store is left behind. When meta already exists, the block ends without a commit,
    // which releases the write lock before the version check runs.
    if (!FDb->tableExists("meta")) {
      CreateSchema();
      Seed();
      transaction.commit();
      return;
    }
  }
  // A missing version row counts as version 0 and so is rejected. A value that is not a number
  // makes std::stoi throw instead.
  SQLite::Statement q(*FDb, "SELECT value FROM meta WHERE key = 'schema_version'");
  const int version = q.executeStep() ? std::stoi(q.getColumn(0).getString()) : 0;
  if (version != kSchemaVersion)
    throw EServerError("the database " + file.string() + " has schema version " +
                       std::to_string(version) + ", this server needs " +
                       std::to_string(kSchemaVersion));
}

TAppServerStore::~TAppServerStore() = default;

// Must run inside the constructor's transaction, together with Seed. The version row it writes is
// what later opens compare against kSchemaVersion.
void TAppServerStore::CreateSchema() {
  FDb->exec(kSchema);
  SQLite::Statement q(*FDb, "INSERT INTO meta VALUES ('schema_version', ?)");
  q.bind(1, std::to_string(kSchemaVersion));
  q.exec();
}

// Runs all the seed statements in one exec, so it depends on the tables from CreateSchema. No
// seeded person has a password hash, so PasswordHashOf finds none until SetPassword is called.
void TAppServerStore::Seed() { FDb->exec(kSeed); }

// The where text becomes part of the SQL itself, and callers pass only fixed strings to it; every
// value goes in through the bind callback, which runs while FLock is held. When several rows
// match, ORDER BY oid LIMIT 1 returns the one with the lowest oid.
std::optional<TPersonRecord> TAppServerStore::PersonWhere(
    const std::string& where, const std::function<void(SQLite::Statement&)>& bind) {
  std::lock_guard lock(FLock);
  SQLite::Statement q(*FDb, std::string("SELECT ") + kPersonColumns + " FROM persons WHERE " +
                                where + " ORDER BY oid LIMIT 1");
  bind(q);
  if (!q.executeStep()) return std::nullopt;
  return ReadPerson(q);
}

std::optional<TPersonRecord> TAppServerStore::PersonByOID(std::int32_t oid) {
  return PersonWhere("oid = ?", [&](SQLite::Statement& q) { q.bind(1, oid); });
}

std::optional<TPersonRecord> TAppServerStore::PersonByUserName(const std::string& userName) {
  return PersonWhere("user_name = ?", [&](SQLite::Statement& q) { q.bind(1, userName); });
}

std::optional<TPersonRecord> TAppServerStore::PersonByCode(const std::string& personID) {
  return PersonWhere("person_id = ?", [&](SQLite::Statement& q) { q.bind(1, personID); });
}

// A person's OS login is either "DOMAIN.user" (matched against the full login name) or the bare
// user name (matched against the short one).
std::optional<TPersonRecord> TAppServerStore::PersonByOSLogin(const std::string& loginName,
                                                              const std::string& shortLoginName) {
  // os_login <> '' also shuts out NULL and empty logins, so an empty argument can never match a
  // person. If the two names match different people, the one with the lower oid wins, and the
  // comparison ignores case because of the column's collation.
  if (loginName.empty() && shortLoginName.empty()) return std::nullopt;
  return PersonWhere("os_login <> '' AND (os_login = ? OR os_login = ?)",
                     [&](SQLite::Statement& q) {
                       q.bind(1, loginName);
                       q.bind(2, shortLoginName);
                     });
}

// Returns nothing when the person is missing or has no stored hash, as with the seeded persons.
// Otherwise it copies the salt and hash blobs out byte for byte, using their stored lengths.
std::optional<TPasswordHash> TAppServerStore::PasswordHashOf(std::int32_t personOID) {
  TPasswordHash stored;
  std::lock_guard lock(FLock);
  SQLite::Statement q(*FDb, "SELECT pw_salt, pw_hash, pw_iterations FROM persons WHERE oid = ?");
  q.bind(1, personOID);
  if (!q.executeStep() || q.getColumn(1).isNull()) return std::nullopt;
  stored.Salt.assign(static_cast<const char*>(q.getColumn(0).getBlob()),
                     static_cast<std::size_t>(q.getColumn(0).getBytes()));
  stored.Hash.assign(static_cast<const char*>(q.getColumn(1).getBlob()),
                     static_cast<std::size_t>(q.getColumn(1).getBytes()));
  stored.Iterations = q.getColumn(2).getInt();
  return stored;
}

// The hash is computed before the lock is taken, so the lock covers only the update. Since
// user_name is UNIQUE and ignores case, exec changes at most one row, and 0 changed rows means
// there is no such person.
void TAppServerStore::SetPassword(const std::string& userName, const std::string& password) {
  const TPasswordHash hash = HashPassword(password);
  std::lock_guard lock(FLock);
  SQLite::Statement q(*FDb,
                      "UPDATE persons SET pw_salt = ?, pw_hash = ?, pw_iterations = ? "
                      "WHERE user_name = ?");
  q.bind(1, hash.Salt.data(), static_cast<int>(hash.Salt.size()));
  q.bind(2, hash.Hash.data(), static_cast<int>(hash.Hash.size()));
  q.bind(3, hash.Iterations);
  q.bind(4, userName);
  if (q.exec() != 1) throw EServerError("no person with the user name '" + userName + "'");
}

// Storing an empty osLogin means PersonByOSLogin can no longer find this person, because it skips
// empty logins.
void TAppServerStore::SetOSLogin(const std::string& userName, const std::string& osLogin) {
  std::lock_guard lock(FLock);
  SQLite::Statement q(*FDb, "UPDATE persons SET os_login = ? WHERE user_name = ?");
  q.bind(1, osLogin);
  q.bind(2, userName);
  if (q.exec() != 1) throw EServerError("no person with the user name '" + userName + "'");
}

// Reads the single row with id 1, and throws if it is missing. time_increment is a raw Currency
// value; the seed stores 1000.
TFirmSettings TAppServerStore::FirmSettings() {
  std::lock_guard lock(FLock);
  SQLite::Statement q(*FDb,
                      "SELECT firm_guid, firm_name, dsn_name, case_label, cases_label, "
                      "uses_worldox, uses_netdocs, uses_other_dm, time_increment, "
                      "fee_time_hundredths, show_dollars FROM firm_settings WHERE id = 1");
  if (!q.executeStep()) throw EServerError("the firm settings are missing from the database");
  TFirmSettings f;
  f.System.FirmGUID = q.getColumn(0).getString();
  f.System.FirmName = q.getColumn(1).getString();
  f.DSNName = q.getColumn(2).getString();
  f.CaseLabel = q.getColumn(3).getString();
  f.CasesLabel = q.getColumn(4).getString();
  f.System.FirmUsesWorldox = q.getColumn(5).getInt() != 0;
  f.System.FirmUsesNetDocuments = q.getColumn(6).getInt() != 0;
  f.System.FirmUsesOtherDocManagment = q.getColumn(7).getInt() != 0;
  f.TimeIncrement = Currency::FromRaw(q.getColumn(8).getInt64());
  f.FeeTimeHundredths = q.getColumn(9).getInt() != 0;
  f.ShowDollars = q.getColumn(10).getInt() != 0;
  return f;
}

// The name is checked against the four choices before the update runs. In SQL, ?1 = 'worldox'
// evaluates to 1 or 0, so each flag is set by comparing the one bound value. For example,
// "netdocs" gives 0, 1, 0, and "none" clears all three.
void TAppServerStore::SetDocumentManagement(const std::string& system) {
  if (system != "none" && system != "worldox" && system != "netdocs" && system != "other")
    throw EServerError("unknown document management '" + system +
                       "' (none, worldox, netdocs, other)");
  std::lock_guard lock(FLock);
  SQLite::Statement q(*FDb,
                      "UPDATE firm_settings SET uses_worldox = ?1 = 'worldox', "
                      "uses_netdocs = ?1 = 'netdocs', uses_other_dm = ?1 = 'other' WHERE id = 1");
  q.bind(1, system);
  q.exec();
}

// PersonCompanyName is filled in only for companies, where it copies Name; for a person it is left
// at its default.
std::optional<DTContact> TAppServerStore::Contact(std::int32_t oid) {
  std::lock_guard lock(FLock);
  SQLite::Statement q(*FDb,
                      "SELECT oid, name, client_code, file_as, email, is_company FROM contacts "
                      "WHERE oid = ?");
  q.bind(1, oid);
  if (!q.executeStep()) return std::nullopt;
  DTContact c;
  c.OID = q.getColumn(0).getInt();
  c.Name = q.getColumn(1).getString();
  c.ClientCode = q.getColumn(2).getString();
  c.FileAs = q.getColumn(3).getString();
  c.EMail = q.getColumn(4).getString();
  c.IsCompany = q.getColumn(5).getInt() != 0;
  if (c.IsCompany) c.PersonCompanyName = c.Name;
  return c;
}

// ?1 is always the person, bound here, and used by the nickname join. The where text can reuse ?1,
// as RecentCases does, while any further values start at ?2 through the bind callback. Both where
// and order are added as SQL text, and callers pass only fixed strings. The LEFT JOIN keeps cases
// that have no nickname.
DTCaseList TAppServerStore::CaseQuery(const std::string& where, const std::string& order,
                                      std::int32_t personOID,
                                      const std::function<void(SQLite::Statement&)>& bind) {
  std::lock_guard lock(FLock);
  SQLite::Statement q(*FDb, std::string("SELECT ") + kCaseColumns +
                                " FROM cases c JOIN contacts k ON k.oid = c.client_oid "
                                "LEFT JOIN case_nicknames n ON n.case_oid = c.oid AND "
                                "n.person_oid = ?1 " +
                                where + " ORDER BY " + order);
  q.bind(1, personOID);
  bind(q);
  DTCaseList cases;
  while (q.executeStep()) cases.push_back(ReadCase(q));
  return cases;
}

// The case is found by oid, and the nickname is the given person's, or an empty string if they
// have none.
std::optional<DTCase> TAppServerStore::Case(std::int32_t personOID, std::int32_t caseOID) {
  DTCaseList found = CaseQuery("WHERE c.oid = ?2", "c.oid", personOID,
                               [&](SQLite::Statement& q) { q.bind(2, caseOID); });
  if (found.empty()) return std::nullopt;
  return found.front();
}

// Only cases where this person has a nickname survive the filter. They are sorted by nickname
// ignoring case, with ties broken by oid.
DTCaseList TAppServerStore::NicknameCases(std::int32_t personOID) {
  return CaseQuery("WHERE n.nickname IS NOT NULL", "n.nickname COLLATE NOCASE, c.oid", personOID,
                   [](SQLite::Statement&) {});
}

// The where text here is really an inner JOIN that follows the nickname join, so only this
// person's recent cases remain, newest first. With the seed, person 1 gets case 1003 (used 2) and
// then case 1001 (used 1).
DTCaseList TAppServerStore::RecentCases(std::int32_t personOID) {
  return CaseQuery("JOIN recent_cases r ON r.case_oid = c.oid AND r.person_oid = ?1", "r.used DESC",
                   personOID, [](SQLite::Statement&) {});
}

// Search by client code, matter code, "client-matter", case name, client name or nickname.
DTCaseList TAppServerStore::SearchCases(std::int32_t personOID, const std::string& text) {
  // All six columns are tested against the same ?2 pattern. The joined "client-matter" column lets
  // "ACME-0001" find its case, and only this person's nickname is searched. Results are sorted by
  // client code and then matter code.
  return CaseQuery(
      "WHERE k.client_code LIKE ?2 ESCAPE '\\' OR c.matter_code LIKE ?2 ESCAPE '\\' OR "
      "(k.client_code || '-' || c.matter_code) LIKE ?2 ESCAPE '\\' OR c.name LIKE ?2 ESCAPE '\\' "
      "OR k.name LIKE ?2 ESCAPE '\\' OR n.nickname LIKE ?2 ESCAPE '\\'",
      "k.client_code, c.matter_code", personOID,
      [&](SQLite::Statement& q) { q.bind(2, ContainsPattern(text)); });
}

// Returns the default result, with ClientValid unset, when no client is found. The client_code <>
// '' test keeps contacts without a code, like seeded contact 104, from matching an empty input.
// The matter is looked up only within the client that was found, and the codes returned are
// spelled as stored, even when the input differs in case.
DTValidatedClientCaseCode TAppServerStore::ValidateClientCaseCode(const std::string& clientCode,
                                                                  const std::string& caseCode) {
  std::lock_guard lock(FLock);
  DTValidatedClientCaseCode result;
  SQLite::Statement client(*FDb,
                           "SELECT oid, client_code, name, file_as FROM contacts "
                           "WHERE client_code = ? AND client_code <> ''");
  client.bind(1, clientCode);
  if (!client.executeStep()) return result;
  result.ClientValid = true;
  result.ContactOID = client.getColumn(0).getInt();
  result.ClientCode = client.getColumn(1).getString();
  result.ClientName = client.getColumn(2).getString();
  result.ClientFileAs = client.getColumn(3).getString();
  SQLite::Statement matter(*FDb,
                           "SELECT oid, matter_code, name FROM cases WHERE client_oid = ? AND "
                           "matter_code = ?");
  matter.bind(1, result.ContactOID);
  matter.bind(2, caseCode);
  if (!matter.executeStep()) return result;
  result.CaseValid = true;
  result.CaseOID = matter.getColumn(0).getInt();
  result.CaseCode = matter.getColumn(1).getString();
  result.CaseName = matter.getColumn(2).getString();
  return result;
}

// The new used value is one more than this person's highest, or 1 if they have none. On a
// conflict, the upsert gives an existing row that value, which moves it to the front of
// RecentCases. For example, person 1 has 2 and 1 in the seed, so touching case 1001 sets it to 3.
void TAppServerStore::TouchRecentCase(std::int32_t personOID, std::int32_t caseOID) {
  std::lock_guard lock(FLock);
  SQLite::Statement q(
      *FDb,
      "INSERT INTO recent_cases VALUES (?1, ?2, "
      "(SELECT COALESCE(MAX(used), 0) + 1 FROM recent_cases WHERE person_oid = ?1)) "
      "ON CONFLICT (person_oid, case_oid) DO UPDATE SET used = excluded.used");
  q.bind(1, personOID);
  q.bind(2, caseOID);
  q.exec();
}

// Rows come back in seq order, with oid breaking ties. In the seed, list type 0 holds service
// codes and 18 holds journal actions.
DTGenericCodeList TAppServerStore::CodeList(ETCodeListType type) {
  std::lock_guard lock(FLock);
  SQLite::Statement q(*FDb,
                      "SELECT oid, code_type, code, description, description2 FROM codes "
                      "WHERE list_type = ? ORDER BY seq, oid");
  q.bind(1, static_cast<int>(type));
  DTGenericCodeList codes;
  while (q.executeStep()) {
    DTGenericCode c;
    c.OID = q.getColumn(0).getInt();
    c.CodeType = q.getColumn(1).getString();
    c.Code = q.getColumn(2).getString();
    c.Description = q.getColumn(3).getString();
    c.Description2 = q.getColumn(4).getString();
    codes.push_back(std::move(c));
  }
  return codes;
}

// The rate is cleared first, so the caller never keeps an old value. The method returns whether
// the service code exists, and sets the rate only when the column is not NULL. With the seed, A101
// gives true and no rate, A103 gives true and raw 3000000, and an unknown code gives false.
bool TAppServerStore::ServiceRate(const std::string& serviceCode, std::optional<Currency>& rate) {
  std::lock_guard lock(FLock);
  SQLite::Statement q(*FDb, "SELECT rate FROM codes WHERE list_type = 0 AND code = ?");
  q.bind(1, serviceCode);
  rate.reset();
  if (!q.executeStep()) return false;
  if (!q.getColumn(0).isNull()) rate = Currency::FromRaw(q.getColumn(0).getInt64());
  return true;
}

// usedFor 0 returns every task in the case's set; any other value also keeps tasks whose used_for
// is 0. For example, seeded case 1001 with usedFor 1 returns 301, 302 and 303 but not 304. A case
// with task_set_oid 0 matches no set and returns no tasks.
DTCaseTaskList TAppServerStore::CaseTasks(std::int32_t caseOID, ETTaskCodeUsedFor usedFor) {
  std::lock_guard lock(FLock);
  SQLite::Statement q(*FDb,
                      "SELECT t.oid, t.phase, t.task, t.description, t.activity_code_req "
                      "FROM case_tasks t JOIN cases c ON c.task_set_oid = t.task_set_oid "
                      "WHERE c.oid = ?1 AND (?2 = 0 OR t.used_for = 0 OR t.used_for = ?2) "
                      "ORDER BY t.seq, t.oid");
  q.bind(1, caseOID);
  q.bind(2, static_cast<int>(usedFor));
  DTCaseTaskList tasks;
  while (q.executeStep()) {
    DTCaseTask t;
    t.OID = q.getColumn(0).getInt();
    t.Phase = q.getColumn(1).getString();
    t.Task = q.getColumn(2).getString();
    t.Description = q.getColumn(3).getString();
    // Joins phase and task with a hyphen; for example, L100 and L110 give "L100-L110".
    t.PhaseTaskCode = t.Phase + "-" + t.Task;
    t.ActivityCodeReq = q.getColumn(4).getInt() != 0;
    tasks.push_back(std::move(t));
  }
  return tasks;
}

// Returns nothing when no profile row exists for the mapping type. The fields come in position
// order, and the list may be empty.
std::optional<DTWorldoxProfile> TAppServerStore::WorldoxProfile(ETWorldoxMappingType type) {
  std::lock_guard lock(FLock);
  SQLite::Statement profile(*FDb,
                            "SELECT profile_number FROM worldox_profiles WHERE mapping_type = ?");
  profile.bind(1, static_cast<int>(type));
  if (!profile.executeStep()) return std::nullopt;
  DTWorldoxProfile result;
  result.ProfileNumber = profile.getColumn(0).getInt();
  result.MappingType = type;
  SQLite::Statement fields(*FDb,
                           "SELECT field_type, field_length, static_value FROM worldox_fields "
                           "WHERE mapping_type = ? ORDER BY position");
  fields.bind(1, static_cast<int>(type));
  while (fields.executeStep()) {
    DTWorldoxMapping m;
    m.FieldType = static_cast<ETWorldoxFieldType>(fields.getColumn(0).getInt());
    m.FieldLength = fields.getColumn(1).getInt();
    m.FieldStaticValue = fields.getColumn(2).getString();
    result.MappingFields.push_back(std::move(m));
  }
  return result;
}

// The values are bound in the same order as the column list. CaptureTime is stored as 1 or 0, and
// the returned oid is the new row id, because oid is the INTEGER PRIMARY KEY.
std::int32_t TAppServerStore::InsertJournal(const DTJournal& j, const std::string& dataFile) {
  std::lock_guard lock(FLock);
  SQLite::Statement q(*FDb,
                      "INSERT INTO journals (parent_type, parent_oid, journal_datetime, "
                      "person_oid, action_oid, party, notes, time_as_hours, capture_time, guid, "
                      "data_file) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  BindAll(q, static_cast<int>(j.ParentType), j.ParentOID, j.JournalDateTime, j.PersonOID,
          j.ActionOID, j.Party, j.Notes, j.TimeAsHours, j.CaptureTime ? 1 : 0, j.GUID, dataFile);
  q.exec();
  return static_cast<std::int32_t>(FDb->getLastInsertRowid());
}

// dataFile is written only when the journal is found; otherwise the caller's string is left as it
// was.
std::optional<DTJournal> TAppServerStore::Journal(std::int32_t oid, std::string& dataFile) {
  std::lock_guard lock(FLock);
  SQLite::Statement q(*FDb,
                      "SELECT oid, parent_type, parent_oid, journal_datetime, person_oid, "
                      "action_oid, party, notes, time_as_hours, capture_time, guid, data_file "
                      "FROM journals WHERE oid = ?");
  q.bind(1, oid);
  if (!q.executeStep()) return std::nullopt;
  DTJournal j;
  j.OID = q.getColumn(0).getInt();
  j.ParentType = static_cast<ETObjectType>(q.getColumn(1).getInt());
  j.ParentOID = q.getColumn(2).getInt();
  j.JournalDateTime = q.getColumn(3).getDouble();
  j.PersonOID = q.getColumn(4).getInt();
  j.ActionOID = q.getColumn(5).getInt();
  j.Party = q.getColumn(6).getString();
  j.Notes = q.getColumn(7).getString();
  j.TimeAsHours = q.getColumn(8).getDouble();
  j.CaptureTime = q.getColumn(9).getInt() != 0;
  j.GUID = q.getColumn(10).getString();
  dataFile = q.getColumn(11).getString();
  return j;
}

// oid is the last parameter, after the eleven column values. An oid that matches no row changes
// nothing and raises no error, because the count exec returns is not checked.
void TAppServerStore::UpdateJournal(const DTJournal& j, const std::string& dataFile) {
  std::lock_guard lock(FLock);
  SQLite::Statement q(*FDb,
                      "UPDATE journals SET parent_type = ?, parent_oid = ?, journal_datetime = ?, "
                      "person_oid = ?, action_oid = ?, party = ?, notes = ?, time_as_hours = ?, "
                      "capture_time = ?, guid = ?, data_file = ? WHERE oid = ?");
  BindAll(q, static_cast<int>(j.ParentType), j.ParentOID, j.JournalDateTime, j.PersonOID,
          j.ActionOID, j.Party, j.Notes, j.TimeAsHours, j.CaptureTime ? 1 : 0, j.GUID, dataFile,
          j.OID);
  q.exec();
}

// Deleting an oid that does not exist changes nothing and raises no error.
void TAppServerStore::DeleteJournal(std::int32_t oid) {
  std::lock_guard lock(FLock);
  SQLite::Statement q(*FDb, "DELETE FROM journals WHERE oid = ?");
  q.bind(1, oid);
  q.exec();
}

// Returns oids above after in ascending order, so a caller can pass the last oid it saw to get
// only newer ones. Passing 0 returns every journal.
std::vector<std::int32_t> TAppServerStore::JournalOIDs(std::int32_t after) {
  std::lock_guard lock(FLock);
  SQLite::Statement q(*FDb, "SELECT oid FROM journals WHERE oid > ? ORDER BY oid");
  q.bind(1, after);
  std::vector<std::int32_t> oids;
  while (q.executeStep()) oids.push_back(q.getColumn(0).getInt());
  return oids;
}

// Only codes in list type 18, the journal actions, count as actions.
bool TAppServerStore::ActionExists(std::int32_t actionOID) {
  std::lock_guard lock(FLock);
  SQLite::Statement q(*FDb, "SELECT 1 FROM codes WHERE list_type = 18 AND oid = ?");
  q.bind(1, actionOID);
  return q.executeStep();
}

// The table name is chosen only from the three fixed names below, so adding it to the SQL text
// never takes outside input. Every other type is answered from the oid alone, with no query.
bool TAppServerStore::ParentExists(ETObjectType type, std::int32_t oid) {
  const char* table = nullptr;
  switch (type) {
    case ETObjectType_Contact:
      table = "contacts";
      break;
    case ETObjectType_Case:
      table = "cases";
      break;
    case ETObjectType_Fee:
      table = "fees";
      break;
    default:
      return oid > 0;  // events and expenses live outside this store
  }
  std::lock_guard lock(FLock);
  SQLite::Statement q(*FDb, std::string("SELECT 1 FROM ") + table + " WHERE oid = ?");
  q.bind(1, oid);
  return q.executeStep();
}

// The Currency amounts go in as their raw integers, and ReleaseOnSave is stored in the released
// column as 1 or 0.
std::int32_t TAppServerStore::InsertFee(const DTFee& f) {
  std::lock_guard lock(FLock);
  SQLite::Statement q(*FDb,
                      "INSERT INTO fees (fee_date, case_oid, person_oid, notes, edit_time, "
                      "bill_time, bill_amount, rate_description, phase_code, task_code, "
                      "service_code, released, work_location_oid) "
                      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  BindAll(q, f.Date, f.CaseOID, f.PersonOID, f.Notes, f.EditTime.Raw(), f.BillTime.Raw(),
          f.BillAmount.Raw(), f.RateDescription, f.PhaseCode, f.TaskCode, f.ServiceCode,
          f.ReleaseOnSave ? 1 : 0, f.WorkLocationOID);
  q.exec();
  return static_cast<std::int32_t>(FDb->getLastInsertRowid());
}

// Status is not stored in the table; every fee that is read back gets ETTransStatus_Selected.
std::optional<DTFee> TAppServerStore::Fee(std::int32_t oid) {
  std::lock_guard lock(FLock);
  SQLite::Statement q(*FDb,
                      "SELECT oid, fee_date, case_oid, person_oid, notes, edit_time, bill_time, "
                      "bill_amount, rate_description, phase_code, task_code, service_code, "
                      "released, work_location_oid FROM fees WHERE oid = ?");
  q.bind(1, oid);
  if (!q.executeStep()) return std::nullopt;
  DTFee f;
  f.OID = q.getColumn(0).getInt();
  f.Date = q.getColumn(1).getDouble();
  f.CaseOID = q.getColumn(2).getInt();
  f.PersonOID = q.getColumn(3).getInt();
  f.Notes = q.getColumn(4).getString();
  f.EditTime = Currency::FromRaw(q.getColumn(5).getInt64());
  f.BillTime = Currency::FromRaw(q.getColumn(6).getInt64());
  f.BillAmount = Currency::FromRaw(q.getColumn(7).getInt64());
  f.RateDescription = q.getColumn(8).getString();
  f.PhaseCode = q.getColumn(9).getString();
  f.TaskCode = q.getColumn(10).getString();
  f.ServiceCode = q.getColumn(11).getString();
  f.ReleaseOnSave = q.getColumn(12).getInt() != 0;
  f.Status = ETTransStatus_Selected;
  f.WorkLocationOID = q.getColumn(13).getInt();
  return f;
}

}  // namespace kavex::appserver
