// Building the record line of the logging kit.
#include "platform/logkit/RecordFormat.h"

#include <cstdio>

namespace kavex::platform::logkit {

std::string_view ToString(RecordKind kind) {
  switch (kind) {
    case RecordKind::Message:
      return "message";
    case RecordKind::Enter:
      return "enter";
    case RecordKind::Exit:
      return "exit";
    case RecordKind::Integer:
      return "integer";
    case RecordKind::String:
      return "string";
    case RecordKind::Boolean:
      return "boolean";
    case RecordKind::Double:
      return "double";
    case RecordKind::Object:
      return "object";
  }
  // Reached only for a value outside the enumerators, such as one made by a cast.
  return "message";
}

std::string EscapeText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // Backslash is doubled as well, so an escaped tab (backslash, t) cannot be confused with a text
  // that already held a backslash followed by t. Other control characters pass through unchanged.
  for (char c : text) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\n':
        out += "\\n";
        break;
      default:
        out += c;
        break;
    }
  }
  return out;
}

std::string ColourText(std::uint32_t bgr) {
  char buffer[8];
  // Red is the lowest byte, so 0x00FF8000 gives "#0080FF". The top byte is ignored, and the 8-byte
  // buffer fits '#', six digits and the terminator.
  std::snprintf(buffer, sizeof buffer, "#%02X%02X%02X", bgr & 0xFFu, (bgr >> 8) & 0xFFu,
                (bgr >> 16) & 0xFFu);
  return buffer;
}

std::string FormatRecord(RecordKind kind, std::string_view category,
                         std::optional<std::uint32_t> colour, std::string_view text) {
  std::string out(ToString(kind));
  out += '\t';
  out += EscapeText(category);
  out += '\t';
  // Without a colour the field stays empty, but both tabs are still written, so every line keeps
  // the same number of fields.
  if (colour) out += ColourText(*colour);
  out += '\t';
  out += EscapeText(text);
  return out;
}

}  // namespace kavex::platform::logkit
