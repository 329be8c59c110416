// Fuzzes HtmlToText: any bytes read as a mail's HTML body give trimmed text, and so does the HTML
// made back from that text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/outlook/HtmlText.h"

namespace {
void checkTrimmed(const std::string& text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  if (!text.empty() && (blank(text.front()) || blank(text.back()))) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view html(reinterpret_cast<const char*>(data), size);
  const std::string text = kavex::platform::outlook::HtmlToText(html);
  checkTrimmed(text);
  checkTrimmed(kavex::platform::outlook::HtmlToText(kavex::platform::outlook::TextToHtml(text)));
  return 0;
}
