// JSON documents of the remoting messages (nlohmann-json), numbers kept as their exact text.
#pragma once

// Include only from the remoting and contract .cpp files.

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace kavex::platform::remoting {

using Json = nlohmann::ordered_json;

// Deepest nesting of arrays and objects a message may have.
inline constexpr std::size_t kMaxJsonDepth = 128;

// A number node holding its exact decimal text in JSON's number grammar, so Currency and Decimal
// never pass through a double. Text outside that grammar raises EROInvalidMessage.
Json NumberNode(std::string_view text);
// True for integer, floating and exact-text number nodes.
bool IsNumber(const Json& value);
// The exact text of a number node; EROInvalidMessage for any other node.
std::string NumberText(const Json& value);
// True when text follows JSON's number grammar ("-12", "0.5", "1.5E+3").
bool IsJsonNumberText(std::string_view text);

// Parses UTF-8 JSON text; numbers with a fraction or an exponent become exact-text number nodes.
// Malformed text, or nesting deeper than kMaxJsonDepth, raises EROInvalidMessage.
Json ReadJsonText(std::string_view text);

// For a reader that will not read long texts: the content of every string value (not a member
// name) longer than limit bytes as written is cut out of text where it lies, leaving "". Returns
// the text's new size. Text that is not JSON is left for the parser to refuse.
std::size_t CutLongStringValues(char* text, std::size_t size, std::size_t limit);

// Compact text with members in their order; ill-formed UTF-8 in strings is written as U+FFFD.
// The text follows room zero bytes, in one buffer with spare bytes of capacity beyond it (what an
// envelope needs to wrap it in place).
std::string WriteJsonText(const Json& value, std::size_t room = 0, std::size_t spare = 0);

}  // namespace kavex::platform::remoting
