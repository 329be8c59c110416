// Where this build's INI files do otherwise than the rules of the case tables: the stand-in on
// Linux follows them all; Windows' functions, as Wine has them, differ in a few.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kavex::platform::windows::initest {

// What the build gives instead for the case of that name (the file's text after a change case,
// the value read for a read case, "(none)" for no value), or no value when it follows the table.
std::optional<std::string> DifferentOutcome(std::string_view caseName);

}  // namespace kavex::platform::windows::initest
