// Wiping secrets: every byte of the storage zeroed, also when the scope is left by an exception.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "platform/windows/system/SecureWipe.h"

namespace kavex::platform::windows {
namespace {

// The storage of a string stays its own after clear(), so what was in it can still be read.
bool AllZero(const char* data, std::size_t size) {
  return std::all_of(data, data + size, [](char c) { return c == '\0'; });
}

TEST(SecureWipeTest, zerosTheWholeStorageAndEmptiesTheText) {
  for (const std::string& password : {std::string("pw"), std::string(300, 's')}) {
    std::string text = password;
    text.resize(1);  // what lies beyond the length is wiped as well
    const char* data = text.data();
    const std::size_t capacity = text.capacity();
    SecureWipe(text);
    EXPECT_TRUE(text.empty());
    EXPECT_EQ(text.data(), data);
    EXPECT_TRUE(AllZero(data, std::min(capacity, password.size()))) << password.size();
  }
}

TEST(SecureWipeTest, wipesOnLeavingTheScopeByAnException) {
  std::string text(100, 'p');
  const char* data = text.data();
  try {
    const TWipeOnExit wipe(text);
    throw std::runtime_error("login failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_TRUE(text.empty());
  EXPECT_TRUE(AllZero(data, 100));
}

}  // namespace
}  // namespace kavex::platform::windows
