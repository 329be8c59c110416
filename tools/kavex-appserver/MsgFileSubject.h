// The subject of an Outlook message file held in memory, read from its compound file.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kavex::appserver {

// The subject as UTF-8 (from the Unicode or the code page subject stream; empty when the file has
// neither); nothing when the bytes are not an Outlook message file.
std::optional<std::string> MsgFileSubject(std::string_view pBytes);

}  // namespace kavex::appserver
