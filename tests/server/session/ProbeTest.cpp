// The endpoint probe against a small local HTTP server: status, redirects, User-Agent, selection.
#include <gtest/gtest.h>
#include <httplib.h>

#include <mutex>
#include <thread>

#include "src/server/untAppServer.h"

namespace kavex::session_test {
namespace {

// Answers "/" with a redirect to "/home", which answers with the status given per test.
class ProbedServer {
 public:
  explicit ProbedServer(int homeStatus) {
    FServer.Get("/",
                [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/home"); });
    FServer.Get("/home", [this, homeStatus](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(FMutex);
      FUserAgents.push_back(req.get_header_value("User-Agent"));
      res.status = homeStatus;
    });
    FPort = FServer.bind_to_any_port("127.0.0.1");
    // Bound and listening already: a probe made before the thread accepts waits in the backlog.
    FThread = std::thread([this] { FServer.listen_after_bind(); });
  }
  ~ProbedServer() {
    FServer.stop();
    FThread.join();
  }
  int Port() const { return FPort; }
  std::vector<std::string> UserAgents() {
    std::lock_guard lock(FMutex);
    return FUserAgents;
  }

 private:
  httplib::Server FServer;
  std::thread FThread;
  std::mutex FMutex;
  std::vector<std::string> FUserAgents;
  int FPort = 0;
};

TEST(ProbeTest, OnlyAFinalStatus200MakesHttpAvailable) {
  const std::pair<int, bool> rows[] = {{200, true}, {404, false}, {500, false}};
  for (const auto& [status, available] : rows) {
    SCOPED_TRACE(status);
    TEndPointHelper::ResetForTesting();
    ProbedServer server(status);
    const std::string port = std::to_string(server.Port());
    const std::string url = TEndPointHelper::SelectBaseURL("127.0.0.1", port);
    EXPECT_EQ(TEndPointHelper::HttpAvailable, available);
    EXPECT_FALSE(TEndPointHelper::HttpsAvailable);  // no TLS on this port
    EXPECT_EQ(url, available ? "http://127.0.0.1:" + port : "");
    EXPECT_EQ(server.UserAgents(),
              std::vector<std::string>{"KavexPlenwiseOutlookAddin/1.0 (Kavex Plenwise)"});
  }
}

TEST(ProbeTest, OnceHttpAnsweredItIsNotProbedAgain) {
  TEndPointHelper::ResetForTesting();
  std::string firstPort;
  {
    ProbedServer server(200);
    firstPort = std::to_string(server.Port());
    ASSERT_EQ(TEndPointHelper::SelectBaseURL("127.0.0.1", firstPort),
              "http://127.0.0.1:" + firstPort);
  }
  // The server is gone; the kept result still chooses HTTP, for any address.
  EXPECT_EQ(TEndPointHelper::SelectBaseURL("other.host", "443"), "http://other.host");
  EXPECT_TRUE(TEndPointHelper::HttpAvailable);
}

}  // namespace
}  // namespace kavex::session_test
