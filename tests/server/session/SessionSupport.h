// Shared pieces of the facade's session tests: the stand-in server's firm, settings, captured
// prompts (the last two in SessionSettings.h, which the Windows build shares).
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "src/server/contract/intConnectionInfo.h"
#include "src/server/untAppServer.h"
#include "tests/server/session/SessionSettings.h"

namespace kavex::session_test {

inline const std::string kPassword = "correct horse 7";

// The test's scratch folder (under TMPDIR).
std::filesystem::path Scratch();

// Generates the shared secrets once and makes a firm database in which jdoe has kPassword and the
// process user as OS login (the trusted login's short name).
std::filesystem::path PrepareFirm();

// The Settings dialog as the facade sees it.
class FakeSettingsView final : public IConnectionInfoEditable {
 public:
  void SetValues(const RConnectionInfo& pValues) override { Shown = pValues; }
  RConnectionInfo GetValues() override { return Edited; }
  RConnectionInfo Edited;
  RConnectionInfo Shown;
};

// A facade whose proxies a test may call directly.
class TestableAppServer : public TAppServer {
 public:
  using TAppServer::CoreService;
  using TAppServer::LoginService;
};

// A port on which nothing listens.
int FreePort();

}  // namespace kavex::session_test
