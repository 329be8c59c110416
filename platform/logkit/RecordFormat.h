// The logging kit's record line: one record per line, tab-separated, readable as plain text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kavex::platform::logkit {

// A record line, as written to a log file and sent to the live viewer:
//
//   <time> TAB <kind> TAB <category> TAB <colour> TAB <text>
//
//   time      local time "yyyy-mm-dd hh:nn:ss.zzz"
//   kind      message, enter, exit, or the type of a typed send: integer, string, boolean, double,
//             object
//   category  the sending logger's Category, empty for none
//   colour    the logger's CategoryColor as "#RRGGBB", empty when none was set
//   text      the message; the method name for enter and exit; "<name> = <value>" for typed sends.
//             Backslash, tab, carriage return and line feed are written as \\ \t \r \n, so a record
//             is always one line.
enum class RecordKind { Message, Enter, Exit, Integer, String, Boolean, Double, Object };

std::string_view ToString(RecordKind kind);

std::string EscapeText(std::string_view text);
// A colour value in Windows' BGR order (0x00BBGGRR) as "#RRGGBB".
std::string ColourText(std::uint32_t bgr);

// Everything of the line after the time and its tab.
std::string FormatRecord(RecordKind kind, std::string_view category,
                         std::optional<std::uint32_t> colour, std::string_view text);

}  // namespace kavex::platform::logkit
