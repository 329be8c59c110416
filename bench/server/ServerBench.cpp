// GetCase through the proxies beside a raw libcurl POST of its bytes; JournalUpdateData of 25 MB.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include "appserver/AppServerWorld.h"
#include "bench/support/CaseJournal.h"
#include "bench/support/RawClient.h"
#include "bench/support/RawPost.h"
#include "platform/remoting/HttpChannel.h"
#include "runtime/DateTime.h"
#include "src/server/contract/AppServerLibrary_Proxy.h"
#include "src/server/contract/intJournalEntry.h"
#include "src/server/untAppServer.h"

namespace {

namespace fs = std::filesystem;
using namespace kavex;
using namespace kavex::platform::remoting;

constexpr char kPassword[] = "bench password 7";
constexpr std::size_t kEmailDataSize = 25u * 1024 * 1024;

// The demo firm served from a throw-away folder for the whole run.
appserver_test::TAppServerWorld& World() {
  static appserver_test::TAppServerWorld world("kavex-bench-server", KAVEX_BENCH_TOOLS_DIR,
                                               kPassword);
  return world;
}

std::string URL() { return World().Server().BaseURL() + std::string(TROHTTPChannel::kMessagePath); }

void BM_GetCaseThroughProxy(benchmark::State& state) {
  bench::TLoggedInClient client(URL(), "jdoe", kPassword);
  for (auto _ : state) {
    const std::optional<DTCase> found = client.Core.GetCase(1, 1001);
    if (!found) {
      state.SkipWithError("no case");
      break;
    }
    benchmark::DoNotOptimize(found->Name.data());
  }
}
BENCHMARK(BM_GetCaseThroughProxy)->Unit(benchmark::kMicrosecond);

// The same request bytes (same session) posted raw: the cost of HTTP alone, without the message
// writing, envelope and reading.
void BM_GetCaseRawCurlPost(benchmark::State& state) {
  bench::TLoggedInClient client(URL(), "jdoe", kPassword);
  const std::string request =
      client.CaptureRequest([](TCoreService_Proxy& core) { core.GetCase(1, 1001); });
  bench::TRawPost post(URL());
  for (auto _ : state) {
    if (post.Post(request).empty()) {
      state.SkipWithError("the raw POST was not answered");
      break;
    }
  }
}
BENCHMARK(BM_GetCaseRawCurlPost)->Unit(benchmark::kMicrosecond);

std::string EmailData() {
  std::string data(kEmailDataSize, '\0');
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>('!' + i % 90);
  return data;
}

// The process's peak so far (getrusage cannot reset it), so the upload runs before its raw peer.
void ReportPeakMemory(benchmark::State& state) {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_JournalUpdateData25MB(benchmark::State& state) {
  const std::unique_ptr<TAppServer> facade =
      appserver_test::MakeFacade("localhost", World().Port(), "jdoe", kPassword);
  bench::TCaseJournal journal;
  const std::int32_t oid = facade->JournalSave(journal);
  const std::string data = EmailData();
  const fs::path stored = World().DataDir() / ("journal-" + std::to_string(oid) + ".emldata");
  for (auto _ : state) {
    // The facade takes the data over, as the Sent Items handler hands it.
    state.PauseTiming();
    std::string given = data;
    state.ResumeTiming();
    facade->JournalUpdateData(oid, std::move(given));
  }
  std::error_code error;
  if (oid <= 0 || fs::file_size(stored, error) != data.size())
    state.SkipWithError("the email data was not stored");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
  ReportPeakMemory(state);
}
BENCHMARK(BM_JournalUpdateData25MB)->Unit(benchmark::kMillisecond)->Iterations(5);

// The peer: the bytes of the same SaveJournal request, made once, posted raw.
void BM_JournalData25MBRawCurlPost(benchmark::State& state) {
  bench::TLoggedInClient client(URL(), "jdoe", kPassword);
  DTJournal journal, original;
  journal.ParentType = ETObjectType_Case;
  journal.ParentOID = 1001;
  journal.ActionOID = 501;
  const std::optional<DTJournal> saved = client.Core.SaveJournal(journal, original);
  if (!saved) {
    state.SkipWithError("no journal");
    return;
  }
  journal = DTJournal();
  journal.OID = original.OID = saved->OID;
  journal.Data = EmailData();
  const std::string request =
      client.CaptureRequest([&](TCoreService_Proxy& core) { core.SaveJournal(journal, original); });
  bench::TRawPost post(URL());
  for (auto _ : state) {
    if (post.Post(request).empty()) {
      state.SkipWithError("the raw POST was not answered");
      break;
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kEmailDataSize));
}
BENCHMARK(BM_JournalData25MBRawCurlPost)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
