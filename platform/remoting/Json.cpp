// Exact-number JSON reading (a SAX builder over nlohmann's parser) and compact writing.
#include "platform/remoting/Json.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/remoting/RemotingErrors.h"

namespace kavex::platform::remoting {

namespace {

// Binary nodes never come from JSON text, so one with this subtype marks an exact number.
constexpr std::uint8_t kNumberTextSubtype = 0x4E;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The number's text is stored as the bytes of a binary node, and the subtype marks it as number
// text.
Json MakeNumberNode(std::string_view text) {
  return Json::binary(Json::binary_t::container_type(text.begin(), text.end()), kNumberTextSubtype);
}

bool IsNumberTextNode(const Json& value) {
  return value.is_binary() && value.get_binary().has_subtype() &&
         value.get_binary().subtype() == kNumberTextSubtype;
}

// to_chars writes the shortest text that reads back as the same double, which fits the 32-byte
// buffer. JSON has no form for infinity or NaN, so those are refused.
std::string DoubleText(double value) {
  if (!std::isfinite(value)) {
    throw EROInvalidMessage("A number that is not finite cannot be written");
  }
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

// Builds the document from nlohmann's SAX events, keeping each float's original text.
class ExactNumberSax {
 public:
  using number_integer_t = Json::number_integer_t;
  using number_unsigned_t = Json::number_unsigned_t;
  using number_float_t = Json::number_float_t;
  using string_t = Json::string_t;
  using binary_t = Json::binary_t;

  // Each event returns false to stop the parse. Add always returns a pointer, so only binary,
  // parse_error and a refused Open stop it.
  bool null() { return Add(Json(nullptr)) != nullptr; }
  bool boolean(bool value) { return Add(Json(value)) != nullptr; }
  bool number_integer(number_integer_t value) { return Add(Json(value)) != nullptr; }
  bool number_unsigned(number_unsigned_t value) { return Add(Json(value)) != nullptr; }
  // Only fractions and exponents arrive here. Their text is kept instead of the double, so "0.10"
  // is written back as "0.10". Integers stay integer nodes.
  bool number_float(number_float_t /*value*/, const string_t& text) {
    return Add(MakeNumberNode(text)) != nullptr;
  }
  bool string(string_t& value) { return Add(Json(std::move(value))) != nullptr; }
  bool binary(binary_t& /*value*/) { return false; }
  bool start_object(std::size_t /*size*/) { return Open(Json::object()); }
  // The name is held until the next value arrives, and Add uses it when the innermost open
  // container is an object.
  bool key(string_t& name) {
    FKey = std::move(name);
    return true;
  }
  bool end_object() { return Close(); }
  bool start_array(std::size_t /*size*/) { return Open(Json::array()); }
  bool end_array() { return Close(); }
  bool parse_error(std::size_t /*position*/, const std::string& /*token*/,
                   const nlohmann::detail::exception& error) {
    FError = error.what();
    return false;
  }

  Json& Root() { return FRoot; }
  const std::string& Error() const { return FError; }

 private:
  // Values only ever go into the innermost open container, and a child container is closed before
  // its next sibling is added. So a parent never grows while a pointer to one of its children sits
  // in FOpen, and those pointers stay valid. A repeated member name replaces the earlier value in
  // its place.
  Json* Add(Json value) {
    if (FOpen.empty()) {
      FRoot = std::move(value);
      return &FRoot;
    }
    Json& parent = *FOpen.back();
    if (parent.is_object()) {
      Json& slot = parent[FKey];
      slot = std::move(value);
      return &slot;
    }
    parent.push_back(std::move(value));
    return &parent.back();
  }
  bool Open(Json container) {
    // At 128 open containers the next Open fails, and the parse stops with this error.
    if (FOpen.size() >= kMaxJsonDepth) {
      FError = "The message is nested too deeply";
      return false;
    }
    FOpen.push_back(Add(std::move(container)));
    return true;
  }
  // The parser reports only balanced ends, so FOpen is never empty here.
  bool Close() {
    FOpen.pop_back();
    return true;
  }

  Json FRoot;
  std::vector<Json*> FOpen;
  std::string FKey;
  std::string FError;
};

// Text that JSON carries as it is: printable ASCII other than the quote and the backslash. Other
// text goes through nlohmann's writer, for its escapes and its U+FFFD for ill-formed UTF-8.
bool IsPlainText(std::string_view text) {
  // Where char is signed, bytes from 0x80 up are negative and fail c < 0x20, so all non-ASCII text
  // goes to nlohmann's writer.
  for (const char c : text) {
    if (c < 0x20 || c > 0x7E || c == '"' || c == '\\') return false;
  }
  return true;
}

// Plain text is written as it is between two quotes, hence the 2.
std::size_t StringTextSize(const std::string& text) {
  return IsPlainText(text) ? text.size() + 2
                           : Json(text).dump(-1, ' ', false, Json::error_handler_t::replace).size();
}

void WriteString(const std::string& text, std::string& out) {
  if (IsPlainText(text)) {
    out += '"';
    out += text;
    out += '"';
  } else {
    out += Json(text).dump(-1, ' ', false, Json::error_handler_t::replace);
  }
}

// The exact length of the text Write gives, so the text is built in one allocation.
std::size_t TextSize(const Json& value) {
  // This must give exactly the length Write produces. Example: [1,"a"] gives 2 brackets + 1 comma
  // + 1 + 3 = 7 bytes.
  switch (value.type()) {
    case Json::value_t::null:
      return 4;
    case Json::value_t::boolean:
      return value.get<bool>() ? 4 : 5;
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
      return NumberText(value).size();
    case Json::value_t::binary:
      // A number-text node is written as its bytes, so its size is their count.
      return value.get_binary().size();
    case Json::value_t::string:
      return StringTextSize(value.get_ref<const std::string&>());
    case Json::value_t::array: {
      // There is one comma between each two items, so n items take n - 1 commas; an empty
      // container takes just its two brackets.
      std::size_t size = 2 + (value.empty() ? 0 : value.size() - 1);
      for (const Json& item : value) size += TextSize(item);
      return size;
    }
    case Json::value_t::object: {
      std::size_t size = 2 + (value.empty() ? 0 : value.size() - 1);
      for (const auto& [name, item] : value.items()) {
        // Each member adds its quoted name, a colon and its value.
        size += StringTextSize(name) + 1 + TextSize(item);
      }
      return size;
    }
    case Json::value_t::discarded:
      break;
  }
  return 0;
}

void Write(const Json& value, std::string& out) {
  switch (value.type()) {
    case Json::value_t::null:
      out += "null";
      return;
    case Json::value_t::boolean:
      out += value.get<bool>() ? "true" : "false";
      return;
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
      out += NumberText(value);
      return;
    case Json::value_t::binary:
      // Only number-text nodes may be binary here; they are written bare, as a JSON number.
      if (!IsNumberTextNode(value)) {
        throw EROInvalidMessage("Binary data must be written as base64 text");
      }
      out.append(value.get_binary().begin(), value.get_binary().end());
      return;
    case Json::value_t::string:
      WriteString(value.get_ref<const std::string&>(), out);
      return;
    case Json::value_t::array: {
      out += '[';
      bool first = true;
      for (const Json& item : value) {
        if (!first) out += ',';
        first = false;
        Write(item, out);
      }
      out += ']';
      return;
    }
    case Json::value_t::object: {
      out += '{';
      bool first = true;
      for (const auto& [name, item] : value.items()) {
        if (!first) out += ',';
        first = false;
        WriteString(name, out);
        out += ':';
        Write(item, out);
      }
      out += '}';
      return;
    }
    case Json::value_t::discarded:
      break;
  }
  throw EROInvalidMessage("A discarded JSON value cannot be written");
}

}  // namespace

// A leading zero takes no more digits, so "012" stops after the 0 and fails the final check. "-"
// and "1." fail because the digits they need are missing.
bool IsJsonNumberText(std::string_view text) {
  std::size_t i = 0;
  const auto digits = [&] {
    const std::size_t start = i;
    while (i < text.size() && IsDigit(text[i])) ++i;
    return i > start;
  };
  if (i < text.size() && text[i] == '-') ++i;
  if (i < text.size() && text[i] == '0') {
    ++i;
  } else if (!digits()) {
    return false;
  }
  if (i < text.size() && text[i] == '.') {
    ++i;
    if (!digits()) return false;
  }
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (!digits()) return false;
  }
  return i == text.size();
}

Json NumberNode(std::string_view text) {
  if (!IsJsonNumberText(text)) {
    throw EROInvalidMessage("'" + std::string(text) + "' is not a JSON number");
  }
  return MakeNumberNode(text);
}

bool IsNumber(const Json& value) { return value.is_number() || IsNumberTextNode(value); }

// Integer nodes give their decimal text and float nodes give DoubleText's shortest form; an
// exact-text node gives its bytes unchanged.
std::string NumberText(const Json& value) {
  switch (value.type()) {
    case Json::value_t::number_integer:
      return std::to_string(value.get<Json::number_integer_t>());
    case Json::value_t::number_unsigned:
      return std::to_string(value.get<Json::number_unsigned_t>());
    case Json::value_t::number_float:
      return DoubleText(value.get<double>());
    default:
      if (IsNumberTextNode(value)) {
        return std::string(value.get_binary().begin(), value.get_binary().end());
      }
      throw EROInvalidMessage("A number was expected");
  }
}

Json ReadJsonText(std::string_view text) {
  ExactNumberSax sax;
  // When the parse fails without a message of our own, as when a binary event stops it, a generic
  // one is used.
  const bool ok = Json::sax_parse(text.data(), text.data() + text.size(), &sax);
  if (!ok) {
    throw EROInvalidMessage("The message is not valid JSON: " +
                            (sax.Error().empty() ? std::string("parse failed") : sax.Error()));
  }
  return std::move(sax.Root());
}

// Example with limit 3: {"a":"hello"} is 13 bytes. The name "a" is followed by ':' and is kept.
// The value's 5 content bytes exceed the limit, so the text up to and including its opening quote
// is kept, the content is skipped, and the closing quote is kept. The result {"a":""} is 8 bytes
// long.
std::size_t CutLongStringValues(char* text, std::size_t size, std::size_t limit) {
  // Outside strings every quote opens one; inside, a quote after an odd run of backslashes is
  // escaped. Kept spans move down over the cut ones in one pass.
  std::size_t read = 0;
  std::size_t write = 0;
  const auto keepUpTo = [&](std::size_t end) {
    if (write != read) std::memmove(text + write, text + read, end - read);
    write += end - read;
    read = end;
  };
  const auto quoteFrom = [&](std::size_t from) {
    const void* found = from < size ? std::memchr(text + from, '"', size - from) : nullptr;
    return found == nullptr ? size
                            : static_cast<std::size_t>(static_cast<const char*>(found) - text);
  };
  for (std::size_t open = quoteFrom(read); open < size; open = quoteFrom(read)) {
    std::size_t close = quoteFrom(open + 1);
    while (close < size) {
      std::size_t backslashes = 0;
      while (text[close - 1 - backslashes] == '\\') ++backslashes;
      if (backslashes % 2 == 0) break;
      close = quoteFrom(close + 1);
    }
    // The rest, from the unterminated string on, is copied unchanged by the last keepUpTo.
    if (close >= size) break;  // unterminated: the parser says so
    std::size_t next = close + 1;
    while (next < size &&
           (text[next] == ' ' || text[next] == '\t' || text[next] == '\n' || text[next] == '\r'))
      ++next;
    // A string followed by a colon, after white space, is a member name, and names are never cut.
    const bool name = next < size && text[next] == ':';
    if (!name && close - open - 1 > limit) {
      keepUpTo(open + 1);
      read = close;
    }
    keepUpTo(close + 1);
  }
  keepUpTo(size);
  return write;
}

// Room, the exact text size and spare are reserved in one allocation, and room zero bytes are
// placed ahead of the text.
std::string WriteJsonText(const Json& value, std::size_t room, std::size_t spare) {
  std::string out;
  out.reserve(room + TextSize(value) + spare);
  out.resize(room);
  Write(value, out);
  return out;
}

}  // namespace kavex::platform::remoting
