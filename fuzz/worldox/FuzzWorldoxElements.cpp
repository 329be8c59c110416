// Fuzzes the Worldox search-result elements (JSON) and the Worldox mapping's state string.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "runtime/Exceptions.h"
#include "src/worldox/untSYSWorldoxCOM.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    const auto item = kavex::SearchItemFromJson(text);
    if (!item) std::abort();
  } catch (const kavex::EConvertError&) {
    // Refused elements are fine; anything else escaping is a bug.
  }

  kavex::TWorldoxMapping mapping;
  try {
    mapping.SetState(text);
  } catch (const kavex::EConvertError&) {
  }
  kavex::TWorldoxMapping again;
  again.SetState(mapping.GetState());
  if (again.GetState() != mapping.GetState()) std::abort();
  for (int n = 1; n <= kavex::WorldoxFieldCount; ++n)
    (void)mapping.ValueForField(n, text, text, text);
  return 0;
}
