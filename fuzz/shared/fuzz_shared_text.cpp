// Fuzz target for the shared readers of outside text: Currency, ISO and locale dates, base64, UTF-8.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "runtime/AnsiText.h"
#include "runtime/Base64.h"
#include "runtime/Currency.h"
#include "runtime/DateTimeParse.h"
#include "runtime/Exceptions.h"
#include "runtime/Utf16.h"

namespace {
template <typename F>
void AcceptOrRefuse(F&& f) {
  try {
    f();
  } catch (const kavex::EConvertError&) {
    // Refused with a conversion error: the expected outcome for bad text.
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  AcceptOrRefuse([&] { (void)kavex::Currency::Parse(text); });
  AcceptOrRefuse([&] { (void)kavex::ISOToDateTime(text); });
  AcceptOrRefuse([&] { (void)kavex::Base64Decode(text); });
  AcceptOrRefuse([&] { (void)kavex::Base64UrlDecode(text); });
  kavex::TDateTime value = 0;
  (void)kavex::TryStrToDateTimeLocale(text, {}, value);
  (void)kavex::Utf8ToUtf16(text);
  (void)kavex::Utf8ToAnsi(text);
  (void)kavex::AnsiToUtf8(text);
  return 0;
}
