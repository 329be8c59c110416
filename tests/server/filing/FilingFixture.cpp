// The suites' server: secrets, a demo database with passwords, the process; and facades.
#include "server/filing/FilingFixture.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <cstdlib>

#include "appserver/AppServerWorld.h"
#include "tools/kavex-appserver/Store.h"

namespace kavex::filing_test {
namespace {

namespace fs = std::filesystem;

// Uses TMPDIR when it is set, otherwise /tmp, then filing/<name>, so each suite gets its own
// folder.
fs::path Scratch(const std::string& name) {
  const char* tmp = std::getenv("TMPDIR");
  return fs::path(tmp ? tmp : "/tmp") / "filing" / name;
}

}  // namespace

// Secrets are initialised first, and a failure aborts the constructor. The folder is wiped so each
// run starts from an empty database. The store lives in its own block, so it is destroyed after
// setting the three demo passwords and before the server process starts. FArguments is kept
// without a port so that Restart can append one.
TFilingServer::TFilingServer(const std::string& name, const fs::path& dataDir,
                             const std::vector<std::string>& moreArguments) {
  std::string output;
  if (appserver_test::RunAppServer({"secrets", "init"}, output) != 0)
    throw std::runtime_error("kavex-appserver secrets init failed");
  const fs::path folder = Scratch(name);
  fs::remove_all(folder);
  fs::create_directories(folder);
  FDatabase = folder / "firm.db";
  FDataDir = dataDir.empty() ? folder / "emaildata" : dataDir;
  {
    appserver::TAppServerStore store(FDatabase);
    for (const char* user : {"jdoe", "rroe", "pmanager"}) store.SetPassword(user, kPassword);
  }
  std::vector<std::string> arguments{"--db", FDatabase.string(), "--data-dir", FDataDir.string()};
  arguments.insert(arguments.end(), moreArguments.begin(), moreArguments.end());
  FArguments = arguments;
  FProcess = std::make_unique<appserver_test::AppServerProcess>(arguments);
}

// The port is read before Stop, and the old process object is destroyed before the new one is made
// on that same port. The restarted server therefore starts with no session.
void TFilingServer::Restart() {
  const int port = FProcess->Port();
  FProcess->Stop();
  std::vector<std::string> arguments = FArguments;
  arguments.insert(arguments.end(), {"--port", std::to_string(port)});
  FProcess.reset();
  FProcess = std::make_unique<appserver_test::AppServerProcess>(arguments);
}

// Opens its own read-write connection on each call. The five-second busy timeout waits out a lock
// held by the running server. Each parameter is bound as text to position i + 1, since SQLite
// positions start at 1.
void TFilingServer::Exec(const std::string& sql, const std::vector<std::string>& parameters) const {
  SQLite::Database db(FDatabase.string(), SQLite::OPEN_READWRITE);
  db.setBusyTimeout(5000);
  SQLite::Statement q(db, sql);
  for (std::size_t i = 0; i < parameters.size(); ++i)
    q.bind(static_cast<int>(i + 1), parameters[i]);
  q.exec();
}

// Returns the first column of the first row as a 64-bit integer, on a read-only connection.
std::int64_t TFilingServer::Scalar(const std::string& sqlQuery) const {
  SQLite::Database db(FDatabase.string(), SQLite::OPEN_READONLY);
  db.setBusyTimeout(5000);
  return db.execAndGet(sqlQuery).getInt64();
}

std::unique_ptr<TAppServer> MakeFacade(const std::string& host, int port, const std::string& user,
                                       bool wantFees) {
  return appserver_test::MakeFacade(host, port, user, kPassword, wantFees);
}

// Clears endpoint state left by earlier tests. While FScope lives, prompts are routed to the
// scripted User, and notifications count as shown.
void FilingTest::SetUp() {
  TEndPointHelper::ResetForTesting();
  User.setNotificationsAvailable(true);
  FScope = std::make_unique<platform::ui::ScopedPromptService>(User);
}

// The scope is released before verify, so no prompt can reach User during the check. A failed
// verification is recorded as a test failure.
void FilingTest::TearDown() {
  FScope.reset();
  EXPECT_NO_THROW(User.verify());
}

}  // namespace kavex::filing_test
