// The HTTPS channel against a loopback server with an OpenSSL certificate, and the environment's
// proxy as libcurl reads it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "HttpChannelFixture.h"
#include "LoopbackServer.h"
#include "TestCertificate.h"
#include "platform/remoting/Dispatcher.h"
#include "platform/remoting/HttpChannel.h"
#include "platform/remoting/HttpProbe.h"

namespace kavex::platform::remoting {
namespace {

using remoting_test::LoopbackServer;

// The fixture's message route on cpp-httplib, whose server speaks TLS and serves as a proxy.
std::unique_ptr<httplib::Server> WithRoutes(HttpChannelTest& fixture,
                                            std::unique_ptr<httplib::Server> server) {
  server->Post("/V7JSON", [&fixture](const httplib::Request& request, httplib::Response& response) {
    const TRODispatcher::TROReply reply = fixture.Receive(
        request.body, request.get_header_value("Content-Type"), request.remote_port);
    response.status = reply.IsException ? 500 : 200;
    response.set_content(reply.Body, "application/octet-stream");
  });
  return server;
}

class HttpsChannelTest : public HttpChannelTest {
 protected:
  HttpsChannelTest()
      : FCertificate(remoting_test::MakeSelfSignedCertificate(
            std::filesystem::temp_directory_path() / "kavex-remoting-tls")) {}
  remoting_test::TestCertificate FCertificate;
};

TEST_F(HttpsChannelTest, ACertificateTrustedThroughTheCaFileWorksAndAnUntrustedOneFails) {
  LoopbackServer server(
      WithRoutes(*this, std::make_unique<httplib::SSLServer>(FCertificate.CertFile.c_str(),
                                                             FCertificate.KeyFile.c_str())));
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
  auto routes = WithRoutes(*this, std::make_unique<httplib::Server>());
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

}  // namespace
}  // namespace kavex::platform::remoting
