// Shared pieces of the facade's session tests: the stand-in server's firm, settings, captured
// prompts.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/ScriptedUser.h"
#include "src/diagnostics/MsgTransceiver.h"
#include "src/server/contract/intConnectionInfo.h"
#include "src/server/untAppServer.h"

namespace kavex::session_test {

inline const std::string kPassword = "correct horse 7";
inline constexpr const char* kTitle = "Kavex Plenwise";

// The test's scratch folder (under TMPDIR).
std::filesystem::path Scratch();

// Generates the shared secrets once and makes a firm database in which jdoe has kPassword and the
// process user as OS login (the trusted login's short name).
std::filesystem::path PrepareFirm();

// Writes the connection settings as the Settings dialog would save them (password enciphered).
void WriteSettings(const std::string& host, int port, bool useOSID, const std::string& user,
                   const std::string& password);
// Writes a string value under HKEY_CURRENT_USER\Software\Kavex\KavexOffice.
void WriteSetting(const std::string& name, const std::string& value);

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

// Notifications as the user saw them, and the texts that went to the bus instead.
class CapturedPrompts {
 public:
  explicit CapturedPrompts(bool notificationsAvailable);
  std::vector<std::string> Notifications() const;  // "title|text"
  const std::vector<std::string>& BusTexts() const { return FBusTexts; }

 private:
  platform::ui::ScriptedUser FUser;
  platform::ui::ScopedPromptService FScope;
  TorMsgTransceiver FListener;
  std::vector<std::string> FBusTexts;
};

// A port on which nothing listens.
int FreePort();

}  // namespace kavex::session_test
