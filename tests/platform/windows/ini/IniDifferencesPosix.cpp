// The stand-in's INI files follow every rule of the tables.
#include "platform/windows/ini/IniDifferences.h"

namespace kavex::platform::windows::initest {

std::optional<std::string> DifferentOutcome(std::string_view) { return std::nullopt; }

}  // namespace kavex::platform::windows::initest
