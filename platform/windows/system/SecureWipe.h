// Wiping secrets from memory once they are used (Windows' SecureZeroMemory).
#pragma once

#include <cstddef>
#include <string>

namespace kavex::platform::windows {

// Zeros size bytes at data in a way the compiler cannot leave out as a dead store.
void SecureZeroMemory(void* data, std::size_t size);

// Zeros all of text's storage (its capacity, not only its length) and empties it, so a deciphered
// password or a request that held one stays nowhere in memory after use.
void SecureWipe(std::string& text);

// Wipes the text when the scope ends, however it ends.
class TWipeOnExit {
 public:
  explicit TWipeOnExit(std::string& text) : FText(text) {}
  ~TWipeOnExit() { SecureWipe(FText); }
  TWipeOnExit(const TWipeOnExit&) = delete;
  TWipeOnExit& operator=(const TWipeOnExit&) = delete;

 private:
  std::string& FText;
};

}  // namespace kavex::platform::windows
