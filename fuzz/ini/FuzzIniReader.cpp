// Fuzzes the INI reader: reading keeps every byte, and a write changes only the entry written.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/windows/ini/IniDocument.h"
#include "platform/windows/registry/WindowsNames.h"

using namespace kavex::platform::windows;

namespace {

// Keeps the section and key spelled as the document listed them, so later reads use that same
// text, together with the value Read gave before any write.
struct Entry {
  std::string section;
  std::string key;
  std::optional<std::string> value;
};
using Entries = std::map<std::pair<std::string, std::string>, Entry>;

// Every entry the reading rules can reach: first matching section, first matching key.
Entries Reachable(const IniDocument& document) {
  Entries entries;
  for (const std::string& section : document.SectionNames()) {
    for (const std::string& key : document.KeyNames(section)) {
      // Entries are keyed by upper-cased names, so "Mail"/"key" and "MAIL"/"KEY" share one id; the
      // count check keeps the first one listed, matching the first-match reading rule.
      const auto id = std::make_pair(UpperCaseName(section), UpperCaseName(key));
      if (entries.count(id) == 0) entries[id] = Entry{section, key, document.Read(section, key)};
    }
  }
  return entries;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  IniDocument document = IniDocument::Parse(text);
  if (document.Text() != text) std::abort();
  const Entries before = Reachable(document);

  const std::vector<std::string> sections = document.SectionNames();
  // Picks an existing section by size modulo the count: with 3 sections and 10 input bytes, index
  // 1 is chosen. With no sections, the write goes to a new "Fuzz" section.
  const std::string section = sections.empty() ? "Fuzz" : sections[size % sections.size()];
  const std::string key = "FuzzKey";
  try {
    document.Write(section, key, "v1");
  } catch (const EIniFileError&) {
    return 0;  // a section name the file holds but a write refuses (a NUL in it)
  }
  if (document.Read(section, key) != "v1") std::abort();
  // Parsing the written text again must give the same text and the new value, so the write must
  // not depend on in-memory state alone.
  const IniDocument reread = IniDocument::Parse(document.Text());
  if (reread.Text() != document.Text() || reread.Read(section, key) != "v1") std::abort();

  const auto written = std::make_pair(UpperCaseName(section), UpperCaseName(key));
  for (const auto& [id, entry] : before) {
    // The written entry may have existed before; its value has changed, so it is skipped.
    if (id == written) continue;
    if (document.Read(entry.section, entry.key) != entry.value) std::abort();
  }
  // The key was just written, so DeleteKey must report that it found it.
  if (!document.DeleteKey(section, key)) std::abort();
  const IniDocument afterDelete = IniDocument::Parse(document.Text());
  const Entries left = Reachable(afterDelete);
  // Checked on a fresh parse of the text: after the delete, every other entry must still be
  // reachable and hold its old value.
  for (const auto& [id, entry] : before) {
    if (id == written) continue;
    const auto now = left.find(id);
    if (now == left.end() || now->second.value != entry.value) std::abort();
  }
  return 0;
}
