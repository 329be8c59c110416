// The text of an HTML mail body, and an HTML body for a text, as Outlook converts between formats.
#pragma once

#include <string>
#include <string_view>

namespace kavex::platform::outlook {

// Tags are dropped (with the contents of head, script, style and title), comments left out,
// character references decoded, white space collapsed as a browser shows it (kept inside pre),
// block elements and br ending lines with CR LF, table cells separated by a tab. Leading and
// trailing blank space is trimmed. Any input is accepted; broken markup is read as far as it goes.
std::string HtmlToText(std::string_view html);

// A minimal HTML document showing the text: characters escaped, each line ending in a br.
std::string TextToHtml(std::string_view text);

}  // namespace kavex::platform::outlook
