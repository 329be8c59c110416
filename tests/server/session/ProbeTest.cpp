// The endpoint probe against small local HTTP(S) servers: status, redirects, User-Agent, and the
// selection of HTTPS before HTTP.
#include <gtest/gtest.h>
#include <httplib.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/remoting/LoopbackServer.h"
#include "platform/remoting/TestCertificate.h"
#include "src/server/untAppServer.h"
#include "tests/server/session/SessionSupport.h"

namespace kavex::session_test {
namespace {

using remoting_test::LoopbackServer;

// The test certificate, trusted through the CAFile setting while the object lives.
class TrustedCertificate {
 public:
  TrustedCertificate()
      : FCertificate(remoting_test::MakeSelfSignedCertificate(Scratch() / "probe")) {
    WriteSetting("CAFile", FCertificate.CertFile.string());
  }
  ~TrustedCertificate() { WriteSetting("CAFile", ""); }
  std::unique_ptr<httplib::Server> MakeServer() const {
    return std::make_unique<httplib::SSLServer>(FCertificate.CertFile.c_str(),
                                                FCertificate.KeyFile.c_str());
  }

 private:
  remoting_test::TestCertificate FCertificate;
};

// Answers "/" with a redirect to redirectTo, and "/home" with homeStatus.
class ProbedServer {
 public:
  ProbedServer(int homeStatus, const std::string& redirectTo = "/home",
               std::unique_ptr<httplib::Server> server = std::make_unique<httplib::Server>()) {
    server->Get("/", [redirectTo](const httplib::Request&, httplib::Response& res) {
      res.set_redirect(redirectTo);
    });
    server->Get("/home", [this, homeStatus](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(FMutex);
      FUserAgents.push_back(req.get_header_value("User-Agent"));
      res.status = homeStatus;
    });
    FLoopback = std::make_unique<LoopbackServer>(std::move(server));
  }
  std::string Port() const { return std::to_string(FLoopback->Port()); }
  std::vector<std::string> UserAgents() {
    std::lock_guard lock(FMutex);
    return FUserAgents;
  }

 private:
  std::mutex FMutex;
  std::vector<std::string> FUserAgents;
  std::unique_ptr<LoopbackServer> FLoopback;  // stopped first: its routes use the members above
};

TEST(ProbeTest, OnlyAFinalStatus200MakesHttpAvailable) {
  const std::pair<int, bool> rows[] = {{200, true}, {404, false}, {500, false}};
  for (const auto& [status, available] : rows) {
    SCOPED_TRACE(status);
    TEndPointHelper::ResetForTesting();
    ProbedServer server(status);
    const std::string url = TEndPointHelper::SelectBaseURL("127.0.0.1", server.Port());
    EXPECT_EQ(TEndPointHelper::HttpAvailable, available);
    EXPECT_FALSE(TEndPointHelper::HttpsAvailable);  // no TLS on this port
    EXPECT_EQ(url, available ? "http://127.0.0.1:" + server.Port() : "");
    EXPECT_EQ(server.UserAgents(),
              std::vector<std::string>{"KavexPlenwiseOutlookAddin/1.0 (Kavex Plenwise)"});
  }
}

TEST(ProbeTest, ARedirectCountsOnlyWithinTheAskedSchemeHostAndPort) {
  const TrustedCertificate certificate;
  ProbedServer elsewhere(200);
  ProbedServer secure(200, "/home", certificate.MakeServer());
  struct Row {
    const char* Name;
    std::string Target;  // "@" stands for the probed server's own port
    bool Available;
  } rows[] = {
      {"a path", "/home", true},
      {"the same origin in full", "http://127.0.0.1:@/home", true},
      {"another host name", "http://localhost:@/home", false},
      {"another port", "http://127.0.0.1:" + elsewhere.Port() + "/home", false},
      {"https", "https://127.0.0.1:" + secure.Port() + "/home", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    TEndPointHelper::ResetForTesting();
    // The port is known once the server listens; the route reads it then.
    std::string ownPort;
    auto server = std::make_unique<httplib::Server>();
    server->Get("/", [&](const httplib::Request&, httplib::Response& res) {
      std::string target = row.Target;
      if (const auto at = target.find('@'); at != std::string::npos) target.replace(at, 1, ownPort);
      res.set_redirect(target);
    });
    server->Get("/home", [](const httplib::Request&, httplib::Response& res) { res.status = 200; });
    LoopbackServer probed(std::move(server));
    ownPort = std::to_string(probed.Port());
    const std::string url = TEndPointHelper::SelectBaseURL("127.0.0.1", ownPort);
    EXPECT_EQ(url, row.Available ? "http://127.0.0.1:" + ownPort : "");
    EXPECT_EQ(TEndPointHelper::HttpAvailable, row.Available);
    EXPECT_FALSE(TEndPointHelper::HttpsAvailable);
  }
  EXPECT_TRUE(elsewhere.UserAgents().empty()) << "a redirect elsewhere was followed";
  EXPECT_TRUE(secure.UserAgents().empty()) << "a redirect elsewhere was followed";
}

TEST(ProbeTest, HttpsIsTriedFirstAndAKeptHttpsResultIsNotProbedAgain) {
  TEndPointHelper::ResetForTesting();
  const TrustedCertificate certificate;
  {
    ProbedServer plain(200);
    ASSERT_EQ(TEndPointHelper::SelectBaseURL("127.0.0.1", plain.Port()),
              "http://127.0.0.1:" + plain.Port());
  }
  {
    // HTTP answered before; HTTPS is still asked first and wins.
    ProbedServer secure(200, "/home", certificate.MakeServer());
    EXPECT_EQ(TEndPointHelper::SelectBaseURL("localhost", secure.Port()),
              "https://localhost:" + secure.Port());
    EXPECT_TRUE(TEndPointHelper::HttpsAvailable);
  }
  // The server is gone; the kept HTTPS result still chooses HTTPS, for any address.
  EXPECT_EQ(TEndPointHelper::SelectBaseURL("other.host", "80"), "https://other.host");
  EXPECT_TRUE(TEndPointHelper::HttpsAvailable);
}

TEST(ProbeTest, PlainHttpIsAskedAgainAtEachSelection) {
  TEndPointHelper::ResetForTesting();
  std::string port;
  {
    ProbedServer plain(200);
    port = plain.Port();
    ASSERT_EQ(TEndPointHelper::SelectBaseURL("127.0.0.1", port), "http://127.0.0.1:" + port);
  }
  // A plain answer once does not keep the process on HTTP.
  EXPECT_EQ(TEndPointHelper::SelectBaseURL("127.0.0.1", port), "");
  EXPECT_FALSE(TEndPointHelper::HttpAvailable);
  EXPECT_FALSE(TEndPointHelper::HttpsAvailable);
}

}  // namespace
}  // namespace kavex::session_test
