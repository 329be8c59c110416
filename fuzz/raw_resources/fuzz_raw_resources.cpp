// Fuzzes the raw-data resource reader with arbitrary module files.
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/windows/system/ElfResources.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto image = std::as_bytes(std::span(data, size));
  for (const char* name : {"LastPushTrigger", "Blob", "Empty"}) {
    const auto resource = kavex::platform::windows::ReadRawResource(image, name);
    // Whatever the file claims, no resource is larger than the file holding it.
    if (resource.Data.size() > size) __builtin_trap();
  }
  return 0;
}
