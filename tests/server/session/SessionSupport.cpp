// The firm, the settings and the prompt capture the session tests share.
#include "tests/server/session/SessionSupport.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

#include "appserver/AppServerProcess.h"
#include "platform/windows/registry/Registry.h"
#include "src/server/untNetworkInfo.h"
#include "src/server/untSYSEncryption.h"
#include "tools/kavex-appserver/Store.h"

namespace kavex::session_test {

namespace fs = std::filesystem;

fs::path Scratch() {
  const char* tmp = std::getenv("TMPDIR");
  return fs::path(tmp ? tmp : "/tmp") / "session";
}

fs::path PrepareFirm() {
  const fs::path db = Scratch() / "firm.db";
  if (fs::exists(db)) return db;
  std::string output;
  if (appserver_test::RunAppServer({"secrets", "init"}, output) != 0)
    throw std::runtime_error("kavex-appserver secrets init failed: " + output);
  fs::create_directories(Scratch());
  appserver::TAppServerStore store(db);
  store.SetPassword("jdoe", kPassword);
  store.SetOSLogin("jdoe", TNetworkInfo::Instance().ShortLoginName());
  return db;
}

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

void WriteSetting(const std::string& name, const std::string& value) {
  platform::windows::TRegistry reg;
  if (!reg.OpenKey("\\Software\\Kavex\\KavexOffice", true))
    throw std::runtime_error("settings key");
  reg.WriteString(name, value);
}

CapturedPrompts::CapturedPrompts(bool notificationsAvailable) : FScope(FUser) {
  FUser.setNotificationsAvailable(notificationsAvailable);
  FListener.SetOnReceiveMessage(
      [this](TorMsgGroup, TorMessage Msg, TorSender, const TorVariant& Data) {
        if (Msg == msgUpdateDataView) FBusTexts.push_back(Data.AsString());
      });
}

std::vector<std::string> CapturedPrompts::Notifications() const {
  std::vector<std::string> texts;
  for (const auto& shown : FUser.shown())
    if (shown.kind == platform::ui::PromptKind::Notification)
      texts.push_back(shown.caption + "|" + shown.text);
  return texts;
}

int FreePort() {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (s < 0 || bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    throw std::runtime_error("no free port");
  close(s);
  return ntohs(address.sin_port);
}

}  // namespace kavex::session_test
