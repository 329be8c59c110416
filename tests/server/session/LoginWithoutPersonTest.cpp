// A server that validates a login without naming the person: the facade counts it as failed.
#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "platform/remoting/Dispatcher.h"
#include "platform/remoting/LoopbackServer.h"
#include "platform/remoting/Message.h"
#include "src/server/contract/AppServerLibrary_Invk.h"
#include "src/server/untAppServerMessage.h"
#include "tests/server/session/SessionSupport.h"

namespace kavex::session_test {
namespace {

using platform::remoting::TRODispatcher;
using platform::remoting::TROJSONMessage;
using Lines = std::vector<std::string>;

// Validates every login and answers with the login info it is given.
class ValidatingLoginService final : public ILoginService {
 public:
  // Ignores every argument, hands back whatever `Answer` holds, and always reports the login as
  // validated.
  ETLoginResult AdvancedServerLogin(const std::string&, const std::string&, ETClientType, TDateTime,
                                    const std::string&, const std::string&,
                                    std::optional<DTLoginInfo>& LoginInfo) override {
    LoginInfo = Answer;
    return ETLoginResult_Validated;
  }
  std::string GetDSNName() override { return "KavexDemo"; }
  // Answers 7, the only version the facade accepts; 6 and 8 are refused in `LoginTest`.
  std::int32_t GetAPIVersion() override { return 7; }

  std::optional<DTLoginInfo> Answer;
};

// The login service above behind the client's own message and envelope, on loopback HTTP.
class ValidatingServer {
 public:
  // Members are initialised in declaration order: `Service`, then `FMessage`, then `FDispatcher`.
  // That order lets the dispatcher be built on `*FMessage` and the login service be registered
  // here.
  ValidatingServer() : FMessage(TAppServerMessage::CreateJSONMessage()), FDispatcher(*FMessage) {
    TAppServerMessage::AddEncryptedEnvelope(*FMessage);
    RegisterLoginService(FDispatcher, Service);
    auto server = std::make_unique<httplib::Server>();
    server->Get("/", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("answering", "text/plain");
    });
    server->Post("/V7JSON", [this](const httplib::Request& req, httplib::Response& res) {
      const TRODispatcher::TROReply reply = FDispatcher.Dispatch(req.body);
      // Dispatch exceptions are sent as HTTP 500, with the encoded reply still in the body.
      res.status = reply.IsException ? 500 : 200;
      res.set_content(reply.Body, "application/octet-stream");
    });
    // The loopback server takes ownership of the `httplib` server and serves it. `Port` reports
    // the port it listens on.
    FLoopback = std::make_unique<remoting_test::LoopbackServer>(std::move(server));
  }
  int Port() const { return FLoopback->Port(); }

  ValidatingLoginService Service;

 private:
  std::unique_ptr<TROJSONMessage> FMessage;
  TRODispatcher FDispatcher;
  std::unique_ptr<remoting_test::LoopbackServer> FLoopback;
};

// Minimal login info: a session, person OID 1, and the given person id as the only varying field.
DTLoginInfo PersonInfo(const std::string& personID) {
  DTLoginInfo info;
  info.SessionID = "s";
  info.PersonOID = 1;
  info.PersonID = personID;
  return info;
}

// Only a non-blank person id counts as a login. No info, empty info and an id of spaces all fail,
// in both the user-name and the trusted mode.
TEST(LoginWithoutPersonTest, AValidatedLoginWithoutAPersonIsAFailedLogin) {
  PrepareFirm();  // the shared secrets: envelope password, trusted-login secrets
  ValidatingServer server;
  struct Row {
    const char* Name;
    std::optional<DTLoginInfo> Answer;
    bool LoggedIn;
  } rows[] = {
      {"no login info", std::nullopt, false},
      {"an empty login info", DTLoginInfo{}, false},
      {"a blank person id", PersonInfo("  "), false},
      {"a person", PersonInfo("JD"), true},
  };
  for (const bool useOSID : {false, true}) {
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(row.Name) + (useOSID ? ", trusted" : ", user name"));
      TEndPointHelper::ResetForTesting();
      server.Service.Answer = row.Answer;
      CapturedPrompts prompts(true);
      WriteSettings("localhost", server.Port(), useOSID, "jdoe", kPassword);
      TAppServer facade;
      EXPECT_EQ(facade.Connect(false), row.LoggedIn);
      EXPECT_EQ(facade.HasBeenAuthenticated(), row.LoggedIn);
      EXPECT_EQ(facade.LoginInfo() != nullptr, row.LoggedIn);
      EXPECT_EQ(prompts.Notifications(),
                row.LoggedIn ? Lines{} : Lines{std::string(kTitle) + "|Login Failed"});
      // The verdict lines are checked only for the trusted login.
      if (useOSID) {
        const Lines& log = facade.InternalLog();
        const char* verdict = row.LoggedIn ? "Log in successful." : "All log in attempts failed!";
        EXPECT_NE(std::find(log.begin(), log.end(), verdict), log.end())
            << testing::PrintToString(log);
      }
    }
  }
}

}  // namespace
}  // namespace kavex::session_test
