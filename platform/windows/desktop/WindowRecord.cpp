// Window records: "key value" lines, names and titles escaped so each stays on its line.
#include "platform/windows/desktop/WindowRecord.h"

#include <charconv>
#include <cstdio>
#include <map>

#include "platform/windows/desktop/DesktopError.h"
#include "platform/windows/desktop/TextRules.h"

namespace kavex::platform::windows::desktop {

namespace {

constexpr std::string_view kMagic = "kavex-window 1";
// First line of every record; ParseRecord accepts text only when it starts with this string
// followed directly by a newline.
constexpr std::size_t kMaxRecordBytes = 1024 * 1024;

// Succeeds only when from_chars consumes the whole non-empty text: "12x" in base 10 stops at 'x'
// and fails, and a value too large for T sets an error code and fails.
template <typename T>
bool ParseNumber(std::string_view text, T& value, int base) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

}  // namespace

// The name is the record prefix "w" followed by the handle as eight lowercase hex digits, so
// handle 0x1a2b gives "w00001a2b"; the 16-byte buffer holds those nine characters and the
// terminator.
std::string RecordFileName(HWND hwnd) {
  char name[16];
  std::snprintf(name, sizeof name, "w%08x", static_cast<unsigned>(hwnd));
  return name;
}

std::optional<HWND> HandleFromRecordFileName(std::string_view name) {
  // Only the exact shape RecordFileName produces passes: nine characters, the prefix, then eight
  // characters that must all parse as hex; handle 0 is refused.
  if (name.size() != 9 || name.substr(0, 1) != kRecordPrefix) return std::nullopt;
  HWND hwnd = 0;
  if (!ParseNumber(name.substr(1), hwnd, 16) || hwnd == 0) return std::nullopt;
  return hwnd;
}

bool IsEndpointName(std::string_view name) {
  // A valid endpoint name is "p" followed by 1 to 23 lowercase hex digits; uppercase letters or
  // any other character make it invalid.
  if (name.size() < 2 || name.size() > 24 || name.front() != 'p') return false;
  for (const char c : name.substr(1)) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

std::string FormatRecord(const WindowRecord& record) {
  std::string text(kMagic);
  // The hwnd value reuses the file name without its prefix, so it is always eight hex digits and
  // ParseRecord reads it back in base 16.
  text += "\nhwnd " + RecordFileName(record.hwnd).substr(1);
  text += "\npid " + std::to_string(record.pid);
  text += "\nstart " + std::to_string(record.processStart);
  text += "\nthread " + std::to_string(record.threadId);
  text += "\nendpoint " + record.endpoint;
  text += "\nclass " + EscapeField(record.className);
  text += "\ntitle " + EscapeField(record.title);
  text += "\n";
  return text;
}

// The final newline is required so that every line, the last one included, ends in '\n' and the
// splitting loop below always finds one.
std::optional<WindowRecord> ParseRecord(std::string_view text) {
  if (text.substr(0, kMagic.size()) != kMagic || text.size() == kMagic.size() ||
      text[kMagic.size()] != '\n' || text.back() != '\n') {
    return std::nullopt;
  }
  std::map<std::string_view, std::string_view> fields;
  std::string_view rest = text.substr(kMagic.size() + 1);
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end + 1);
    // The key ends at the first space; any later spaces belong to the value.
    const std::size_t space = line.find(' ');
    if (space == std::string_view::npos) return std::nullopt;
    // A repeated key makes the whole record invalid rather than letting one value overwrite the
    // other.
    if (!fields.emplace(line.substr(0, space), line.substr(space + 1)).second) return std::nullopt;
  }
  // Exactly seven distinct keys, the number FormatRecord writes; a missing or extra line fails
  // here.
  if (fields.size() != 7) return std::nullopt;
  WindowRecord record;
  const auto className = UnescapeField(fields["class"]);
  const auto title = UnescapeField(fields["title"]);
  // The pid must be positive; start and thread accept any value that fits their types.
  if (!ParseNumber(fields["hwnd"], record.hwnd, 16) || record.hwnd == 0 ||
      !ParseNumber(fields["pid"], record.pid, 10) || record.pid <= 0 ||
      !ParseNumber(fields["start"], record.processStart, 10) ||
      !ParseNumber(fields["thread"], record.threadId, 10) || !IsEndpointName(fields["endpoint"]) ||
      !className || !title) {
    return std::nullopt;
  }
  record.endpoint = std::string(fields["endpoint"]);
  record.className = *className;
  record.title = *title;
  return record;
}

void WriteRecord(const DesktopFolder& folder, const WindowRecord& record) {
  folder.WriteAtomically(RecordFileName(record.hwnd), FormatRecord(record));
}

std::optional<WindowRecord> ReadRecord(const DesktopFolder& folder, HWND hwnd) {
  std::optional<std::string> text;
  try {
    text = folder.Read(RecordFileName(hwnd), kMaxRecordBytes);
  } catch (const DesktopError&) {
    return std::nullopt;  // an unreadable record announces no window
  }
  if (!text) return std::nullopt;
  auto record = ParseRecord(*text);
  // A record whose hwnd field differs from the handle its file name was built from is treated as
  // absent.
  if (!record || record->hwnd != hwnd) return std::nullopt;
  return record;
}

void RemoveRecord(const DesktopFolder& folder, HWND hwnd) { folder.Remove(RecordFileName(hwnd)); }

std::vector<HWND> RecordedHandles(const DesktopFolder& folder) {
  std::vector<HWND> handles;
  // Files that share the prefix but fail HandleFromRecordFileName are skipped.
  for (const std::string& name : folder.Names(kRecordPrefix)) {
    if (const auto hwnd = HandleFromRecordFileName(name)) handles.push_back(*hwnd);
  }
  return handles;
}

}  // namespace kavex::platform::windows::desktop
