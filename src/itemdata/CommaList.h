// The comma list of text items under every state string: double-quote quoting, lenient reading.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kavex {

// Joins the items with commas. An item holding a double quote, a comma or a character with code
// 1 to 32 is written in double quotes with its inner quotes doubled; a list of one empty item is
// written as two double quotes.
std::string WriteCommaList(const std::vector<std::string>& aItems);

// Splits any text into items; never fails. Outside quotes, characters with code 1 to 32 between
// items are skipped and a space ends an item; a quoted item runs to its closing quote (or the
// end); a comma at the very end gives one empty item. The text ends at its first NUL character,
// as the other programs that share these texts read it.
std::vector<std::string> ReadCommaList(std::string_view aText);

}  // namespace kavex
