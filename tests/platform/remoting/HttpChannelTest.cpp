// The HTTP(S) channel against a loopback server: calls, statuses, login-needed retries.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "DroppingServer.h"
#include "LoopbackServer.h"
#include "TestCertificate.h"
#include "platform/remoting/Dispatcher.h"
#include "platform/remoting/Envelope.h"
#include "platform/remoting/HttpChannel.h"
#include "platform/remoting/HttpProbe.h"
#include "platform/remoting/Values.h"

namespace kavex::platform::remoting {
namespace {

using remoting_test::LoopbackServer;

TROMessageOptions SystemOptions() { return {true, true, true, true, true}; }

class HttpChannelTest : public ::testing::Test {
 protected:
  HttpChannelTest()
      : FEnvelope(std::make_shared<const TROAESEncryptionEnvelope>("channel test password")),
        FServerMessage(SystemOptions()),
        FDispatcher(FServerMessage),
        FClientMessage(SystemOptions()) {
    FServerMessage.SetEnvelope(FEnvelope);
    FClientMessage.SetEnvelope(FEnvelope);
    FClientMessage.OnServerException = [this](const EROServerException& e) {
      FEvents.push_back(e.ClassName() + ": " + e.what());
    };
    FDispatcher.Register("TestService", "Echo",
                         [](const TROCallInfo&, const Json& params, const TROMessageOptions& o) {
                           std::string text;
                           ReadParam(params, "Text", text, o);
                           Json answer = Json::object();
                           WriteParam(answer, "Result", "echo: " + text, o);
                           return answer;
                         });
    FDispatcher.Register("TestService", "Fail",
                         [](const TROCallInfo&, const Json&, const TROMessageOptions&) -> Json {
                           throw EROServerException("EServerError", "Invalid Task Code 'X'");
                         });
    FDispatcher.Register("LoginService", "Login",
                         [this](const TROCallInfo& call, const Json&, const TROMessageOptions&) {
                           std::lock_guard lock(FMutex);
                           FSessions.insert(call.ClientID);
                           return Json::object();
                         });
    FDispatcher.OnBeforeCall = [this](const TROCallInfo& call) {
      std::lock_guard lock(FMutex);
      FCalls.push_back(call.Service + "." + call.Operation + " " + call.ClientID);
      if (call.Service != "LoginService" && FSessions.count(call.ClientID) == 0) {
        throw EROSessionNotFound("SessionNotFoundException", "Session not found");
      }
    };
  }

  std::unique_ptr<httplib::Server> WithRoutes(std::unique_ptr<httplib::Server> server) {
    server->Post("/V7JSON", [this](const httplib::Request& request, httplib::Response& response) {
      {
        std::lock_guard lock(FMutex);
        FContentTypes.push_back(request.get_header_value("Content-Type"));
        FRemotePorts.push_back(request.remote_port);
      }
      const TRODispatcher::TROReply reply = FDispatcher.Dispatch(request.body);
      response.status = reply.IsException ? 500 : 200;
      response.set_content(reply.Body, "application/octet-stream");
    });
    server->Post("/bad-gateway", [](const httplib::Request&, httplib::Response& response) {
      response.status = 502;
      response.set_content("<html>Bad gateway</html>", "text/html");
    });
    server->Post("/empty", [](const httplib::Request&, httplib::Response& response) {
      response.status = 200;
    });
    return server;
  }

  void LogIn() { FSessions.insert(FClientMessage.ClientID()); }

  std::string Echo(TROTransportChannel& channel, const std::string& text) {
    Json params = Json::object();
    WriteParam(params, "Text", text, FClientMessage.Options());
    const Json answer = channel.Dispatch(FClientMessage, "TestService", "Echo", params);
    std::string result;
    ReadParam(answer, "Result", result, FClientMessage.Options());
    return result;
  }

  std::vector<std::string> Calls() {
    std::lock_guard lock(FMutex);
    return FCalls;
  }

  std::shared_ptr<const TROAESEncryptionEnvelope> FEnvelope;
  TROJSONMessage FServerMessage;
  TRODispatcher FDispatcher;
  TROJSONMessage FClientMessage;
  std::mutex FMutex;
  std::set<std::string> FSessions;
  std::vector<std::string> FCalls;
  std::vector<std::string> FContentTypes;
  std::vector<int> FRemotePorts;
  std::vector<std::string> FEvents;
};

TEST_F(HttpChannelTest, PostsEnvelopedCallsOnOneReusedConnection) {
  LoopbackServer server(WithRoutes(std::make_unique<httplib::Server>()));
  TROHTTPChannel channel(server.BaseURL() + "/V7JSON");
  LogIn();
  EXPECT_EQ(Echo(channel, "one"), "echo: one");
  EXPECT_EQ(Echo(channel, "zwei \u2713"), "echo: zwei \u2713");
  std::lock_guard lock(FMutex);
  EXPECT_EQ(FContentTypes,
            (std::vector<std::string>{"application/octet-stream", "application/octet-stream"}));
  ASSERT_EQ(FRemotePorts.size(), 2u);
  EXPECT_EQ(FRemotePorts[0], FRemotePorts[1]);
}

TEST_F(HttpChannelTest, AServerExceptionIsReadWhateverTheStatusAndRaisedAfterTheEvent) {
  LoopbackServer server(WithRoutes(std::make_unique<httplib::Server>()));
  TROHTTPChannel channel(server.BaseURL() + "/V7JSON");
  LogIn();
  try {
    channel.Dispatch(FClientMessage, "TestService", "Fail", Json::object());
    ADD_FAILURE() << "no exception raised";
  } catch (const EROServerException& e) {
    EXPECT_EQ(e.ClassName(), "EServerError");
    EXPECT_STREQ(e.what(), "Invalid Task Code 'X'");
    EXPECT_EQ(FEvents, std::vector<std::string>{"EServerError: Invalid Task Code 'X'"});
  }
}

TEST_F(HttpChannelTest, AnAnswerThatIsNoMessageIsATransportErrorWithItsStatus) {
  LoopbackServer server(WithRoutes(std::make_unique<httplib::Server>()));
  struct Case {
    const char* path;
    int status;
  };
  for (const Case& c : {Case{"/bad-gateway", 502}, Case{"/empty", 200}, Case{"/missing", 404}}) {
    SCOPED_TRACE(c.path);
    TROHTTPChannel channel(server.BaseURL() + c.path);
    try {
      Echo(channel, "x");
      ADD_FAILURE() << "no exception raised";
    } catch (const EROTransportError& e) {
      EXPECT_EQ(e.HTTPStatus(), c.status) << e.what();
    }
  }
}

TEST_F(HttpChannelTest, NoServerIsATransportErrorWithoutStatus) {
  std::string url;
  {
    LoopbackServer gone(WithRoutes(std::make_unique<httplib::Server>()));
    url = gone.BaseURL() + "/V7JSON";
  }
  TROHTTPChannel channel(url);
  try {
    Echo(channel, "x");
    ADD_FAILURE() << "no exception raised";
  } catch (const EROTransportError& e) {
    EXPECT_EQ(e.HTTPStatus(), 0) << e.what();
  }
}

// The server read the call and closed the kept-alive connection without an answer (it may have
// stored a record and died). A call that stores is never sent again by the transport; a reading
// call may be, which shows the fixture reaches libcurl's silent resend.
TEST_F(HttpChannelTest, AStoringCallWhoseConnectionDiesUnansweredReachesTheServerOnce) {
  struct TCase {
    TROCallRepeat Repeat;
    int Requests;  // what reached the server, the first (answered) call included
  };
  for (const TCase& row : {TCase{TROCallRepeat::Never, 2}, TCase{TROCallRepeat::Allowed, 3}}) {
    LogIn();
    remoting_test::DroppingServer server(
        [this](const std::string& body) { return FDispatcher.Dispatch(body).Body; });
    TROHTTPChannel channel(server.URL());
    EXPECT_EQ(Echo(channel, "kept alive"), "echo: kept alive");
    Json params = Json::object();
    WriteParam(params, "Text", std::string("stored once"), FClientMessage.Options());
    EXPECT_THROW(channel.Dispatch(FClientMessage, "TestService", "Echo", params,
                                  static_cast<std::size_t>(-1), row.Repeat),
                 EROTransportError);
    EXPECT_EQ(server.Requests(), row.Requests)
        << (row.Repeat == TROCallRepeat::Never ? "never" : "allowed");
  }
}

TEST_F(HttpChannelTest, LoginNeededLogsInAndRetriesOnceWithTheSameClientId) {
  LoopbackServer server(WithRoutes(std::make_unique<httplib::Server>()));
  TROHTTPChannel channel(server.BaseURL() + "/V7JSON");
  int handlerRuns = 0;
  channel.OnLoginNeeded = [&](TROTransportChannel& sender, const EROServerException& e,
                              bool& retry) {
    ++handlerRuns;
    EXPECT_EQ(e.ClassName(), "SessionNotFoundException");
    sender.Dispatch(FClientMessage, "LoginService", "Login", Json::object());
    retry = true;
  };
  EXPECT_EQ(Echo(channel, "after login"), "echo: after login");
  EXPECT_EQ(handlerRuns, 1);
  const std::string id = FClientMessage.ClientID();
  EXPECT_EQ(Calls(), (std::vector<std::string>{"TestService.Echo " + id, "LoginService.Login " + id,
                                               "TestService.Echo " + id}));
  EXPECT_EQ(FEvents, std::vector<std::string>{"SessionNotFoundException: Session not found"});
}

TEST_F(HttpChannelTest, LoginNeededIsRaisedWithoutRetryAndAfterTheOneRetry) {
  LoopbackServer server(WithRoutes(std::make_unique<httplib::Server>()));
  TROHTTPChannel channel(server.BaseURL() + "/V7JSON");
  for (const bool retry : {false, true}) {
    SCOPED_TRACE(retry);
    int handlerRuns = 0;
    channel.OnLoginNeeded = [&](TROTransportChannel&, const EROServerException&, bool& r) {
      ++handlerRuns;
      r = retry;  // asks for the retry without logging in: the server refuses again
    };
    const std::size_t before = Calls().size();
    EXPECT_THROW(Echo(channel, "x"), EROSessionNotFound);
    EXPECT_EQ(handlerRuns, 1);
    EXPECT_EQ(Calls().size() - before, retry ? 2u : 1u);
  }
}

class HttpsChannelTest : public HttpChannelTest {
 protected:
  HttpsChannelTest()
      : FCertificate(remoting_test::MakeSelfSignedCertificate(
            std::filesystem::temp_directory_path() / "kavex-remoting-tls")) {}
  remoting_test::TestCertificate FCertificate;
};

TEST_F(HttpsChannelTest, ACertificateTrustedThroughTheCaFileWorksAndAnUntrustedOneFails) {
  LoopbackServer server(WithRoutes(std::make_unique<httplib::SSLServer>(
      FCertificate.CertFile.c_str(), FCertificate.KeyFile.c_str())));
  LogIn();

  TROHTTPChannel trusted(server.BaseURL(true) + "/V7JSON");
  trusted.SetCAFile(FCertificate.CertFile.string());
  EXPECT_EQ(Echo(trusted, "secure"), "echo: secure");

  TROHTTPChannel untrusted(server.BaseURL(true) + "/V7JSON");
  try {
    Echo(untrusted, "secure");
    ADD_FAILURE() << "an untrusted certificate was accepted";
  } catch (const EROTransportError& e) {
    EXPECT_EQ(e.HTTPStatus(), 0);
    EXPECT_NE(std::string(e.what()).find("certificate"), std::string::npos) << e.what();
  }
}

// An answer that goes on forever, one byte at a time: never stalled, never finished.
bool TrickleByte(httplib::DataSink& sink) {
  std::this_thread::sleep_for(std::chrono::milliseconds(20));  // the server's pace
  return sink.write("x", 1);
}

TEST_F(HttpChannelTest, AnAnswerThatNeverEndsEndsInATimeOutError) {
  auto routes = std::make_unique<httplib::Server>();
  routes->Post("/trickle", [](const httplib::Request&, httplib::Response& response) {
    response.set_chunked_content_provider(
        "application/octet-stream",
        [](std::size_t, httplib::DataSink& sink) { return TrickleByte(sink); });
  });
  LoopbackServer server(std::move(routes));
  TROHTTPChannel channel(server.BaseURL() + "/trickle");
  channel.SetTimeoutMs(300);
  try {
    Echo(channel, "x");
    ADD_FAILURE() << "an endless answer was waited for";
  } catch (const EROTransportError& e) {
    EXPECT_NE(std::string(e.what()).find("timed out"), std::string::npos) << e.what();
  }
}

TEST_F(HttpChannelTest, AnAnswerAnnouncedLargerThanTheCapIsRefused) {
  auto routes = std::make_unique<httplib::Server>();
  routes->Post("/huge", [](const httplib::Request&, httplib::Response& response) {
    response.set_content_provider(
        std::size_t{300} << 20, "application/octet-stream",
        [](std::size_t, std::size_t, httplib::DataSink& sink) { return TrickleByte(sink); });
  });
  LoopbackServer server(std::move(routes));
  TROHTTPChannel channel(server.BaseURL() + "/huge");
  channel.SetTimeoutMs(10'000);  // bounds the test should the size go unchecked
  try {
    Echo(channel, "x");
    ADD_FAILURE() << "an oversized answer was taken";
  } catch (const EROTransportError& e) {
    EXPECT_NE(std::string(e.what()).find("larger than the channel takes"), std::string::npos)
        << e.what();
  }
}

TEST(HttpChannelTimeoutTest, EveryCallHasAnOverallTimeOutThatGrowsWithTheRequest) {
  TROHTTPChannel channel;
  const long base = TROHTTPChannel::kDefaultTimeoutMs;
  EXPECT_GE(base, 60'000);
  EXPECT_EQ(channel.TimeoutMs(), base);
  // Sending the request and reading as much back, each at 64 KiB a second.
  const std::pair<std::size_t, long> rows[] = {{0, base},
                                               {1000, base + 30},
                                               {64 * 1024, base + 2000},
                                               {std::size_t{200} << 20, base + 6'400'000}};
  for (const auto& [bytes, expected] : rows) {
    SCOPED_TRACE(bytes);
    EXPECT_EQ(channel.ExchangeTimeoutMs(bytes), expected);
  }
  channel.SetTimeoutMs(300);
  EXPECT_EQ(channel.ExchangeTimeoutMs(64 * 1024), 2300);
  channel.SetTimeoutMs(0);  // no call goes without a limit
  EXPECT_EQ(channel.TimeoutMs(), base);
  EXPECT_LT(TROHTTPChannel::kMaxAnswerBytes, std::size_t{512} << 20);
}

// Sets environment variables (nullopt: removes them) and puts back what was there.
class ScopedEnvironment {
 public:
  explicit ScopedEnvironment(
      std::initializer_list<std::pair<const char*, std::optional<std::string>>> values) {
    for (const auto& [name, value] : values) {
      const char* old = std::getenv(name);
      FKept.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
      Set(name, value);
    }
  }
  ~ScopedEnvironment() {
    for (const auto& [name, value] : FKept) Set(name.c_str(), value);
  }

 private:
  static void Set(const char* name, const std::optional<std::string>& value) {
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> FKept;
};

std::string DeadURL() {
  int port = 0;
  {
    LoopbackServer gone(std::make_unique<httplib::Server>());
    port = gone.Port();
  }
  return "http://127.0.0.1:" + std::to_string(port);
}

TEST_F(HttpChannelTest, LoopbackIsReachedWithoutTheProxyByTheProbeAndTheChannel) {
  const std::string dead = DeadURL();
  const ScopedEnvironment environment({{"http_proxy", dead},
                                       {"https_proxy", dead},
                                       {"HTTPS_PROXY", dead},
                                       {"ALL_PROXY", dead},
                                       {"no_proxy", std::nullopt},
                                       {"NO_PROXY", std::nullopt}});
  auto routes = WithRoutes(std::make_unique<httplib::Server>());
  routes->Get("/", [](const httplib::Request&, httplib::Response& response) {
    response.set_content("here", "text/plain");
  });
  LoopbackServer server(std::move(routes));
  LogIn();
  EXPECT_EQ(ProbeHttpStatus(server.BaseURL(), {}), 200);
  TROHTTPChannel channel(server.BaseURL() + "/V7JSON");
  EXPECT_EQ(Echo(channel, "direct"), "echo: direct");
}

TEST_F(HttpChannelTest, OtherHostsGoThroughTheProxyForTheProbeAndTheChannelAlike) {
  std::mutex mutex;
  std::vector<std::string> proxied;
  auto proxy = std::make_unique<httplib::Server>();
  const auto record = [&](const httplib::Request& request, httplib::Response& response) {
    std::lock_guard lock(mutex);
    proxied.push_back(request.method + " " + request.path);
    response.set_content("proxied", "text/plain");
  };
  proxy->Get(".*", record);
  proxy->Post(".*", record);
  LoopbackServer proxyServer(std::move(proxy));
  const std::string host = "kavex-proxy-test.invalid";
  struct Row {
    const char* Name;
    std::optional<std::string> NoProxy;
    bool ViaProxy;
  } rows[] = {
      {"no exceptions", std::nullopt, true},
      {"another host excepted", "other.invalid", true},
      {"this host excepted", host, false},
      {"every host excepted", "*", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    const ScopedEnvironment environment({{"http_proxy", proxyServer.BaseURL()},
                                         {"no_proxy", row.NoProxy},
                                         {"NO_PROXY", std::nullopt}});
    {
      std::lock_guard lock(mutex);
      proxied.clear();
    }
    EXPECT_EQ(ProbeHttpStatus("http://" + host, {}), row.ViaProxy ? 200 : 0);
    TROHTTPChannel channel("http://" + host + "/V7JSON");
    try {
      Echo(channel, "x");
      ADD_FAILURE() << "the proxy's text was taken as a message";
    } catch (const EROTransportError& e) {
      EXPECT_EQ(e.HTTPStatus(), row.ViaProxy ? 200 : 0) << e.what();
    }
    const std::vector<std::string> expected =
        row.ViaProxy ? std::vector<std::string>{"GET http://" + host + "/",
                                                "POST http://" + host + "/V7JSON"}
                     : std::vector<std::string>{};
    std::lock_guard lock(mutex);
    EXPECT_EQ(proxied, expected);
  }
}

TEST(HttpChannelUrlTest, TheTargetMustBeAnHttpOrHttpsUrlOfAHostWithoutCredentials) {
  for (const char* good : {"http://127.0.0.1:8099/V7JSON", "https://server.example/V7JSON?x=1"}) {
    EXPECT_NO_THROW(TROHTTPChannel{good}) << good;
  }
  for (const char* bad : {"", "not a url", "ftp://host/V7JSON", "file:///etc/passwd",
                          "http://user:secret@host/V7JSON", "http://"}) {
    EXPECT_THROW(TROHTTPChannel{bad}, EROTransportError) << bad;
  }
}

}  // namespace
}  // namespace kavex::platform::remoting
