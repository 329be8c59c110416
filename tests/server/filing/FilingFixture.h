// A stand-in server with its own demo database for each suite, and facades logged in to it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "appserver/AppServerProcess.h"
#include "platform/ui/ScriptedUser.h"
#include "src/server/untAppServer.h"

namespace kavex::filing_test {

inline const std::string kPassword = "correct horse 7";

// One kavex-appserver on a fresh copy of the demo firm, under TMPDIR/<name>.
class TFilingServer {
 public:
  // The data folder is under the suite's folder unless dataDir is given; moreArguments go to
  // serve as they are (a fault, say).
  explicit TFilingServer(const std::string& name, const std::filesystem::path& dataDir = {},
                         const std::vector<std::string>& moreArguments = {});

  const std::filesystem::path& Database() const { return FDatabase; }
  const std::filesystem::path& DataDir() const { return FDataDir; }
  int Port() const { return FProcess->Port(); }
  void Stop() { FProcess->Stop(); }
  // Ends it with SIGKILL, in the middle of whatever it was doing.
  void Kill() { FProcess->Kill(); }
  // Serves again on the same port, database and arguments: it knows no session then.
  void Restart();
  // SQL on the server's database with text parameters ?1, ?2, ... (the test's look at the store).
  void Exec(const std::string& sql, const std::vector<std::string>& parameters = {}) const;
  std::int64_t Scalar(const std::string& sqlQuery) const;

 private:
  std::filesystem::path FDatabase;
  std::filesystem::path FDataDir;
  std::vector<std::string> FArguments;
  std::unique_ptr<appserver_test::AppServerProcess> FProcess;
};

// A facade whose saved settings point at host:port with a user name and the demo password.
std::unique_ptr<TAppServer> MakeFacade(const std::string& host, int port,
                                       const std::string& user = "jdoe", bool wantFees = false);

// Every test answers prompts through a scripted user; notifications count as shown.
class FilingTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  platform::ui::ScriptedUser User;

 private:
  std::unique_ptr<platform::ui::ScopedPromptService> FScope;
};

}  // namespace kavex::filing_test
