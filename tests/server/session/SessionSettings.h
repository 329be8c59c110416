// The connection settings as the Settings dialog saves them and the prompts a facade shows: what
// every program driving the facade needs, whatever runs its server.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/ScriptedUser.h"
#include "src/diagnostics/MsgTransceiver.h"

namespace kavex::session_test {

inline constexpr const char* kTitle = "Kavex Plenwise";

// Writes the connection settings as the Settings dialog would save them (password enciphered).
void WriteSettings(const std::string& host, int port, bool useOSID, const std::string& user,
                   const std::string& password);
// Writes a string value under HKEY_CURRENT_USER\Software\Kavex\KavexOffice.
void WriteSetting(const std::string& name, const std::string& value);

// The facade's log of a successful login as jdoe: the trusted login (its names from the system,
// then the server's version) or the user-and-password one.
std::vector<std::string> LoginLogLines(bool useOSID, const std::string& serverVersion);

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

}  // namespace kavex::session_test
