// The delayed upload of a sent email of a 25 MB message file as the Sent Items handler makes it:
// the email controller's data (save as .msg, read, encode), stored as the journal's data on
// kavex-appserver (envelope, HTTP), beside a raw POST of the same request; with the process's peak
// memory during each.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "appserver/AppServerWorld.h"
#include "bench/support/CaseJournal.h"
#include "bench/support/RawClient.h"
#include "bench/support/RawPost.h"
#include "platform/outlook/MemoryApplication.h"
#include "platform/outlook/Outlook.h"
#include "platform/remoting/HttpChannel.h"
#include "runtime/DateTime.h"
#include "src/addin/untAddinEmailControler.h"
#include "src/server/contract/intJournalEntry.h"
#include "src/server/untAppServer.h"

namespace {

namespace fs = std::filesystem;
using namespace kavex;
using namespace kavex::platform;

constexpr char kPassword[] = "bench password 7";
// The in-memory Outlook's 8-bit .msg comes out at about twice its body's size, so half of 25 MB
// of body makes a message file of about 25 MB.
constexpr std::size_t kBodySize = 25u * 1024 * 1024 / 2;

appserver_test::TAppServerWorld& World() {
  static appserver_test::TAppServerWorld world("kavex-bench-upload", KAVEX_BENCH_TOOLS_DIR,
                                               kPassword);
  return world;
}

std::string URL() {
  return World().Server().BaseURL() + std::string(remoting::TROHTTPChannel::kMessagePath);
}

// The peak resident size is set back to the current one, so each operation's own peak is read.
std::size_t StatusKB(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string prefix = std::string(field) + ":";
  while (std::getline(status, line)) {
    if (line.rfind(prefix, 0) == 0) return std::stoul(line.substr(prefix.size()));
  }
  return 0;
}
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// Peak above the resident size at the start of the operation, also as a multiple of the message.
class TPeakMeter {
 public:
  void Start() {
    ResetPeak();
    FStartKB = StatusKB("VmRSS");
  }
  void Stop() {
    const std::size_t peak = StatusKB("VmHWM");
    if (peak > FStartKB && peak - FStartKB > FMaxKB) FMaxKB = peak - FStartKB;
  }
  void Report(benchmark::State& state, std::size_t messageBytes) const {
    state.counters["peak_added_MB"] = static_cast<double>(FMaxKB) / 1024.0;
    state.counters["peak_x_message"] =
        static_cast<double>(FMaxKB) * 1024.0 / static_cast<double>(messageBytes);
  }

 private:
  std::size_t FStartKB = 0;
  std::size_t FMaxKB = 0;
};

// A sent mail whose message file is about 25 MB: a plain-text body of printable lines.
std::shared_ptr<outlook::MailItem> LargeMail(outlook::MemoryApplication& outlook) {
  auto mail = std::dynamic_pointer_cast<outlook::MailItem>(outlook.CreateItem(outlook::olMailItem));
  std::string body;
  body.reserve(kBodySize);
  while (body.size() + 80 <= kBodySize)
    body += std::string(78, 'a' + body.size() / 80 % 26) + "\r\n";
  mail->SetSubject("Quarterly report with its appendix");
  mail->SetBody(body);
  return mail;
}

// The size of the mail's message file, as the email controller saves it.
std::size_t MessageBytes(outlook::MailItem& mail, const fs::path& file) {
  mail.SaveAs(file.string(), outlook::olMSG);
  const std::size_t bytes = fs::file_size(file);
  fs::remove(file);
  return bytes;
}

// The Sent Items handler's steps: the email controller's data of the mail (save as .msg into its
// private temporary file, read, delete, encode), given to JournalUpdateData.
void BM_EmailUpload25MB(benchmark::State& state) {
  World();  // its folders and registry first: the controller reads settings
  const auto outlook = outlook::MemoryApplication::Create();
  const auto mail = LargeMail(*outlook);
  TAddinEmailControler controler(outlook);
  const std::unique_ptr<TAppServer> facade =
      appserver_test::MakeFacade("localhost", World().Port(), "jdoe", kPassword);
  bench::TCaseJournal journal;
  const std::int32_t oid = facade->JournalSave(journal);
  const fs::path stored = World().DataDir() / ("journal-" + std::to_string(oid) + ".emldata");
  const std::size_t messageBytes = MessageBytes(*mail, World().Root() / "msg-size.tmp");
  const std::size_t dataBytes = controler.GetDataFromEmail(mail).size();
  TPeakMeter meter;
  for (auto _ : state) {
    meter.Start();
    facade->JournalUpdateData(oid, controler.GetDataFromEmail(mail));
    meter.Stop();
  }
  std::error_code error;
  if (oid <= 0 || fs::file_size(stored, error) != dataBytes)
    state.SkipWithError("the email data was not stored");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * messageBytes));
  state.counters["message_MB"] = static_cast<double>(messageBytes) / (1024.0 * 1024.0);
  meter.Report(state, messageBytes);
}
BENCHMARK(BM_EmailUpload25MB)->Unit(benchmark::kMillisecond)->Iterations(5);

// The upload's first piece alone: the email controller's data of the mail (no network).
void BM_EmailMsgData25MB(benchmark::State& state) {
  World();  // its folders and registry first: the controller reads settings
  const auto outlook = outlook::MemoryApplication::Create();
  const auto mail = LargeMail(*outlook);
  TAddinEmailControler controler(outlook);
  const std::size_t messageBytes = MessageBytes(*mail, World().Root() / "msg-size.tmp");
  TPeakMeter meter;
  for (auto _ : state) {
    meter.Start();
    benchmark::DoNotOptimize(controler.GetDataFromEmail(mail).size());
    meter.Stop();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * messageBytes));
  meter.Report(state, messageBytes);
}
BENCHMARK(BM_EmailMsgData25MB)->Unit(benchmark::kMillisecond)->Iterations(5);

// The peer: the bytes of the same SaveJournal request, made once, posted raw.
void BM_EmailUpload25MBRawPost(benchmark::State& state) {
  World();  // its folders and registry first: the controller reads settings
  const auto outlook = outlook::MemoryApplication::Create();
  const auto mail = LargeMail(*outlook);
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
  const std::size_t messageBytes = MessageBytes(*mail, World().Root() / "msg-size.tmp");
  journal = DTJournal();
  journal.OID = original.OID = saved->OID;
  journal.Data = TAddinEmailControler(outlook).GetDataFromEmail(mail);
  const std::string request =
      client.CaptureRequest([&](TCoreService_Proxy& core) { core.SaveJournal(journal, original); });
  journal.Data.clear();
  journal.Data.shrink_to_fit();
  bench::TRawPost post(URL());
  TPeakMeter meter;
  for (auto _ : state) {
    meter.Start();
    const bool answered = !post.Post(request).empty();
    meter.Stop();
    if (!answered) {
      state.SkipWithError("the raw POST was not answered");
      break;
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * messageBytes));
  meter.Report(state, messageBytes);
}
BENCHMARK(BM_EmailUpload25MBRawPost)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
