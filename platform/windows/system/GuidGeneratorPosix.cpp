// New GUIDs from libuuid.
#include <uuid/uuid.h>

#include "platform/windows/system/Guid.h"

namespace kavex::platform::windows {

TGUID SystemGuidGenerator::NewGuid() {
  uuid_t uuid;
  uuid_generate_random(uuid);
  TGUID guid;
  // libuuid's 16 bytes are copied in order, so the text form shows them as libuuid laid them out.
  for (std::size_t i = 0; i < guid.Bytes.size(); ++i) guid.Bytes[i] = uuid[i];
  return guid;
}

}  // namespace kavex::platform::windows
