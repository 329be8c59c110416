// Conversions between HTML and plain-text mail bodies.
#include "platform/outlook/HtmlText.h"

#include <cctype>
#include <cstdint>

#include "runtime/Utf8.h"

namespace kavex::platform::outlook {

namespace {

// This is HTML's whitespace set; vertical tab is not in it, unlike std::isspace.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// These tags end the current line whether opened or closed; the 22 names are scanned one by one.
bool isBlockTag(const std::string& name) {
  static constexpr std::string_view blocks[] = {
      "p",  "div", "tr", "li", "ul",  "ol",      "table", "blockquote", "h1", "h2",   "h3",
      "h4", "h5",  "h6", "hr", "pre", "address", "dl",    "dt",         "dd", "body", "html"};
  for (std::string_view block : blocks) {
    if (name == block) return true;
  }
  return false;
}

// Decodes the character reference at text[pos] == '&'; answers false (nothing consumed) when it
// is none. A reference is at most ten characters long, so only those are looked at: searching the
// rest of the body for its ';' would make a body full of '&' quadratic.
bool decodeReference(std::string_view text, std::size_t& pos, std::string& out) {
  constexpr std::size_t kLongest = 10;
  // The window is '&' plus up to ten more characters, so the name between '&' and ';' is at most
  // nine long. In "&hellip;" the ';' is found at index 7.
  const std::size_t length = text.substr(pos, kLongest + 1).find(';');
  if (length == std::string_view::npos) return false;
  const std::size_t end = pos + length;
  const std::string_view name = text.substr(pos + 1, end - pos - 1);
  char32_t cp = 0;
  // Numeric references: "&#169;" gives 169 and "&#x20AC;" gives 0x20AC.
  if (name.size() > 1 && name[0] == '#') {
    const bool hex = name[1] == 'x' || name[1] == 'X';
    const std::string_view digits = name.substr(hex ? 2 : 1);
    if (digits.empty()) return false;
    std::uint32_t value = 0;
    for (char c : digits) {
      const int d = std::isdigit(static_cast<unsigned char>(c))
                        ? c - '0'
                        : (hex && std::isxdigit(static_cast<unsigned char>(c))
                               ? std::tolower(static_cast<unsigned char>(c)) - 'a' + 10
                               : -1);
      if (d < 0) return false;
      value = value * (hex ? 16 : 10) + static_cast<std::uint32_t>(d);
      // Checking after each digit keeps value from overflowing and refuses anything past U+10FFFF.
      if (value > 0x10FFFF) return false;
    }
    cp = value == 0 ? kReplacementChar : value;
  } else {
    // Only these twelve names are known; any other, such as "&eacute;", stays as literal text.
    // "&nbsp;" decodes to a plain space.
    static constexpr struct {
      std::string_view name;
      char32_t cp;
    } named[] = {{"amp", '&'},     {"lt", '<'},       {"gt", '>'},       {"quot", '"'},
                 {"apos", '\''},   {"nbsp", ' '},     {"copy", 0xA9},    {"reg", 0xAE},
                 {"euro", 0x20AC}, {"ndash", 0x2013}, {"mdash", 0x2014}, {"hellip", 0x2026}};
    bool found = false;
    for (const auto& entry : named) {
      if (name == entry.name) {
        cp = entry.cp;
        found = true;
        break;
      }
    }
    if (!found) return false;
  }
  AppendUtf8(out, cp);
  // pos moves past the ';'. On false it is left untouched, so the caller copies the '&' as text.
  pos = end + 1;
  return true;
}

// Gathers the plain text with CRLF line ends, keeping at most one space between words and none
// before a line end or tab.
class TextBuilder {
 public:
  void Text(std::string_view piece) { out_.append(piece); }
  void Space() {
    if (!out_.empty() && !isSpace(out_.back())) out_.push_back(' ');
  }
  void LineBreak() {
    trimTrailingSpaces();
    out_.append("\r\n");
  }
  // Ends the current line unless the text already is at a line start.
  void EndLine() {
    trimTrailingSpaces();
    // Unlike LineBreak, this never adds a blank line, while "<br><br>" does leave an empty line.
    if (!out_.empty() && out_.back() != '\n') out_.append("\r\n");
  }
  void Tab() {
    trimTrailingSpaces();
    // A cell at the start of a line gets no tab, so the first column has no leading tab.
    if (!out_.empty() && out_.back() != '\n') out_.push_back('\t');
  }
  // A position right after a tab also counts as a line start, so whitespace after a cell opening
  // adds no space.
  bool AtLineStart() const { return out_.empty() || out_.back() == '\n' || out_.back() == '\t'; }
  std::string Finish() {
    std::size_t begin = 0;
    while (begin < out_.size() && isSpace(out_[begin])) ++begin;
    std::size_t end = out_.size();
    while (end > begin && isSpace(out_[end - 1])) --end;
    return out_.substr(begin, end - begin);
  }

 private:
  void trimTrailingSpaces() {
    while (!out_.empty() && out_.back() == ' ') out_.pop_back();
  }
  std::string out_;
};

// The needle must already be lower case, since only text is lowered.
std::size_t findIgnoringCase(std::string_view text, std::size_t from, std::string_view needle) {
  for (std::size_t i = from; i + needle.size() <= text.size(); ++i) {
    std::size_t k = 0;
    while (k < needle.size() &&
           std::tolower(static_cast<unsigned char>(text[i + k])) == needle[k]) {
      ++k;
    }
    if (k == needle.size()) return i;
  }
  return std::string_view::npos;
}

// The end of the tag starting at text[pos] == '<' (the index after '>'), quotes respected.
std::size_t tagEnd(std::string_view text, std::size_t pos) {
  char quote = 0;
  // A '>' inside a quoted attribute value does not end the tag. A tag that never closes runs to
  // the end of the text.
  for (std::size_t i = pos + 1; i < text.size(); ++i) {
    const char c = text[i];
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      return i + 1;
    }
  }
  return text.size();
}

}  // namespace

std::string HtmlToText(std::string_view html) {
  TextBuilder out;
  int preDepth = 0;
  std::size_t pos = 0;
  while (pos < html.size()) {
    const char c = html[pos];
    if (c == '<') {
      // Comments are skipped whole; an unclosed comment swallows the rest of the body.
      if (html.substr(pos, 4) == "<!--") {
        const std::size_t close = html.find("-->", pos + 4);
        pos = close == std::string_view::npos ? html.size() : close + 3;
        continue;
      }
      const std::size_t end = tagEnd(html, pos);
      std::size_t nameBegin = pos + 1;
      const bool closing = nameBegin < end && html[nameBegin] == '/';
      if (closing) ++nameBegin;
      std::size_t nameEnd = nameBegin;
      // The name is the run of letters and digits after "<" or "</", so "<br/>" gives "br" and
      // "<!DOCTYPE" gives an empty name.
      while (nameEnd < end && (std::isalnum(static_cast<unsigned char>(html[nameEnd])) != 0)) {
        ++nameEnd;
      }
      const std::string name = lower(html.substr(nameBegin, nameEnd - nameBegin));
      pos = end;
      if (name.empty()) continue;  // "<!DOCTYPE ...>", "<?xml ...?>", a stray "<"
      if (!closing && (name == "head" || name == "script" || name == "style" || name == "title")) {
        // The content of these elements is dropped up to the matching close tag, or to the end
        // when there is none.
        const std::size_t close = findIgnoringCase(html, pos, "</" + name);
        pos = close == std::string_view::npos ? html.size() : tagEnd(html, close);
        continue;
      }
      if (name == "br") {
        out.LineBreak();
      } else if (name == "td" || name == "th") {
        if (!closing) out.Tab();
      } else if (isBlockTag(name)) {
        out.EndLine();
        // preDepth counts nested pre elements, and a stray closing tag never takes it below zero.
        if (name == "pre") preDepth += closing ? (preDepth > 0 ? -1 : 0) : 1;
      }
      continue;
    }
    if (c == '&') {
      std::string decoded;
      // A '&' that is no known reference falls through and is copied as text.
      if (decodeReference(html, pos, decoded)) {
        out.Text(decoded);
        continue;
      }
    }
    if (isSpace(c) && preDepth == 0) {
      // Outside pre, any run of whitespace becomes one space, and none at a line start.
      if (!out.AtLineStart()) out.Space();
      ++pos;
      continue;
    }
    // Inside pre, LF becomes CRLF and CR is dropped, so "\r\n" and "\n" each give one line break.
    // Spaces and tabs fall through and are copied as they are.
    if (c == '\n' && preDepth > 0) {
      out.LineBreak();
      ++pos;
      continue;
    }
    if (c == '\r' && preDepth > 0) {
      ++pos;
      continue;
    }
    // Whole characters only: a body cut inside one, or bytes that are no UTF-8, give U+FFFD.
    const std::size_t begin = pos;
    // NextUtf8CodePoint advances pos past one character.
    const char32_t cp = NextUtf8CodePoint(html, pos);
    if (cp == kReplacementChar) {
      std::string replacement;
      AppendUtf8(replacement, cp);
      out.Text(replacement);
    } else {
      out.Text(html.substr(begin, pos - begin));
    }
  }
  return out.Finish();
}

// Escapes &, <, > and " and turns every line break into "<br>" inside a minimal HTML document.
std::string TextToHtml(std::string_view text) {
  std::string html = "<html><body>";
  for (std::size_t pos = 0; pos < text.size(); ++pos) {
    const char c = text[pos];
    switch (c) {
      case '&':
        html += "&amp;";
        break;
      case '<':
        html += "&lt;";
        break;
      case '>':
        html += "&gt;";
        break;
      case '"':
        html += "&quot;";
        break;
      case '\r':
        // "\r\n" counts as one break, and a lone CR also gives one.
        if (pos + 1 < text.size() && text[pos + 1] == '\n') ++pos;
        html += "<br>\r\n";
        break;
      case '\n':
        html += "<br>\r\n";
        break;
      default:
        html.push_back(c);
    }
  }
  html += "</body></html>";
  return html;
}

}  // namespace kavex::platform::outlook
