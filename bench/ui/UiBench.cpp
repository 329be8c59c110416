// The Case Lookup with 10,000 cases: dialog reload and painting, fetch, raw POST and parsing.
#include <SQLiteCpp/SQLiteCpp.h>
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPixmap>
#include <QWidget>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "appserver/AppServerWorld.h"
#include "bench/support/RawClient.h"
#include "bench/support/RawPost.h"
#include "platform/remoting/Channel.h"
#include "platform/remoting/HttpChannel.h"
#include "platform/ui/ScriptedUser.h"
#include "src/server/contract/AppServerLibrary_Proxy.h"
#include "src/server/untAppServer.h"
#include "src/ui/frmTCCaseLookup.h"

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

// The demo firm seeded with the cases and served, and the offscreen application, for the whole run.
struct TBenchWorld {
  TBenchWorld() : Firm("kavex-bench-ui", KAVEX_BENCH_TOOLS_DIR, kPassword, SeedCases) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "bench_ui";
    static char* argv[] = {name, nullptr};
    // Never freed: Qt's own globals may be gone by the time static objects are destroyed.
    new QApplication(argc, argv);
  }
  // localhost, as the facade's settings name the server.
  std::string URL() const {
    return "http://localhost:" + std::to_string(Firm.Port()) +
           std::string(TROHTTPChannel::kMessagePath);
  }

  appserver_test::TAppServerWorld Firm;
};

TBenchWorld& World() {
  static TBenchWorld world;
  return world;
}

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

// The bytes of jdoe's GetNicknameCaseList request in the client's session.
std::string CaseListRequest(bench::TLoggedInClient& client) {
  return client.CaptureRequest(
      [](TCoreService_Proxy& core) { core.GetNicknameCaseList(kJaneDoe); });
}

// What a lawyer waits for: the list asked of the facade, sorted by nickname, bound to the grid and
// the grid's visible panels painted. Timed by the clock, as the server's work counts too.
void BM_CaseLookupReload10000(benchmark::State& state) {
  World();
  const std::unique_ptr<TAppServer> facade =
      appserver_test::MakeFacade("localhost", World().Firm.Port(), "jdoe", kPassword);
  // A prompt would wait for nobody: the scripted user expects none and throws instead.
  platform::ui::ScriptedUser user;
  platform::ui::ScopedPromptService prompts(user);
  TTCCaseLookup::SetAppServer(facade.get());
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
  bench::TLoggedInClient client(World().URL(), "jdoe", kPassword);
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
  bench::TLoggedInClient client(World().URL(), "jdoe", kPassword);
  const std::string request = CaseListRequest(client);
  bench::TRawPost post(World().URL());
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
  bench::TLoggedInClient client(World().URL(), "jdoe", kPassword);
  const std::string answer = bench::TRawPost(World().URL()).Post(CaseListRequest(client));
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
