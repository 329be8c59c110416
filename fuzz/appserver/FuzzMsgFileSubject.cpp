// Fuzzes the subject reader of uploaded message files: any bytes give nothing or well-formed UTF-8.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "runtime/Utf8.h"
#include "tools/kavex-appserver/MsgFileSubject.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto subject =
      kavex::appserver::MsgFileSubject(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!subject) return 0;
  // Well-formed UTF-8 reads and writes back unchanged; anything ill-formed would not.
  std::string again;
  for (std::size_t pos = 0; pos < subject->size();)
    kavex::AppendUtf8(again, kavex::NextUtf8CodePoint(*subject, pos));
  if (again != *subject) std::abort();
  return 0;
}
