// The Case Lookup with 10,000 cases: dialog reload and painting, fetch, raw POST and parsing.
#include <SQLiteCpp/SQLiteCpp.h>
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <QApplication>
#include <QPixmap>
#include <QWidget>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "appserver/AppServerProcess.h"
#include "platform/remoting/Channel.h"
#include "platform/remoting/Envelope.h"
#include "platform/remoting/HttpChannel.h"
#include "platform/remoting/Message.h"
#include "platform/ui/ScriptedUser.h"
#include "src/server/contract/AppServerLibrary_Proxy.h"
#include "src/server/contract/intConnectionInfo.h"
#include "src/server/untAppServer.h"
#include "src/server/untServerSecrets.h"
#include "src/shared/DateTime.h"
#include "src/ui/frmTCCaseLookup.h"
#include "tools/kavex-appserver/Store.h"

namespace {

namespace fs = std::filesystem;
using namespace kavex;
using namespace kavex::platform::remoting;

constexpr char kPassword[] = "bench password 7";
constexpr int kClients = 1000;
constexpr int kCasesPerClient = 10;
constexpr int kCases = kClients * kCasesPerClient;
constexpr std::int32_t kJaneDoe = 1;

// 1,000 clients of 10 cases each, every case with a nickname of jdoe's, so that his "My" list holds
// these 10,000 and no other. The nicknames do not follow the case numbers.
void SeedCases(const fs::path& database) {
  SQLite::Database db(database.string(), SQLite::OPEN_READWRITE);
  SQLite::Transaction transaction(db);
  SQLite::Statement forget(db, "DELETE FROM case_nicknames WHERE person_oid = ?1");
  forget.bind(1, kJaneDoe);
  forget.exec();
  SQLite::Statement clients(db,
                            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                            "WHERE i < ?1) "
                            "INSERT INTO contacts (oid, client_code, name, file_as, is_company) "
                            "SELECT 20000 + i, printf('C%04d', i), printf('Client %04d Ltd.', i), "
                            "printf('Client %04d Ltd.', i), 1 FROM n");
  clients.bind(1, kClients);
  clients.exec();
  SQLite::Statement cases(db,
                          "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n "
                          "WHERE i < ?1 - 1) "
                          "INSERT INTO cases (oid, client_oid, matter_code, name, description) "
                          "SELECT 100000 + i, 20001 + i / ?2, printf('%04d', i % ?2 + 1), "
                          "printf('Matter %d of Client %04d', i % ?2 + 1, i / ?2 + 1), "
                          "'Bench matter' FROM n");
  cases.bind(1, kCases);
  cases.bind(2, kCasesPerClient);
  cases.exec();
  SQLite::Statement nicknames(db,
                              "INSERT INTO case_nicknames SELECT ?1, oid, "
                              "printf('Nick %05d', (oid * 7919) % 10007) FROM cases "
                              "WHERE oid >= 100000");
  nicknames.bind(1, kJaneDoe);
  nicknames.exec();
  transaction.commit();
}

void MakePrivateFolder(const fs::path& folder) {
  fs::create_directories(folder);
  fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace);
}

// A throw-away registry, desktop, temp and data folder, the server on the seeded firm, and the
// offscreen application, for the whole run.
struct TBenchWorld {
  TBenchWorld() {
    char folder[] = "/tmp/kavex-bench-ui-XXXXXX";
    if (!::mkdtemp(folder)) throw std::runtime_error("mkdtemp failed");
    Root = folder;
    for (const char* sub : {"registry", "desktop", "data", "config", "runtime"})
      MakePrivateFolder(Root / sub);
    ::setenv("KAVEX_REGISTRY_DIR", (Root / "registry").c_str(), 1);
    ::setenv("KAVEX_DESKTOP_DIR", (Root / "desktop").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (Root / "data").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (Root / "config").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (Root / "runtime").c_str(), 1);
    ::setenv("TMPDIR", Root.c_str(), 1);
    ::setenv("KAVEX_TOOLS_DIR", KAVEX_BENCH_TOOLS_DIR, 0);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    std::string output;
    if (appserver_test::RunAppServer({"secrets", "init"}, output) != 0)
      throw std::runtime_error("kavex-appserver secrets init failed");
    const fs::path db = Root / "firm.db";
    appserver::TAppServerStore(db).SetPassword("jdoe", kPassword);
    SeedCases(db);
    Server = std::make_unique<appserver_test::AppServerProcess>(
        std::vector<std::string>{"--db", db.string(), "--data-dir", (Root / "emaildata").string()});
    static int argc = 1;
    static char name[] = "bench_ui";
    static char* argv[] = {name, nullptr};
    // Never freed: Qt's own globals may be gone by the time static objects are destroyed.
    new QApplication(argc, argv);
  }
  ~TBenchWorld() {
    Server.reset();
    std::error_code ignored;
    fs::remove_all(Root, ignored);
  }
  std::string URL() const {
    return "http://localhost:" + std::to_string(Server->Port()) +
           std::string(TROHTTPChannel::kMessagePath);
  }

  fs::path Root;
  std::unique_ptr<appserver_test::AppServerProcess> Server;
};

TBenchWorld& World() {
  static TBenchWorld world;
  return world;
}

// A client as the add-in sets it up, logged in as jdoe.
struct TClient {
  TClient()
      : Message(Options()),
        Channel(World().URL()),
        Login(Message, Channel),
        Core(Message, Channel) {
    Message.SetEnvelope(
        std::make_shared<TROAESEncryptionEnvelope>(ReadServerSecrets().EnvelopePassword));
    std::optional<DTLoginInfo> info;
    if (Login.AdvancedServerLogin("jdoe", kPassword, ETClientType_KWT, EncodeDate(9999, 12, 31), "",
                                  "", info) != ETLoginResult_Validated)
      throw std::runtime_error("the bench cannot log in");
  }
  static TROMessageOptions Options() {
    TROMessageOptions o;
    o.WrapResult = o.SessionIdAsId = o.IncludeTypeName = o.SendExtendedException =
        o.AllowToReadMissingFields = true;
    return o;
  }
  TROJSONMessage Message;
  TROHTTPChannel Channel;
  TLoginService_Proxy Login;
  TCoreService_Proxy Core;
};

// Keeps the bytes a call would send instead of sending them.
class TCapturingChannel final : public TROTransportChannel {
 public:
  std::string Request;

 protected:
  std::string Exchange(const std::string& request, int&) override {
    Request = request;
    throw EROTransportError(0, "captured");
  }
};

// Answers every call with the same bytes, as the server once answered it.
class TReplayChannel final : public TROTransportChannel {
 public:
  explicit TReplayChannel(std::string answer) : FAnswer(std::move(answer)) {}

 protected:
  std::string Exchange(const std::string&, int& httpStatus) override {
    httpStatus = 200;
    return FAnswer;
  }

 private:
  std::string FAnswer;
};

size_t Collect(char* data, size_t size, size_t count, void* answer) {
  static_cast<std::string*>(answer)->append(data, size * count);
  return size * count;
}

// The peer: one POST of ready bytes with a reused libcurl handle and the channel's headers.
class TRawPost {
 public:
  explicit TRawPost(const std::string& url) : FCurl(curl_easy_init()) {
    FHeaders = curl_slist_append(nullptr, "Content-Type: application/octet-stream");
    FHeaders = curl_slist_append(FHeaders, "Expect:");
    curl_easy_setopt(FCurl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(FCurl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(FCurl, CURLOPT_HTTPHEADER, FHeaders);
    curl_easy_setopt(FCurl, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(FCurl, CURLOPT_WRITEFUNCTION, &Collect);
  }
  ~TRawPost() {
    curl_slist_free_all(FHeaders);
    curl_easy_cleanup(FCurl);
  }
  TRawPost(const TRawPost&) = delete;
  TRawPost& operator=(const TRawPost&) = delete;
  // The answer's body; empty when the exchange failed or the status was not 200.
  std::string Post(const std::string& body) {
    std::string answer;
    curl_easy_setopt(FCurl, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(FCurl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(FCurl, CURLOPT_WRITEDATA, &answer);
    long status = 0;
    if (curl_easy_perform(FCurl) != CURLE_OK) return {};
    curl_easy_getinfo(FCurl, CURLINFO_RESPONSE_CODE, &status);
    return status == 200 ? answer : std::string();
  }

 private:
  CURL* FCurl;
  curl_slist* FHeaders;
};

// The bytes of jdoe's GetNicknameCaseList request in the client's session.
std::string CaseListRequest(TClient& client) {
  TCapturingChannel capture;
  try {
    TCoreService_Proxy(client.Message, capture).GetNicknameCaseList(kJaneDoe);
  } catch (const EROTransportError&) {
  }
  return capture.Request;
}

class TSettingsView final : public IConnectionInfoEditable {
 public:
  explicit TSettingsView(RConnectionInfo values) : FValues(std::move(values)) {}
  void SetValues(const RConnectionInfo& pValues) override { FValues = pValues; }
  RConnectionInfo GetValues() override { return FValues; }

 private:
  RConnectionInfo FValues;
};

// What a lawyer waits for: the list asked of the facade, sorted by nickname, bound to the grid and
// the grid's visible panels painted. Timed by the clock, as the server's work counts too.
void BM_CaseLookupReload10000(benchmark::State& state) {
  World();
  RConnectionInfo settings;
  settings.ServerIpAddress = "localhost";
  settings.ServerPort = std::to_string(World().Server->Port());
  settings.KavexUser = "jdoe";
  settings.KavexPassword = kPassword;
  TSettingsView view(settings);
  TAppServer facade;
  facade.ConnectionInfoSave(view);
  // A prompt would wait for nobody: the scripted user expects none and throws instead.
  platform::ui::ScriptedUser user;
  platform::ui::ScopedPromptService prompts(user);
  TTCCaseLookup::SetAppServer(&facade);
  {
    TTCCaseLookup lookup;
    // Showing logs in and loads the list once, as the first opening does.
    lookup.show();
    QCoreApplication::processEvents();
    QWidget* grid = lookup.findChild<QWidget*>("DBCtrlGrid");
    if (grid == nullptr) state.SkipWithError("the dialog has no DBCtrlGrid");
    for (auto _ : state) {
      if (grid == nullptr) break;
      lookup.CaseListReload();
      // The layout the view posts after the reset runs before painting, as in the event loop.
      QCoreApplication::processEvents();
      const QPixmap painted = grid->grab();
      benchmark::DoNotOptimize(painted.cacheKey());
      if (lookup.DataTable().Count() != kCases) {
        state.SkipWithError("the list does not hold every case");
        break;
      }
    }
    lookup.hide();
  }
  TTCCaseLookup::SetAppServer(nullptr);
  state.SetItemsProcessed(state.iterations() * kCases);
}
BENCHMARK(BM_CaseLookupReload10000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same answer through the proxies alone: loopback HTTP, envelope and reading, no dialog.
void BM_CaseListFetch10000(benchmark::State& state) {
  TClient client;
  // Once untimed, as the dialog is opened once before its timed reloads: the first large answer
  // on a new connection comes more slowly.
  client.Core.GetNicknameCaseList(kJaneDoe);
  for (auto _ : state) {
    const DTCaseList cases = client.Core.GetNicknameCaseList(kJaneDoe);
    if (cases.size() != static_cast<std::size_t>(kCases)) {
      state.SkipWithError("the list does not hold every case");
      break;
    }
    benchmark::DoNotOptimize(cases.data());
  }
  state.SetItemsProcessed(state.iterations() * kCases);
}
BENCHMARK(BM_CaseListFetch10000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The peer of the fetch: the same request bytes posted raw, the answer kept unread. The server's
// work and loopback HTTP alone.
void BM_CaseListRawPost10000(benchmark::State& state) {
  TClient client;
  const std::string request = CaseListRequest(client);
  TRawPost post(World().URL());
  post.Post(request);
  for (auto _ : state) {
    if (post.Post(request).empty()) {
      state.SkipWithError("the raw POST was not answered");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * kCases);
}
BENCHMARK(BM_CaseListRawPost10000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The server's answer, fetched once, read again and again: envelope and reading without the
// network (the request is still written, as every call writes it).
void BM_CaseListParse10000(benchmark::State& state) {
  TClient client;
  const std::string answer = TRawPost(World().URL()).Post(CaseListRequest(client));
  state.counters["answer_KB"] = static_cast<double>(answer.size()) / 1024.0;
  TReplayChannel replay(answer);
  TCoreService_Proxy core(client.Message, replay);
  for (auto _ : state) {
    const DTCaseList cases = core.GetNicknameCaseList(kJaneDoe);
    if (cases.size() != static_cast<std::size_t>(kCases)) {
      state.SkipWithError("the answer does not hold every case");
      break;
    }
    benchmark::DoNotOptimize(cases.data());
  }
  state.SetItemsProcessed(state.iterations() * kCases);
}
BENCHMARK(BM_CaseListParse10000)->Unit(benchmark::kMillisecond);

}  // namespace
