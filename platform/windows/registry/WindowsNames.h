// Windows' rule for names of registry keys and values and of INI sections and keys: letter case is
// ignored.
#pragma once

#include <string>
#include <string_view>

namespace kavex::platform::windows {

// The name in upper case, character by character over Unicode, as Windows folds names before
// comparing them. Bytes that are not valid UTF-8 are kept as they are.
std::string UpperCaseName(std::string_view name);

// True when the two names are the same name to Windows.
bool SameName(std::string_view a, std::string_view b);

}  // namespace kavex::platform::windows
