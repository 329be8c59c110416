// The .reg text reader and writer.
#include "platform/windows/registry/RegistryText.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "platform/windows/registry/WindowsNames.h"

namespace kavex::platform::windows {
namespace {

// The first non-blank line must equal this text exactly after trimming. Output always starts with
// it.
constexpr std::string_view kHeader = "Windows Registry Editor Version 5.00";
// Output uses CRLF line ends. The reader accepts both LF and CRLF.
constexpr std::string_view kLineEnd = "\r\n";
// regedit wraps hex data after the comma that brings a line to this length.
constexpr size_t kHexLineLimit = 77;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimLeft(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  return s;
}

std::string_view Trim(std::string_view s) {
  s = TrimLeft(s);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  // Compares only the prefix and ignores letter case, so "DWORD:1" and "Hkey_Current_User\X" both
  // match.
  return s.size() >= prefix.size() && SameName(s.substr(0, prefix.size()), prefix);
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A number of 1 to maxDigits hex digits, the whole of text.
std::optional<uint32_t> ParseHex(std::string_view text, size_t maxDigits) {
  // Allowing at most 8 digits keeps the value inside uint32_t, so the shifts below cannot lose
  // digits. "" and "123456789" return no value.
  if (text.empty() || text.size() > maxDigits) return std::nullopt;
  uint32_t value = 0;
  for (char c : text) {
    const int digit = HexDigit(c);
    if (digit < 0) return std::nullopt;
    value = (value << 4) | static_cast<uint32_t>(digit);
  }
  return value;
}

class Parser {
 public:
  Parser(std::string_view text, RegistryRoot root, std::string_view sourceName)
      : text_(text),
        rootName_(RootName(root)),
        source_(sourceName),
        hive_(std::string(rootName_)) {}

  RegistryKeyNode Run() {
    // Skips a UTF-8 byte order mark at the very start of the text.
    if (text_.substr(0, 3) == "\xEF\xBB\xBF") text_.remove_prefix(3);
    std::string_view line;
    bool sawHeader = false;
    while (NextLine(line)) {
      const std::string_view trimmed = Trim(line);
      if (!sawHeader) {
        // Blank lines before the header are skipped. Any other first line fails.
        if (trimmed.empty()) continue;
        if (trimmed == "REGEDIT4") Fail("REGEDIT4 files are not supported, only version 5.00");
        if (trimmed != kHeader) Fail("the first line must be \"" + std::string(kHeader) + "\"");
        sawHeader = true;
        continue;
      }
      // After the header, blank lines and lines whose trimmed text starts with ';' are comments.
      if (trimmed.empty() || trimmed.front() == ';') continue;
      if (trimmed.front() == '[') {
        Section(trimmed);
      } else if (trimmed.front() == '"' || trimmed.front() == '@') {
        Value(trimmed);
      } else {
        Fail("unexpected text");
      }
    }
    return std::move(hive_);
  }

 private:
  bool NextLine(std::string_view& line) {
    // A text ending in "\n" yields no extra empty last line.
    if (pos_ >= text_.size()) return false;
    const size_t end = text_.find('\n', pos_);
    line = text_.substr(pos_, end == std::string_view::npos ? std::string_view::npos : end - pos_);
    pos_ = end == std::string_view::npos ? text_.size() : end + 1;
    // Lines are split at '\n', and a single '\r' before it is dropped.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Hex continuation lines also pass through here, so an error reports the number of the line
    // being read.
    ++lineNumber_;
    return true;
  }

  [[noreturn]] void Fail(const std::string& reason) const {
    throw ERegistryFileError(std::string(source_), lineNumber_, reason);
  }

  void Section(std::string_view line) {
    if (line.size() < 2 || line.back() != ']') Fail("a key line must end with \"]\"");
    // Strips the brackets. A leading '-', as in "[-HKEY_CURRENT_USER\A]", asks for key A to be
    // deleted.
    std::string_view path = line.substr(1, line.size() - 2);
    const bool deletion = !path.empty() && path.front() == '-';
    if (deletion) path.remove_prefix(1);
    // The path must start with this hive's root name in any letter case, followed by nothing or a
    // backslash. "HKEY_CURRENT_USERX" and the other hive's keys fail.
    if (!StartsWithNoCase(path, rootName_) ||
        (path.size() > rootName_.size() && path[rootName_.size()] != '\\')) {
      Fail("the key is not in " + std::string(rootName_));
    }
    // Removes the root name and its backslash. The min handles the bare root, which has no
    // backslash after it.
    path.remove_prefix(std::min(path.size(), rootName_.size() + 1));
    const std::optional<std::vector<std::string>> names = SplitKeyPath(path);
    if (!names) Fail("invalid key name");
    // After a deletion line current_ stays null, so any value lines that follow fail until the
    // next key line.
    current_ = nullptr;
    if (!deletion) {
      // current_ points into hive_'s tree. Value lines never add or remove children, and the next
      // key line resets the pointer, so it stays valid while in use.
      current_ = &hive_.Create(*names);
      return;
    }
    if (names->empty()) Fail("the root of a hive cannot be deleted");
    std::vector<std::string> parent(names->begin(), names->end() - 1);
    // Deleting a missing key, or one under a missing parent, does nothing.
    if (RegistryKeyNode* node = hive_.Find(parent)) node->RemoveChild(names->back());
  }

  // A quoted text starting at line[at]; at moves past the closing quote.
  std::string Quoted(std::string_view line, size_t& at) const {
    std::string out;
    // line[at] is the opening quote, so reading starts one character after it.
    for (++at; at < line.size(); ++at) {
      const char c = line[at];
      if (c == '"') {
        ++at;
        return out;
      }
      // Control characters other than tab are refused before escapes are handled.
      if (static_cast<unsigned char>(c) < 0x20 && c != '\t') Fail("control character in a text");
      if (c == '\\') {
        if (at + 1 >= line.size() || (line[at + 1] != '\\' && line[at + 1] != '"')) {
          Fail("unknown escape in a text (only \\\\ and \\\" are allowed)");
        }
        ++at;
      }
      out += line[at];
    }
    // Strings cannot span lines. Reaching the end of the line without a closing quote fails.
    Fail("a text has no closing quote");
  }

  void Value(std::string_view line) {
    if (current_ == nullptr) Fail("a value outside of a key");
    size_t at = 0;
    std::string name;
    if (line.front() == '@') {
      // "@" is the key's default value and is stored under the empty name.
      at = 1;
    } else {
      name = Quoted(line, at);
    }
    std::string_view rest = TrimLeft(line.substr(at));
    if (rest.empty() || rest.front() != '=') Fail("\"=\" expected after the value name");
    rest = Trim(rest.substr(1));
    // A line like "name"=- deletes the value. Deleting a missing value is ignored.
    if (rest == "-") {
      current_->RemoveValue(name);
      return;
    }
    current_->SetValue(name, Data(rest));
  }

  RegistryValue Data(std::string_view rest) {
    if (!rest.empty() && rest.front() == '"') {
      size_t at = 0;
      const std::string text = Quoted(rest, at);
      // The string must be all that follows "=": "\"x\" y" fails.
      if (!Trim(rest.substr(at)).empty()) Fail("unexpected text after a string");
      try {
        return StringValue(text);
      } catch (const std::invalid_argument&) {
        Fail("a string is not valid UTF-8");
      }
    }
    if (StartsWithNoCase(rest, "dword:")) {
      // The hex digits must come directly after "dword:". For example, dword:1 gives 1 and
      // dword:0000000a gives 10.
      const std::optional<uint32_t> number = ParseHex(rest.substr(6), 8);
      if (!number) Fail("a dword needs 1 to 8 hex digits");
      return DWordValue(*number);
    }
    if (StartsWithNoCase(rest, "hex")) {
      rest.remove_prefix(3);
      // A plain "hex:" means REG_BINARY. "hex(b):" stores type 0xb, parsed as up to 8 hex digits.
      uint32_t type = regtype::kBinary;
      if (!rest.empty() && rest.front() == '(') {
        const size_t close = rest.find(')');
        const std::optional<uint32_t> number =
            close == std::string_view::npos ? std::nullopt : ParseHex(rest.substr(1, close - 1), 8);
        if (!number) Fail("invalid hex(type) value type");
        type = *number;
        // Removes everything through ')'. close is known to be found here, because ParseHex would
        // otherwise have failed.
        rest.remove_prefix(close + 1);
      }
      if (rest.empty() || rest.front() != ':') Fail("\":\" expected after hex");
      return RegistryValue{type, HexBytes(rest.substr(1))};
    }
    Fail("unknown value type");
  }

  // Comma-separated hex bytes, continued on the next lines while a line ends with "\".
  std::vector<uint8_t> HexBytes(std::string_view first) {
    // Each trailing backslash is removed and the next line's trimmed text appended: "01,02,\"
    // followed by "  03" becomes "01,02,03".
    std::string data(Trim(first));
    while (!data.empty() && data.back() == '\\') {
      data.pop_back();
      std::string_view next;
      if (!NextLine(next)) Fail("hex data continued past the end of the file");
      data += Trim(next);
    }
    std::vector<uint8_t> bytes;
    std::string_view rest = data;
    // Empty data gives no bytes, so "hex:" stores a zero-length value.
    while (!rest.empty()) {
      const size_t comma = rest.find(',');
      const std::string_view token = Trim(rest.substr(0, comma));
      // Each token must be 1 or 2 hex digits. A single trailing comma is tolerated, but "01,,02"
      // fails on its empty token.
      const std::optional<uint32_t> byte = ParseHex(token, 2);
      if (!byte) Fail("invalid hex byte \"" + std::string(token) + "\"");
      bytes.push_back(static_cast<uint8_t>(*byte));
      if (comma == std::string_view::npos) break;
      rest = Trim(rest.substr(comma + 1));
    }
    return bytes;
  }

  // text_, rootName_ and source_ are views. The caller's text and source name must outlive the
  // Parser, as they do within ParseRegistryText.
  std::string_view text_;
  std::string_view rootName_;
  std::string_view source_;
  RegistryKeyNode hive_;
  // The key that value lines go to. It is null before the first key line and after a deletion
  // line.
  RegistryKeyNode* current_ = nullptr;
  size_t pos_ = 0;
  int lineNumber_ = 0;
};

void AppendQuoted(std::string& out, std::string_view text) {
  out += '"';
  for (char c : text) {
    // Escapes exactly the two characters Quoted accepts after a backslash, so written text reads
    // back the same.
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  out += '"';
}

// The text of a REG_SZ when it can be written between quotes and read back to the same bytes.
std::optional<std::string> QuotableString(const RegistryValue& value) {
  const std::vector<uint8_t>& data = value.data;
  // Only a REG_SZ of even length ending in a UTF-16 NUL can be written as a quoted string.
  // REG_EXPAND_SZ and other strings fall through to hex(type).
  if (value.type != regtype::kString || data.size() < 2 || data.size() % 2 != 0)
    return std::nullopt;
  if (data[data.size() - 2] != 0 || data[data.size() - 1] != 0) return std::nullopt;
  const std::span<const uint8_t> units(data.data(), data.size() - 2);
  std::string text = Utf16LeToUtf8(units, false);
  for (char c : text) {
    if (static_cast<unsigned char>(c) < 0x20 && c != '\t') return std::nullopt;
  }
  // If decoding and re-encoding does not give back the same bytes, the value is written as hex, so
  // export followed by import keeps it unchanged.
  if (Utf8ToUtf16Le(text) != std::vector<uint8_t>(units.begin(), units.end())) return std::nullopt;
  return text;
}

void AppendHex(std::string& out, size_t lineLength, const std::vector<uint8_t>& bytes) {
  char digits[3];
  for (size_t i = 0; i < bytes.size(); ++i) {
    // Writes two lowercase hex digits per byte. The 3-byte buffer holds them plus the terminating
    // NUL.
    std::snprintf(digits, sizeof digits, "%02x", bytes[i]);
    out += digits;
    if (i + 1 == bytes.size()) break;
    out += ',';
    // Each byte adds "xx,", which is 3 characters. lineLength counts from the start of the value
    // line, so the name and prefix count toward the limit.
    lineLength += 3;
    // With the prefix "@=hex:" (6 characters), the 24th byte brings the line to 78 characters. A
    // backslash, CRLF and a two-space indent follow, and the count restarts at 2.
    if (lineLength >= kHexLineLimit) {
      out += "\\";
      out += kLineEnd;
      out += "  ";
      lineLength = 2;
    }
  }
}

void AppendValue(std::string& out, const RegistryKeyNode::NamedValue& entry) {
  const size_t lineStart = out.size();
  // An empty name is written as @, matching how the reader stores the default value.
  if (entry.name.empty()) {
    out += '@';
  } else {
    AppendQuoted(out, entry.name);
  }
  out += '=';
  const RegistryValue& value = entry.value;
  if (std::optional<std::string> text = QuotableString(value)) {
    AppendQuoted(out, *text);
  } else if (value.type == regtype::kDWord && value.data.size() == 4) {
    char digits[16];
    const uint32_t number = value.data[0] | (value.data[1] << 8) | (value.data[2] << 16) |
                            (static_cast<uint32_t>(value.data[3]) << 24);
    // Pads to 8 digits: 1 becomes "dword:00000001", 14 characters plus NUL inside the 16-byte
    // buffer.
    std::snprintf(digits, sizeof digits, "dword:%08x", number);
    out += digits;
  } else {
    char prefix[24];
    if (value.type == regtype::kBinary) {
      std::snprintf(prefix, sizeof prefix, "hex:");
    } else {
      // The type is printed in lowercase hex without padding, as in "hex(b):", which the reader's
      // ParseHex reads back.
      std::snprintf(prefix, sizeof prefix, "hex(%x):", value.type);
    }
    out += prefix;
    // Passes the length of the line so far, so wrapping accounts for the name and prefix.
    AppendHex(out, out.size() - lineStart, value.data);
  }
  out += kLineEnd;
}

// Writes the key line, its values and a blank line, then each child depth-first in children_ order
// under its full path.
void AppendKey(std::string& out, const RegistryKeyNode& key, const std::string& path) {
  out += '[';
  out += path;
  out += ']';
  out += kLineEnd;
  for (const RegistryKeyNode::NamedValue& entry : key.Values()) AppendValue(out, entry);
  out += kLineEnd;
  for (const RegistryKeyNode& child : key.Children()) {
    // Child paths extend the parent's path: "HKEY_CURRENT_USER" then "HKEY_CURRENT_USER\Software".
    AppendKey(out, child, path + "\\" + child.Name());
  }
}

}  // namespace

// The message reads "file, line N: reason". file_ and line_ keep the two parts separately.
ERegistryFileError::ERegistryFileError(std::string file, int line, const std::string& reason)
    : ERegistryException(file + ", line " + std::to_string(line) + ": " + reason),
      file_(std::move(file)),
      line_(line) {}

RegistryKeyNode ParseRegistryText(std::string_view text, RegistryRoot root,
                                  std::string_view sourceName) {
  return Parser(text, root, sourceName).Run();
}

std::string FormatRegistryText(const RegistryKeyNode& hive) {
  std::string out(kHeader);
  out += kLineEnd;
  out += kLineEnd;
  // The root node's name becomes the first key path. Parser names its hive after the root, so
  // parsed hives format back under the same root name.
  AppendKey(out, hive, hive.Name());
  return out;
}

}  // namespace kavex::platform::windows
