// The settings writer and the prompt capture.
#include "tests/server/session/SessionSettings.h"

#include <stdexcept>

#include "platform/windows/registry/Registry.h"
#include "src/server/untNetworkInfo.h"
#include "src/server/untSYSEncryption.h"

namespace kavex::session_test {

// Throws before anything is written when the settings key cannot be opened; the password is stored
// enciphered with the stored-password key, so that key must already exist, which PrepareFirm
// provides.
void WriteSettings(const std::string& host, int port, bool useOSID, const std::string& user,
                   const std::string& password) {
  platform::windows::TRegistry reg;
  if (!reg.OpenKey("\\Software\\Kavex\\KavexOffice", true))
    throw std::runtime_error("settings key");
  reg.WriteString("ServerIP", host);
  reg.WriteInteger("ServerPort", port);
  reg.WriteBool("UseOSID", useOSID);
  reg.WriteString("KavexUser", user);
  reg.WriteString("KavexW", EncryptPassword(password, ReadStoredPasswordKey()));
}

// The probe tests point CAFile at their certificate through this and clear it again with an empty
// string.
void WriteSetting(const std::string& name, const std::string& value) {
  platform::windows::TRegistry reg;
  if (!reg.OpenKey("\\Software\\Kavex\\KavexOffice", true))
    throw std::runtime_error("settings key");
  reg.WriteString(name, value);
}

// FScope is built from FUser before the body runs, because FUser is declared first, so every
// prompt shown while this object lives goes to the scripted user; swapping the two member
// declarations would hand the scope an unbuilt user.
CapturedPrompts::CapturedPrompts(bool notificationsAvailable) : FScope(FUser) {
  FUser.setNotificationsAvailable(notificationsAvailable);
  FListener.SetOnReceiveMessage(
      [this](TorMsgGroup, TorMessage Msg, TorSender, const TorVariant& Data) {
        if (Msg == msgUpdateDataView) FBusTexts.push_back(Data.AsString());
      });
}

// Only notification prompts count; each becomes its caption and text joined by a bar, in the order
// they were shown.
std::vector<std::string> CapturedPrompts::Notifications() const {
  std::vector<std::string> texts;
  for (const auto& shown : FUser.shown())
    if (shown.kind == platform::ui::PromptKind::Notification)
      texts.push_back(shown.caption + "|" + shown.text);
  return texts;
}

// Without OSID the expected lines name jdoe directly; with it, the names come from the
// process-wide TNetworkInfo, so the lines match whichever user runs the tests.
std::vector<std::string> LoginLogLines(bool useOSID, const std::string& serverVersion) {
  if (!useOSID) return {"--- Login --->", "OSID is False", "Username = [jdoe]", "<--- Login ---"};
  const TNetworkInfo& names = TNetworkInfo::Instance();
  return {"--- Login --->",
          "OSID",
          "LoginName = [" + names.LoginName() + "]",
          "ShortLoginName = [" + names.ShortLoginName() + "]",
          "Log in successful.",
          "Server Version = [" + serverVersion + "]",
          "<--- Login ---"};
}

}  // namespace kavex::session_test
