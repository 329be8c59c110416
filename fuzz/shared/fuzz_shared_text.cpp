// Fuzz target for the shared readers of outside text: Currency, ISO and locale dates, base64,
// UTF-8, and UTF-16LE bytes as the tracer viewer and window messages receive them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "runtime/AnsiText.h"
#include "runtime/Base64.h"
#include "runtime/Currency.h"
#include "runtime/DateTimeParse.h"
#include "runtime/Exceptions.h"
#include "runtime/Utf16.h"
#include "runtime/Utf8.h"

namespace {
template <typename F>
void AcceptOrRefuse(F&& f) {
  try {
    f();
  } catch (const kavex::EConvertError&) {
    // Refused with a conversion error: the expected outcome for bad text.
  }
}

// Well-formed UTF-8 reads and writes back unchanged; anything ill-formed would not.
void RequireWellFormed(const std::string& utf8) {
  std::string again;
  for (std::size_t pos = 0; pos < utf8.size();)
    kavex::AppendUtf8(again, kavex::NextUtf8CodePoint(utf8, pos));
  if (again != utf8) std::abort();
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
  RequireWellFormed(kavex::AnsiToUtf8(text));
  RequireWellFormed(kavex::Utf16LEToUtf8(text));
  return 0;
}
