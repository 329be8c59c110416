// The road of sent email many times over against one kavex-appserver, a seeded random fault on
// about one send in ten: a one-request fault (slow, HTTP 500, garbage, the wrong envelope) taken by
// the journal's save or by the sent copy's upload, or the server killed and started again between
// sends. Counts journals, stored data, messages and errors, reads the resident memory, and checks
// that nothing is filed twice and that every mail is sent and filed or has a reason. The number of
// sends and the seed come from KAVEX_SOAK_SENDS (50) and KAVEX_SOAK_SEED (7).
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "SentEmailFixture.h"
#include "platform/ui/PromptService.h"
#include "server/filing/FilingFixture.h"
#include "src/addin/untEmailJournalQue.h"
#include "src/itemdata/untSysOfficePropertyAccess.h"
#include "ui/DialogControls.h"
#include "ui/UiTestSupport.h"

namespace kavex::test {
namespace {

namespace fs = std::filesystem;
namespace outlook = platform::outlook;
namespace ui = platform::ui;

constexpr std::int32_t kCase = 1001;

enum class TMoment { None, Save, Upload, Restart };

// The fault of one send.
struct TFault {
  TMoment Moment = TMoment::None;
  std::string Mode;  // the server's one-request fault mode
  std::string Name() const {
    switch (Moment) {
      case TMoment::None:
        return "none";
      case TMoment::Restart:
        return "restart";
      case TMoment::Save:
        return Mode + " on save";
      case TMoment::Upload:
        return Mode + " on upload";
    }
    return "";
  }
};

TFault DrawFault(std::mt19937& random) {
  if (std::uniform_int_distribution<int>(0, 9)(random) != 0) return {};
  static const char* const kModes[] = {"delay:1000", "http500", "garbage", "wrong-envelope"};
  const int pick = std::uniform_int_distribution<int>(0, 8)(random);
  if (pick == 8) return {TMoment::Restart, ""};
  return {pick % 2 == 0 ? TMoment::Save : TMoment::Upload, kModes[pick / 2]};
}

int EnvInt(const char* name, int fallback) {
  const char* text = std::getenv(name);
  return text != nullptr && *text != '\0' ? std::atoi(text) : fallback;
}

// The process's resident memory in KiB.
long ResidentKiB() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with("VmRSS:")) return std::atol(line.c_str() + 6);
  return -1;
}

// A user who confirms every Journal Entry dialog and answers every message box, keeping a record
// of all: under random faults the prompts cannot be foretold.
class TSoakUser final : public ui::PromptService {
 public:
  std::function<void()> BeforeOK;  // runs in the Journal Entry dialog before OK is pressed
  std::vector<ui::ShownPrompt> Shown;

  ui::ModalResult messageBox(const ui::MessageBoxRequest& request) override {
    ui::ValidateMessageBox(request);
    // OK where there is one; else No, so no question leads to a retry loop.
    ui::ModalResult answer = ui::ModalResult::OK;
    if (!ui::HasButton(request.buttons, answer)) answer = ui::ModalResult::No;
    if (!ui::HasButton(request.buttons, answer)) answer = ui::ModalResult::Cancel;
    Shown.push_back({request.kind, request.caption, request.text, request.buttons, answer});
    return answer;
  }

  ui::ModalResult execModal(ui::ModalDialog& dialog) override {
    Shown.push_back({ui::PromptKind::Dialog, dialog.caption(), dialog.name(), ui::Buttons::None,
                     ui::ModalResult::None});
    dialog.open();
    ui::ModalResult result = ui::ModalResult::Cancel;
    if (dialog.name() == "TTCJournalEntry") {
      if (BeforeOK) BeforeOK();
      result = ui_test::Press(ui_test::AsDialog(dialog), "btnOK");
    }
    if (result == ui::ModalResult::None) result = ui::ModalResult::Cancel;
    dialog.done(result);
    Shown.back().answer = result;
    return result;
  }

  bool showNotification(const std::string& title, const std::string& text) override {
    Shown.push_back(
        {ui::PromptKind::Notification, title, text, ui::Buttons::None, ui::ModalResult::None});
    return false;
  }
};

// What became of one send.
struct TSend {
  TFault Fault;
  std::string Guid;
  std::vector<std::string> Prompts;       // besides the Journal Entry dialog, "<kind>: <text>"
  std::vector<std::string> Errors;        // reached the host's handler
  bool FaultLeft = false;                 // the one-request fault found no request to take it
  std::int64_t OidsFrom = 0, OidsTo = 0;  // the journals the server made during the send
};

// One row of the printed table.
struct TTally {
  int Sends = 0, Journals = 0, WithData = 0, WithMessage = 0, WithError = 0, FaultLeft = 0;
};

class SentEmailSoakTest : public SentEmailFixture {
 protected:
  static void SetUpTestSuite() { ui_test::EnsureApplication(); }
};

TEST_F(SentEmailSoakTest, SendsUnderRandomFaultsAreFiledAtMostOnce) {
  const int sends = EnvInt("KAVEX_SOAK_SENDS", 50);
  const int seed = EnvInt("KAVEX_SOAK_SEED", 7);
  ASSERT_GT(sends, 0);
  std::mt19937 random(static_cast<std::mt19937::result_type>(seed));

  const fs::path faultFile = folder / "next.fault";
  filing_test::TFilingServer server("sent-email-soak", fs::path(),
                                    {"--fault-file", faultFile.string()});
  server.Exec("UPDATE firm_settings SET uses_worldox = 0");

  TSoakUser soakUser;
  ui::ScopedPromptService prompts{soakUser};
  TFault fault;
  soakUser.BeforeOK = [&] {
    if (fault.Moment == TMoment::Save) std::ofstream(faultFile) << fault.Mode;
  };
  // Heard before the add-in's own hook, which is connected later: the upload takes the fault.
  const auto sentItems = app->GetNamespace("MAPI")->GetDefaultFolder(outlook::olFolderSentMail);
  sentItems->Items()->ItemAdd().Connect([&](const std::shared_ptr<outlook::OutlookItem>&) {
    if (fault.Moment == TMoment::Upload) std::ofstream(faultFile) << fault.Mode;
  });
  StartFilingAt(server.Port());

  std::vector<TSend> record;
  long residentAt100 = -1;
  int notSent = 0;
  for (int i = 0; i < sends; ++i) {
    fault = DrawFault(random);
    if (fault.Moment == TMoment::Restart) {
      server.Kill();
      server.Restart();
    }
    TSend send;
    send.Fault = fault;
    const std::size_t promptsBefore = soakUser.Shown.size(), errorsBefore = errors.size();
    const auto mail = ComposedMail(kCase, 0, 60 + i % 600);
    send.Guid = module->PropAccess()->GetItemGuid(mail);
    const char* const kLast = "SELECT COALESCE(MAX(oid), 0) FROM journals";
    send.OidsFrom = server.Scalar(kLast);
    mail->Send();
    send.OidsTo = server.Scalar(kLast);
    if (!mail->Sent()) ++notSent;
    send.FaultLeft = fs::remove(faultFile);
    for (std::size_t p = promptsBefore; p < soakUser.Shown.size(); ++p) {
      const ui::ShownPrompt& shown = soakUser.Shown[p];
      if (shown.kind == ui::PromptKind::Dialog && shown.text == "TTCJournalEntry") continue;
      send.Prompts.push_back(std::string(ui::ToString(shown.kind)) + ": " + shown.text);
    }
    send.Errors.assign(errors.begin() + static_cast<std::ptrdiff_t>(errorsBefore), errors.end());
    record.push_back(std::move(send));
    // The host's tick between sends, as the timer runs it.
    TickAfter(std::chrono::milliseconds(1000));
    if (i + 1 == 100) residentAt100 = ResidentKiB();
  }
  const long residentAtEnd = ResidentKiB();

  const std::int64_t journalCount = server.Scalar("SELECT COUNT(*) FROM journals");
  const auto countJournals = [&](const TSend& send, const char* where) {
    return static_cast<int>(
        server.Scalar("SELECT COUNT(*) FROM journals WHERE oid > " + std::to_string(send.OidsFrom) +
                      " AND oid <= " + std::to_string(send.OidsTo) + " AND " + where));
  };

  std::map<std::string, TTally> byFault;
  std::map<std::string, int> byPrompt;
  for (const ui::ShownPrompt& shown : soakUser.Shown) ++byPrompt[std::string(ToString(shown.kind))];
  for (const TSend& send : record) {
    const int filed = countJournals(send, "1");
    const int withData = countJournals(send, "data_file <> ''");
    TTally& tally = byFault[send.Fault.Name()];
    ++tally.Sends;
    tally.Journals += filed;
    tally.WithData += withData;
    tally.WithMessage += send.Prompts.empty() ? 0 : 1;
    tally.WithError += send.Errors.empty() ? 0 : 1;
    tally.FaultLeft += send.FaultLeft ? 1 : 0;
    // Nothing filed twice; a mail not filed says why, to the user or to the host.
    EXPECT_LE(filed, 1) << send.Guid << " (" << send.Fault.Name() << ")";
    if (filed == 0) {
      EXPECT_FALSE(send.Prompts.empty() && send.Errors.empty())
          << "send " << send.Guid << " (" << send.Fault.Name() << ") left no journal and no reason";
    }
    // A send without a fault, or after the server came back, is filed with its data and quiet.
    if (send.Fault.Moment == TMoment::None || send.Fault.Moment == TMoment::Restart) {
      EXPECT_EQ(filed, 1) << send.Fault.Name();
      EXPECT_EQ(withData, 1) << send.Fault.Name();
      EXPECT_EQ(send.Prompts, std::vector<std::string>()) << send.Fault.Name();
      EXPECT_EQ(send.Errors, std::vector<std::string>()) << send.Fault.Name();
    }
  }
  EXPECT_EQ(notSent, 0);
  EXPECT_EQ(sentItems->Items()->Count(), sends) << "every sent copy is in Sent Items";
  EXPECT_LE(journalCount, sends);

  std::cout << "soak: " << sends << " sends, seed " << seed << "\n"
            << std::left << std::setw(26) << "fault" << std::right << std::setw(7) << "sends"
            << std::setw(10) << "journals" << std::setw(10) << "w/ data" << std::setw(10)
            << "messages" << std::setw(8) << "errors" << std::setw(8) << "untaken"
            << "\n";
  TTally total;
  for (const auto& [name, t] : byFault) {
    std::cout << std::left << std::setw(26) << name << std::right << std::setw(7) << t.Sends
              << std::setw(10) << t.Journals << std::setw(10) << t.WithData << std::setw(10)
              << t.WithMessage << std::setw(8) << t.WithError << std::setw(8) << t.FaultLeft
              << "\n";
    total.Sends += t.Sends;
    total.Journals += t.Journals;
    total.WithData += t.WithData;
    total.WithMessage += t.WithMessage;
    total.WithError += t.WithError;
    total.FaultLeft += t.FaultLeft;
  }
  std::cout << std::left << std::setw(26) << "all" << std::right << std::setw(7) << total.Sends
            << std::setw(10) << total.Journals << std::setw(10) << total.WithData << std::setw(10)
            << total.WithMessage << std::setw(8) << total.WithError << std::setw(8)
            << total.FaultLeft << "\n";
  std::cout << "journals on the server: " << journalCount
            << ", uploads not stored: " << journalCount - total.WithData << "\nprompts by kind:";
  for (const auto& [kind, count] : byPrompt) std::cout << " " << kind << " " << count;
  std::cout << "\nerrors to the host's handler: " << errors.size() << "\n";
  for (const TSend& send : record) {
    for (const std::string& p : send.Prompts)
      std::cout << "  " << send.Fault.Name() << " -> " << p.substr(0, 120) << "\n";
    for (const std::string& e : send.Errors)
      std::cout << "  " << send.Fault.Name() << " -> error: " << e.substr(0, 120) << "\n";
  }
  std::cout << "queue items: " << module->QueEmailItemList()->Count()
            << ", timers: " << module->TimerObjList()->Count() << "\n";
  if (residentAt100 >= 0) std::cout << "resident after 100 sends: " << residentAt100 << " KiB\n";
  std::cout << "resident after " << sends << " sends: " << residentAtEnd << " KiB\n";
}

}  // namespace
}  // namespace kavex::test
