// Writing and reading the comma list of text items.
#include "src/itemdata/CommaList.h"

#include <algorithm>

namespace kavex {

namespace {

constexpr char kQuote = '"';
constexpr char kDelimiter = ',';

// NUL is not counted as blank, but ReadCommaList cuts the text at the first NUL, so no NUL reaches
// this test there.
bool IsBlank(char c) {
  const auto code = static_cast<unsigned char>(c);
  return code >= 1 && code <= 32;
}

// An empty item needs no quotes, so it is written bare: {"a","","b"} gives a,,b.
bool NeedsQuotes(std::string_view aItem) {
  return std::any_of(aItem.begin(), aItem.end(),
                     [](char c) { return c == kQuote || c == kDelimiter || IsBlank(c); });
}

void AppendQuoted(std::string& aOut, std::string_view aItem) {
  aOut += kQuote;
  for (const char c : aItem) {
    // Each inner quote is doubled: a"b is written as "a""b".
    if (c == kQuote) aOut += kQuote;
    aOut += c;
  }
  aOut += kQuote;
}

// Reads the quoted item that starts at aPos (on its opening quote) and moves past its closing
// quote.
std::string ReadQuoted(std::string_view aText, std::size_t& aPos) {
  std::string item;
  ++aPos;
  while (aPos < aText.size()) {
    const char c = aText[aPos++];
    if (c != kQuote) {
      item += c;
    } else if (aPos < aText.size() && aText[aPos] == kQuote) {
      item += kQuote;
      ++aPos;
    } else {
      break;
    }
  }
  return item;
}

void SkipBlanks(std::string_view aText, std::size_t& aPos) {
  while (aPos < aText.size() && IsBlank(aText[aPos])) ++aPos;
}

}  // namespace

std::string WriteCommaList(const std::vector<std::string>& aItems) {
  // Written bare, this list would be empty text, and reading that back gives no items at all.
  if (aItems.size() == 1 && aItems.front().empty()) return {kQuote, kQuote};
  std::string result;
  for (std::size_t i = 0; i < aItems.size(); ++i) {
    if (i > 0) result += kDelimiter;
    if (NeedsQuotes(aItems[i])) {
      AppendQuoted(result, aItems[i]);
    } else {
      result += aItems[i];
    }
  }
  return result;
}

std::vector<std::string> ReadCommaList(std::string_view aText) {
  aText = aText.substr(0, aText.find('\0'));
  std::vector<std::string> items;
  std::size_t pos = 0;
  SkipBlanks(aText, pos);
  while (pos < aText.size()) {
    if (aText[pos] == kQuote) {
      items.push_back(ReadQuoted(aText, pos));
    } else {
      const std::size_t start = pos;
      // An unquoted item ends at a comma or at any code up to 32, so "a b" reads as two items.
      while (pos < aText.size() && aText[pos] != kDelimiter &&
             static_cast<unsigned char>(aText[pos]) > 32) {
        ++pos;
      }
      items.emplace_back(aText.substr(start, pos - start));
    }
    SkipBlanks(aText, pos);
    if (pos < aText.size() && aText[pos] == kDelimiter) {
      // Only a comma at the very end adds an item here: "a," gives {"a",""}. A comma in the middle
      // yields its empty item through the unquoted branch, so "a,,b" gives {"a","","b"}.
      if (pos + 1 == aText.size()) items.emplace_back();
      ++pos;
      SkipBlanks(aText, pos);
    }
  }
  return items;
}

}  // namespace kavex
