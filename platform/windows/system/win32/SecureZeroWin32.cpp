// Zeroing through Windows' SecureZeroMemory, which the compiler keeps as it is.
#include <windows.h>

// <windows.h> makes SecureZeroMemory a macro; the facility's function of that name is ours.
#undef SecureZeroMemory

#include "platform/windows/system/SecureWipe.h"

namespace kavex::platform::windows {

void SecureZeroMemory(void* data, std::size_t size) {
  if (data != nullptr && size > 0) ::RtlSecureZeroMemory(data, size);
}

}  // namespace kavex::platform::windows
