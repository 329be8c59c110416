// The HTTP channel against a loopback server: calls, statuses, login-needed retries, limits.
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
#include "HttpChannelFixture.h"
#include "TestHttpServer.h"
#include "platform/remoting/HttpChannel.h"
#include "platform/remoting/HttpProbe.h"
#include "platform/remoting/Values.h"

namespace kavex::platform::remoting {
namespace {

using remoting_test::TestHttpServer;
using remoting_test::TTestRequest;
using remoting_test::TTestResponse;

TEST_F(HttpChannelTest, PostsEnvelopedCallsOnOneReusedConnection) {
  TestHttpServer server;
  AddRoutes(server);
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
  TestHttpServer server;
  AddRoutes(server);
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
  TestHttpServer server;
  AddRoutes(server);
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
    TestHttpServer gone;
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
// call is sent once more, on a new connection, and that one dies too.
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

// The server's keep-alive time ran out just as the client sent on that connection: a call that
// may be repeated is answered on a new connection.
TEST_F(HttpChannelTest, ACallMeetingAKeptAliveConnectionJustClosedIsAnsweredOnANewOne) {
  LogIn();
  remoting_test::DroppingServer server(
      [this](const std::string& body) { return FDispatcher.Dispatch(body).Body; },
      remoting_test::DroppingServer::TDrop::KeptAliveConnections);
  TROHTTPChannel channel(server.URL());
  for (const std::string text : {"one", "two", "three"}) {
    EXPECT_EQ(Echo(channel, text), "echo: " + text);
  }
}

TEST_F(HttpChannelTest, LoginNeededLogsInAndRetriesOnceWithTheSameClientId) {
  TestHttpServer server;
  AddRoutes(server);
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
  TestHttpServer server;
  AddRoutes(server);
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

TEST_F(HttpChannelTest, AnAnswerThatNeverEndsEndsInATimeOutError) {
  TestHttpServer server;
  server.Route("POST", "/trickle", [](const TTestRequest&, TTestResponse& response) {
    response.Trickle = TTestResponse::TTrickle::Endless;
  });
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
  TestHttpServer server;
  server.Route("POST", "/huge", [](const TTestRequest&, TTestResponse& response) {
    response.Trickle = TTestResponse::TTrickle::Announced;
    response.AnnouncedBytes = std::size_t{300} << 20;
  });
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

TEST_F(HttpChannelTest, TheProbeFollowsRedirectsOnlyWithinItsOwnOrigin) {
  TestHttpServer elsewhere;
  TestHttpServer server;
  const auto answer = [](int status) {
    return [status](const TTestRequest&, TTestResponse& response) { response.Status = status; };
  };
  const auto redirect = [](std::string to) {
    return [to](const TTestRequest&, TTestResponse& response) {
      response.Status = 302;
      response.Location = to;
    };
  };
  server.Route("GET", "/", answer(200));
  server.Route("GET", "/moved", redirect("/"));
  server.Route("GET", "/folder/old", redirect("new"));
  server.Route("GET", "/folder/new", answer(204));
  server.Route("GET", "/away", redirect(elsewhere.BaseURL() + "/"));
  elsewhere.Route("GET", "/", answer(200));
  const std::pair<std::string, long> rows[] = {
      {"/", 200}, {"/moved", 200}, {"/folder/old", 204}, {"/away", 0}, {"/missing", 404}};
  for (const auto& [path, status] : rows) {
    SCOPED_TRACE(path);
    EXPECT_EQ(ProbeHttpStatus(server.BaseURL() + path, {}), status);
  }
  EXPECT_EQ(ProbeHttpStatus("ftp://127.0.0.1/", {}), 0);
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
