// New GUIDs from CoCreateGuid.
#include <windows.h>
// After <windows.h>, which it needs.
#include <objbase.h>

#include "platform/windows/system/Guid.h"

namespace kavex::platform::windows {

TGUID SystemGuidGenerator::NewGuid() {
  GUID raw{};
  if (FAILED(::CoCreateGuid(&raw))) throw SystemError("Cannot create a GUID");
  // The first three fields are numbers in memory; the text form shows them most significant first.
  TGUID guid;
  for (int i = 0; i < 4; ++i) guid.Bytes[i] = static_cast<std::uint8_t>(raw.Data1 >> (24 - 8 * i));
  for (int i = 0; i < 2; ++i)
    guid.Bytes[4 + i] = static_cast<std::uint8_t>(raw.Data2 >> (8 - 8 * i));
  for (int i = 0; i < 2; ++i)
    guid.Bytes[6 + i] = static_cast<std::uint8_t>(raw.Data3 >> (8 - 8 * i));
  for (int i = 0; i < 8; ++i) guid.Bytes[8 + i] = raw.Data4[i];
  return guid;
}

}  // namespace kavex::platform::windows
