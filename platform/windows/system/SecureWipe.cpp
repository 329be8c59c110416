// Zeroing through explicit_bzero, which the compiler keeps even when the memory is freed next.
#include "platform/windows/system/SecureWipe.h"

#include <string.h>

namespace kavex::platform::windows {

void SecureZeroMemory(void* data, std::size_t size) {
  if (data != nullptr && size > 0) ::explicit_bzero(data, size);
}

void SecureWipe(std::string& text) {
  // The bytes beyond the length may still hold an earlier, longer content.
  text.resize(text.capacity());
  SecureZeroMemory(text.data(), text.size());
  text.clear();
}

}  // namespace kavex::platform::windows
