// The queue's store: a JSON document {"version": 1, "items": [...]}.
#include "src/addin/untEmailJournalStore.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>

#include "platform/windows/files/DataFolder.h"
#include "platform/windows/files/FileText.h"
#include "platform/windows/files/PrivateFile.h"
#include "platform/windows/system/LocaleFormat.h"
#include "runtime/DateTime.h"
#include "runtime/DateTimeFormat.h"

namespace kavex {
namespace {

using Json = nlohmann::json;
namespace windows = platform::windows;

// Load compares against this number and Save writes it. A file with any other value is treated as
// damaged and set aside rather than read.
constexpr int kStoreVersion = 1;

// These keys must match the ones FromJson reads with at(). A renamed or dropped key makes every
// existing store fail to load, so it is set aside at the next start.
Json ToJson(const TQueEmailItem& item) {
  return Json{{"guid", item.EmailGuid()},
              {"journalOID", item.JournalOID()},
              {"handled", item.Handled()},
              {"attempts", item.Attempts()},
              {"firstQueued", item.FirstQueued()},
              {"missedStartups", item.MissedStartups()},
              {"told", item.Told()}};
}

// Raises on anything that is not an item as Save writes it.
TQueEmailItem FromJson(const Json& value) {
  // at() and get<> raise on a missing key or a JSON value of the wrong type. Load's catch turns
  // any such failure into a damaged store.
  TQueEmailItem item(value.at("guid").get<std::string>(),
                     value.at("journalOID").get<std::int32_t>());
  if (item.EmailGuid().empty() || item.JournalOID() <= 0)
    throw std::invalid_argument("an item without GUID or journal");
  item.SetHandled(value.at("handled").get<bool>());
  item.SetAttempts(value.at("attempts").get<std::int32_t>());
  item.SetFirstQueued(value.at("firstQueued").get<std::int64_t>());
  item.SetMissedStartups(value.at("missedStartups").get<std::int32_t>());
  item.SetTold(value.at("told").get<bool>());
  // ToJson does not write the durable flag. Everything on disk was stored as durable, so the flag
  // is restored here.
  item.SetDurable(true);
  return item;
}

std::string StampNow() {
  // Date digits, a dash, then time digits, so damaged files set aside in different seconds get
  // different names.
  return FormatDateTime("yyyymmdd-hhnnss", Now(), windows::GetFormatSettings());
}

}  // namespace

std::filesystem::path TEmailJournalStore::DefaultFile() {
  return windows::UserDataFolder() / "Kavex" / "KavexOffice" / "SentEmailQueue.json";
}

TEmailJournalStoreContents TEmailJournalStore::Load() {
  TEmailJournalStoreContents contents;
  // The read is outside the try, so whatever ReadFileText throws reaches the caller. An empty
  // optional means there is no file, which gives empty contents and no damage.
  const std::optional<std::string> text = windows::ReadFileText(FFile);
  if (!text) return contents;
  try {
    const Json document = Json::parse(*text);
    if (document.at("version").get<int>() != kStoreVersion)
      throw std::invalid_argument("an unknown version");
    for (const Json& value : document.at("items")) {
      TQueEmailItem item = FromJson(value);
      // Handled items are filtered out so they are never retried after a restart.
      if (!item.Handled()) contents.Items.push_back(std::move(item));
    }
  } catch (const std::exception& error) {
    // Items parsed before the failure are dropped, so a half-read file yields nothing rather than
    // a partial queue.
    contents.Items.clear();
    contents.Damage = error.what();
    std::filesystem::path aside = FFile;
    aside += ".damaged-" + StampNow();
    std::error_code failed;
    // This overload reports through the error_code instead of throwing. On failure SetAside stays
    // empty and the damaged file stays where it is.
    std::filesystem::rename(FFile, aside, failed);
    if (!failed) contents.SetAside = aside;
  }
  return contents;
}

void TEmailJournalStore::Save(TQueEmailItemList& aList) {
  Json items = Json::array();
  for (int index = 0; index < aList.Count(); ++index) {
    const TQueEmailItem& item = aList.Items(index);
    // Only waiting items are written, so handled and dropped ones disappear from disk at the first
    // save after they change.
    if (item.Waiting()) items.push_back(ToJson(item));
  }
  const Json document{{"version", kStoreVersion}, {"items", std::move(items)}};
  // The file lives in a subfolder of the user's data folder, which may not exist yet.
  windows::CreatePrivateFolder(FFile.parent_path());
  // The whole document is written with one-space indentation and a trailing newline, and mode 0600
  // gives read and write to the owner only.
  windows::ReplaceFileText(FFile, document.dump(1) + "\n", windows::ReplaceMode{0600, false});
}

}  // namespace kavex
