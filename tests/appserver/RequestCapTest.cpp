// kavex-appserver deciphers a large request only for a client with a live session.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "appserver/AppServerProcess.h"
#include "platform/remoting/Envelope.h"
#include "platform/remoting/HttpChannel.h"
#include "platform/remoting/Json.h"
#include "platform/remoting/Message.h"
#include "platform/remoting/RemotingErrors.h"
#include "src/server/contract/AppServerLibrary_Proxy.h"
#include "tools/kavex-appserver/Secrets.h"
#include "tools/kavex-appserver/Store.h"

namespace kavex::appserver_test {
namespace {

namespace fs = std::filesystem;
using namespace platform::remoting;

TEST(RequestCapTest, ALargeRequestNeedsALiveSession) {
  std::string output;
  // Secrets must exist before the server starts and before ReadSecrets below gives the client the
  // same envelope password as the server.
  ASSERT_EQ(RunAppServer({"secrets", "init"}, output), 0);
  const char* tmp = std::getenv("TMPDIR");
  const fs::path folder = fs::path(tmp ? tmp : "/tmp") / "appserver-cap";
  fs::remove_all(folder);
  fs::create_directories(folder);
  appserver::TAppServerStore(folder / "firm.db").SetPassword("jdoe", "correct horse 7");
  // The store above is a temporary, closed before the server opens the database.
  AppServerProcess server({"--db", (folder / "firm.db").string()});

  TROMessageOptions options;
  // The chained assignment sets all five options to true.
  options.WrapResult = options.SessionIdAsId = options.IncludeTypeName =
      options.SendExtendedException = options.AllowToReadMissingFields = true;
  TROJSONMessage message(options);
  message.SetEnvelope(
      std::make_shared<TROAESEncryptionEnvelope>(appserver::ReadSecrets().EnvelopePassword));
  TROHTTPChannel channel(server.BaseURL() + "/V7JSON");
  // GetAPIVersion needs no session; only the size of the request differs.
  const auto askVersion = [&](std::size_t padding) {
    Json params = Json::object();
    params["Padding"] = std::string(padding, 'p');
    return channel.Dispatch(message, "LoginService", "GetAPIVersion", params)["Result"].get<int>();
  };
  // 60 KiB of padding is answered without a session and 70 KiB is refused, so the size limit for
  // callers without a session lies between the two.
  EXPECT_EQ(askVersion(60 << 10), 7);
  try {
    askVersion(70 << 10);
    ADD_FAILURE() << "a large request was answered without a session";
  } catch (const EROSessionNotFound& e) {
    EXPECT_NE(std::string(e.what()).find("log in first"), std::string::npos) << e.what();
  }

  // The proxy shares message and channel with askVersion, so the session from this login goes with
  // the next call, which is then answered even at 1 MiB.
  TLoginService_Proxy login(message, channel);
  std::optional<DTLoginInfo> info;
  ASSERT_EQ(login.AdvancedServerLogin("jdoe", "correct horse 7", ETClientType_KWT, TDateTime(), "",
                                      "", info),
            ETLoginResult_Validated);
  EXPECT_EQ(askVersion(1 << 20), 7);
  // The server is stopped before its database folder is removed.
  server.Stop();
  fs::remove_all(folder);
}

}  // namespace
}  // namespace kavex::appserver_test
