// Wiping a text's whole storage through the build's SecureZeroMemory.
#include "platform/windows/system/SecureWipe.h"

namespace kavex::platform::windows {

void SecureWipe(std::string& text) {
  // The bytes beyond the length may still hold an earlier, longer content.
  text.resize(text.capacity());
  SecureZeroMemory(text.data(), text.size());
  text.clear();
}

}  // namespace kavex::platform::windows
