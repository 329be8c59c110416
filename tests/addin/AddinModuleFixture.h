// A connected add-in module on an in-memory Outlook, an in-memory registry, a stepped timer clock,
// a scripted user and a logging kit whose records land in a file the test reads.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/addinhost/Extensibility.h"
#include "platform/logkit/LogKit.h"
#include "platform/outlook/MemoryApplication.h"
#include "platform/ui/ScriptedUser.h"
#include "platform/windows/desktop/FakeTimerClock.h"
#include "platform/windows/desktop/Timers.h"
#include "platform/windows/registry/MemoryRegistryStore.h"
#include "platform/windows/registry/Registry.h"
#include "platform/windows/registry/RegistryStore.h"
#include "src/addin/KavexPlenwiseOutlookAddin_IMPL.h"
#include "src/addin/untAddinHooks.h"
#include "src/diagnostics/untLogger.h"

namespace kavex::test {

// Whether text has the pattern's shape: each '9' a digit, every other character itself.
inline bool FitsShape(std::string_view text, std::string_view shape) {
  if (text.size() != shape.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool digit = text[i] >= '0' && text[i] <= '9';
    if (shape[i] == '9' ? !digit : text[i] != shape[i]) return false;
  }
  return true;
}

class AddinModuleFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::windows::SetDefaultRegistryStore(&store);
    platform::windows::SetTimerClock(clock);
    const char* tmp = std::getenv("TMPDIR");
    folder = std::filesystem::path(tmp ? tmp : "/tmp") / "addin" /
             ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    // The user's data folder (the sent-email queue's store) is this test's own.
    const char* data = std::getenv("XDG_DATA_HOME");
    dataHome = data != nullptr ? std::optional<std::string>(data) : std::nullopt;
    ::setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
    platform::logkit::LogFileOptions options;
    options.Active = true;
    options.FilePath = folder.string();
    options.FileName = "kit.csl";
    options.Append = false;
    kit.DefaultDestination().SetLogFile(options);
    kit.DefaultDestination().SetViewerActive(false);
    // The logger reads the trace switch from here; on, so every record reaches the file.
    WriteBool("TraceOn", true);
  }

  void TearDown() override {
    if (module && module->Connected())
      module->OnDisconnection(platform::addinhost::ext_dm_HostShutdown);
    module.reset();
    ClearAddinHooks();
    platform::windows::SetTimerClock(nullptr);
    platform::windows::SetDefaultRegistryStore(nullptr);
    if (dataHome) {
      ::setenv("XDG_DATA_HOME", dataHome->c_str(), 1);
    } else {
      ::unsetenv("XDG_DATA_HOME");
    }
  }

  // Runs change on the add-in's settings key.
  template <typename Change>
  void WithOfficeKey(Change change) {
    platform::windows::TRegistry reg(store);
    ASSERT_TRUE(reg.OpenKey("\\Software\\Kavex\\KavexOffice", true));
    change(reg);
  }
  void WriteBool(const char* name, bool value) {
    WithOfficeKey([&](auto& reg) { reg.WriteBool(name, value); });
  }
  void WriteInteger(const char* name, int value) {
    WithOfficeKey([&](auto& reg) { reg.WriteInteger(name, value); });
  }
  void WriteString(const char* name, const std::string& value) {
    WithOfficeKey([&](auto& reg) { reg.WriteString(name, value); });
  }

  // Creates the module and connects it as Outlook does at its start.
  void Start(std::optional<int> codeLevel = std::nullopt) {
    if (codeLevel) WriteInteger("CodeLevel", *codeLevel);
    module = withoutForms ? std::make_unique<TAddInModule>(kit, TFormsManagerFactory{})
                          : std::make_unique<TAddInModule>(kit);
    module->SetErrorHandler([this](std::exception_ptr error) {
      try {
        std::rethrow_exception(error);
      } catch (const std::exception& e) {
        errors.push_back(e.what());
      }
    });
    module->OnConnection(app, platform::addinhost::ext_cm_Startup);
  }

  // Every record of the kit as "<kind>|<text>", in order.
  std::vector<std::string> Records() const {
    std::vector<std::string> records;
    std::ifstream in(folder / "kit.csl");
    std::string line;
    while (std::getline(in, line)) {
      std::vector<std::string> fields;
      std::size_t start = 0;
      for (std::size_t tab = line.find('\t'); tab != std::string::npos;
           tab = line.find('\t', start)) {
        fields.push_back(line.substr(start, tab - start));
        start = tab + 1;
      }
      fields.push_back(line.substr(start));
      if (fields.size() >= 5) records.push_back(fields[1] + "|" + fields[4]);
    }
    return records;
  }

  // The records from the first one equal to from, up to and including the first equal to to.
  std::vector<std::string> RecordsBetween(const std::string& from, const std::string& to) const {
    std::vector<std::string> all = Records();
    std::vector<std::string> part;
    bool inside = false;
    for (const std::string& record : all) {
      if (record == from) inside = true;
      if (inside) part.push_back(record);
      if (inside && record == to) break;
    }
    return part;
  }

  bool HasRecord(const std::string& record) const {
    const std::vector<std::string> all = Records();
    return std::find(all.begin(), all.end(), record) != all.end();
  }

  void TickAfter(std::chrono::milliseconds elapsed) {
    clock->Advance(elapsed);
    module->PumpDesktopMessages();
  }

  platform::windows::MemoryRegistryStore store;
  std::shared_ptr<platform::windows::FakeTimerClock> clock =
      std::make_shared<platform::windows::FakeTimerClock>();
  platform::logkit::Manager kit;
  std::shared_ptr<platform::outlook::MemoryApplication> app =
      platform::outlook::MemoryApplication::Create();
  platform::ui::ScriptedUser user;
  platform::ui::ScopedPromptService prompts{user};
  std::filesystem::path folder;
  std::optional<std::string> dataHome;  // the process's own, given back at the end
  std::unique_ptr<TAddInModule> module;
  bool withoutForms = false;  // Start makes a module without a forms manager
  std::vector<std::string> errors;
};

}  // namespace kavex::test
