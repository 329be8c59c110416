// GetCase through the proxies beside a raw libcurl POST of its bytes; JournalUpdateData of 25 MB.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include "appserver/AppServerProcess.h"
#include "platform/remoting/Channel.h"
#include "platform/remoting/Envelope.h"
#include "platform/remoting/HttpChannel.h"
#include "platform/remoting/Message.h"
#include "src/server/contract/AppServerLibrary_Proxy.h"
#include "src/server/contract/intConnectionInfo.h"
#include "src/server/contract/intJournalEntry.h"
#include "src/server/untAppServer.h"
#include "src/server/untServerSecrets.h"
#include "src/shared/DateTime.h"
#include "tools/kavex-appserver/Store.h"

namespace {

namespace fs = std::filesystem;
using namespace kavex;
using namespace kavex::platform::remoting;

constexpr char kPassword[] = "bench password 7";
constexpr std::size_t kEmailDataSize = 25u * 1024 * 1024;

// A throw-away registry, temp folder and server of the demo firm for the whole run.
struct TBenchWorld {
  TBenchWorld() {
    char folder[] = "/tmp/kavex-bench-server-XXXXXX";
    if (!::mkdtemp(folder)) throw std::runtime_error("mkdtemp failed");
    Root = folder;
    ::setenv("KAVEX_REGISTRY_DIR", (Root / "registry").c_str(), 1);
    ::setenv("TMPDIR", Root.c_str(), 1);
    ::setenv("KAVEX_TOOLS_DIR", KAVEX_BENCH_TOOLS_DIR, 0);
    std::string output;
    if (appserver_test::RunAppServer({"secrets", "init"}, output) != 0)
      throw std::runtime_error("kavex-appserver secrets init failed");
    const fs::path db = Root / "firm.db";
    appserver::TAppServerStore(db).SetPassword("jdoe", kPassword);
    DataDir = Root / "emaildata";
    Server = std::make_unique<appserver_test::AppServerProcess>(
        std::vector<std::string>{"--db", db.string(), "--data-dir", DataDir.string()});
  }
  ~TBenchWorld() {
    Server.reset();
    std::error_code ignored;
    fs::remove_all(Root, ignored);
  }
  std::string URL() const { return Server->BaseURL() + std::string(TROHTTPChannel::kMessagePath); }

  fs::path Root, DataDir;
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
  // The answer's size; 0 when the exchange failed or the status was not 200.
  std::size_t Post(const std::string& body) {
    std::string answer;
    curl_easy_setopt(FCurl, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(FCurl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(FCurl, CURLOPT_WRITEDATA, &answer);
    long status = 0;
    if (curl_easy_perform(FCurl) != CURLE_OK) return 0;
    curl_easy_getinfo(FCurl, CURLINFO_RESPONSE_CODE, &status);
    return status == 200 ? answer.size() : 0;
  }

 private:
  CURL* FCurl;
  curl_slist* FHeaders;
};

void BM_GetCaseThroughProxy(benchmark::State& state) {
  TClient client;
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
  TClient client;
  TCapturingChannel capture;
  TCoreService_Proxy captured(client.Message, capture);
  try {
    captured.GetCase(1, 1001);
  } catch (const EROTransportError&) {
  }
  TRawPost post(World().URL());
  for (auto _ : state) {
    if (post.Post(capture.Request) == 0) {
      state.SkipWithError("the raw POST was not answered");
      break;
    }
  }
}
BENCHMARK(BM_GetCaseRawCurlPost)->Unit(benchmark::kMicrosecond);

class TSettingsView final : public IConnectionInfoEditable {
 public:
  explicit TSettingsView(RConnectionInfo values) : FValues(std::move(values)) {}
  void SetValues(const RConnectionInfo& pValues) override { FValues = pValues; }
  RConnectionInfo GetValues() override { return FValues; }

 private:
  RConnectionInfo FValues;
};

// A journal filed under one case, without data, as the send handler saves it.
class TCaseJournal final : public IJournalSavable {
 public:
  std::int32_t GetActionOID() override { return 501; }
  std::string GetParty() override { return "Acme Corporation"; }
  Currency GetTime() override { return {}; }
  bool GetBillTime() override { return false; }
  std::string GetNotes() override { return "bench"; }
  std::string GetData() override { return {}; }
  TDateTime GetJournalDateTime() override { return Now(); }
  std::int32_t GetParentOID() override { return 1001; }
  TBOLinksType GetParentLinkType() override { return blCase; }
  void GetParents(TSYSJournalInfoList& pParents) override {
    pParents.Clear();
    pParents.Add(1001, blCase, "ACME-0001", true);
  }
};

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
  RConnectionInfo settings;
  settings.ServerIpAddress = "localhost";
  settings.ServerPort = std::to_string(World().Server->Port());
  settings.KavexUser = "jdoe";
  settings.KavexPassword = kPassword;
  TSettingsView view(settings);
  TAppServer facade;
  facade.ConnectionInfoSave(view);
  TCaseJournal journal;
  const std::int32_t oid = facade.JournalSave(journal);
  const std::string data = EmailData();
  const fs::path stored = World().DataDir / ("journal-" + std::to_string(oid) + ".emldata");
  for (auto _ : state) facade.JournalUpdateData(oid, data);
  std::error_code error;
  if (oid <= 0 || fs::file_size(stored, error) != data.size())
    state.SkipWithError("the email data was not stored");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
  ReportPeakMemory(state);
}
BENCHMARK(BM_JournalUpdateData25MB)->Unit(benchmark::kMillisecond)->Iterations(5);

// The peer: the bytes of the same SaveJournal request, made once, posted raw.
void BM_JournalData25MBRawCurlPost(benchmark::State& state) {
  TClient client;
  TCapturingChannel capture;
  TCoreService_Proxy captured(client.Message, capture);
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
  try {
    captured.SaveJournal(journal, original);
  } catch (const EROTransportError&) {
  }
  TRawPost post(World().URL());
  for (auto _ : state) {
    if (post.Post(capture.Request) == 0) {
      state.SkipWithError("the raw POST was not answered");
      break;
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kEmailDataSize));
}
BENCHMARK(BM_JournalData25MBRawCurlPost)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
