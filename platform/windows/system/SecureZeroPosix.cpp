// Zeroing through explicit_bzero, which the compiler keeps even when the memory is freed next.
#include <string.h>

#include "platform/windows/system/SecureWipe.h"

namespace kavex::platform::windows {

void SecureZeroMemory(void* data, std::size_t size) {
  if (data != nullptr && size > 0) ::explicit_bzero(data, size);
}

}  // namespace kavex::platform::windows
