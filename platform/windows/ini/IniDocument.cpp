// Windows' private-profile rules over a line-for-line copy of the file.
#include "platform/windows/ini/IniDocument.h"

#include "platform/windows/registry/WindowsNames.h"

namespace kavex::platform::windows {
namespace {

// Only space, tab and vertical tab count as blanks; line text never holds CR or LF because Parse
// splits lines on them.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v'; }

// Narrows the view in place, so the result points into the caller's storage and lives only as long
// as it does; " \tkey " becomes "key".
std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// kOther covers a "[" line without "]" and a line without "=": such lines are kept byte for byte
// but never read, and they do not end a section.
enum class Kind { kBlank, kComment, kSection, kEntry, kOther };

struct Parsed {
  Kind kind = Kind::kOther;
  std::string_view name;   // section name or key
  std::string_view value;  // entry value, blanks and quotes removed
};

Parsed Classify(std::string_view text, bool first) {
  // The UTF-8 byte-order mark our editors may put first is not part of the first line.
  if (first && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  const std::string_view line = Trim(text);
  if (line.empty()) return {Kind::kBlank, {}, {}};
  if (line.front() == ';') return {Kind::kComment, {}, {}};
  if (line.front() == '[') {
    const size_t close = line.find(']');
    if (close == std::string_view::npos) return {Kind::kOther, {}, {}};
    // For "[ Main ] x" the name is "Main": text after the first "]" is dropped and the inside is
    // trimmed.
    return {Kind::kSection, Trim(line.substr(1, close - 1)), {}};
  }
  // The first "=" splits key from value, so "a=b=c" reads as key "a" with value "b=c", and "=x"
  // gives an empty key.
  const size_t equals = line.find('=');
  if (equals == std::string_view::npos) return {Kind::kOther, {}, {}};
  std::string_view value = Trim(line.substr(equals + 1));
  // Quotes go only when the same quote opens and closes and at least two characters are there: "x"
  // in double quotes gives x, a lone quote stays, and blanks inside the quotes are kept.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  return {Kind::kEntry, Trim(line.substr(0, equals)), value};
}

bool HasLineBreakOrNul(std::string_view s) {
  // The explicit length 3 is needed: a view built from the literal alone would end at the NUL and
  // never search for it.
  return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

void Refuse(const std::string& what) { throw EIniFileError("INI file: " + what); }

}  // namespace

// Splits at each CR LF, LF or lone CR and keeps each line's break bytes, so Text returns the input
// unchanged; a last line without a break gets an empty end, and empty input gives no lines.
IniDocument IniDocument::Parse(std::string_view text) {
  IniDocument document;
  size_t pos = 0;
  // Only the first break sets lineEnd_; a text with no break at all keeps the default CR LF.
  bool sawEnd = false;
  while (pos < text.size()) {
    const size_t end = text.find_first_of("\r\n", pos);
    Line line;
    if (end == std::string_view::npos) {
      line.text = std::string(text.substr(pos));
      pos = text.size();
    } else {
      line.text = std::string(text.substr(pos, end - pos));
      // "a\r\nb" gives line "a" ending "\r\n" and then line "b" ending ""; "a\n\r" gives two
      // breaks, the LF ending "a" and the CR ending an empty line.
      const size_t length =
          (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1;
      line.end = std::string(text.substr(end, length));
      pos = end + length;
      if (!sawEnd) {
        // A lone CR before a written line could join an LF after it into one line break.
        document.lineEnd_ = line.end == "\r" ? "\r\n" : line.end;
        sawEnd = true;
      }
    }
    document.lines_.push_back(std::move(line));
  }
  return document;
}

std::string IniDocument::Text() const {
  std::string text;
  for (const Line& line : lines_) {
    text += line.text;
    text += line.end;
  }
  return text;
}

// Every header counts, so a name that appears twice is listed twice.
std::vector<std::string> IniDocument::SectionNames() const {
  std::vector<std::string> names;
  for (size_t i = 0; i < lines_.size(); ++i) {
    const Parsed parsed = Classify(lines_[i].text, i == 0);
    if (parsed.kind == Kind::kSection) names.emplace_back(parsed.name);
  }
  return names;
}

std::optional<IniDocument::Range> IniDocument::FindSection(std::string_view section) const {
  const std::string_view wanted = Trim(section);
  for (size_t i = 0; i < lines_.size(); ++i) {
    const Parsed parsed = Classify(lines_[i].text, i == 0);
    if (parsed.kind != Kind::kSection || !SameName(parsed.name, wanted)) continue;
    size_t end = i + 1;
    while (end < lines_.size() && Classify(lines_[end].text, false).kind != Kind::kSection) ++end;
    return Range{i, end};
  }
  return std::nullopt;
}

// Looks only between the header and the range end, so entries before the first section are never
// found; the first match wins.
std::optional<size_t> IniDocument::FindKey(const Range& range, std::string_view key) const {
  const std::string_view wanted = Trim(key);
  for (size_t i = range.header + 1; i < range.end; ++i) {
    const Parsed parsed = Classify(lines_[i].text, false);
    if (parsed.kind == Kind::kEntry && SameName(parsed.name, wanted)) return i;
  }
  return std::nullopt;
}

bool IniDocument::SectionExists(std::string_view section) const {
  return FindSection(section).has_value();
}

std::vector<std::string> IniDocument::KeyNames(std::string_view section) const {
  std::vector<std::string> names;
  const std::optional<Range> range = FindSection(section);
  if (!range) return names;
  for (size_t i = range->header + 1; i < range->end; ++i) {
    const Parsed parsed = Classify(lines_[i].text, false);
    if (parsed.kind == Kind::kEntry) names.emplace_back(parsed.name);
  }
  return names;
}

// "key=" reads as an empty string, which differs from nullopt for a missing key or section.
std::optional<std::string> IniDocument::Read(std::string_view section, std::string_view key) const {
  const std::optional<Range> range = FindSection(section);
  if (!range) return std::nullopt;
  const std::optional<size_t> line = FindKey(*range, key);
  if (!line) return std::nullopt;
  return std::string(Classify(lines_[*line].text, false).value);
}

// Each inserted line ends with lineEnd_, so a line appended at the end leaves the file ending in a
// line break.
void IniDocument::Insert(size_t at, std::string text) {
  // The line before gets a line break when it had none (it was the file's last line).
  if (at > 0 && lines_[at - 1].end.empty()) lines_[at - 1].end = lineEnd_;
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), Line{std::move(text), lineEnd_});
}

// Removes the half-open range [from, to).
void IniDocument::Erase(size_t from, size_t to) {
  lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(from),
               lines_.begin() + static_cast<std::ptrdiff_t>(to));
  // A lone CR left before an empty LF line would read as one CR LF: the two lines would become one.
  if (from > 0 && from < lines_.size() && lines_[from - 1].end == "\r" &&
      lines_[from].text.empty() && lines_[from].end == "\n") {
    lines_[from - 1].end = "\r\n";
  }
}

// Line breaks and NUL are checked on the untrimmed texts, the other rules on trimmed names;
// key.front() is reached only after the empty check because Refuse throws.
void IniDocument::CheckEntry(std::string_view section, std::string_view key,
                             std::string_view value) {
  if (HasLineBreakOrNul(section) || HasLineBreakOrNul(key) || HasLineBreakOrNul(value)) {
    Refuse("a section, key or value cannot hold a line break or a NUL character");
  }
  section = Trim(section);
  key = Trim(key);
  if (section.find(']') != std::string_view::npos) Refuse("a section name cannot hold \"]\"");
  if (key.empty()) Refuse("a key cannot be empty");
  if (key.find('=') != std::string_view::npos) Refuse("a key cannot hold \"=\"");
  if (key.front() == ';' || key.front() == '[') Refuse("a key cannot start with \";\" or \"[\"");
}

// Validation comes first, so a refused entry leaves the lines untouched; the trims are repeated
// because CheckEntry trimmed only its own copies.
void IniDocument::Write(std::string_view section, std::string_view key, std::string_view value) {
  CheckEntry(section, key, value);
  section = Trim(section);
  key = Trim(key);

  const std::optional<Range> range = FindSection(section);
  if (!range) {
    // A missing section is appended as a header plus one entry, with no blank line before it.
    Insert(lines_.size(), "[" + std::string(section) + "]");
    Insert(lines_.size(), std::string(key) + "=" + std::string(value));
    return;
  }
  if (const std::optional<size_t> line = FindKey(*range, key)) {
    Line& existing = lines_[*line];
    // The key keeps the file's spelling, trimmed, and the old value and any blanks around "=" are
    // replaced: "  Path = old" becomes "Path=new".
    existing.text = std::string(Classify(existing.text, false).name) + "=" + std::string(value);
    // A rewritten last line gets lineEnd_, as an inserted line would.
    if (existing.end.empty()) existing.end = lineEnd_;
    return;
  }
  // Steps back over trailing blank lines, but not over comments, so the key follows the last
  // non-blank line: header 3, entries 4 and 5, blanks 6 and 7, next header 8 puts it at 6.
  size_t after = range->end;
  while (after > range->header + 1 &&
         Classify(lines_[after - 1].text, false).kind == Kind::kBlank) {
    --after;
  }
  Insert(after, std::string(key) + "=" + std::string(value));
}

// Removes only the first matching line; a later duplicate key then becomes the one Read finds.
bool IniDocument::DeleteKey(std::string_view section, std::string_view key) {
  const std::optional<Range> range = FindSection(section);
  if (!range) return false;
  const std::optional<size_t> line = FindKey(*range, key);
  if (!line) return false;
  Erase(*line, *line + 1);
  return true;
}

// Removes the header and every line up to the next header, comments and blank lines included; a
// later section of the same name stays.
bool IniDocument::EraseSection(std::string_view section) {
  const std::optional<Range> range = FindSection(section);
  if (!range) return false;
  Erase(range->header, range->end);
  return true;
}

}  // namespace kavex::platform::windows
