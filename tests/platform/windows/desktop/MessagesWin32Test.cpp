// Where Wine answers otherwise than Windows documents.
#include <gtest/gtest.h>

#include "platform/windows/desktop/Desktop.h"

namespace kavex::platform::windows {
namespace {

TEST(Messages, PostingToNoThreadSaysWhy) {
  EXPECT_FALSE(PostThreadMessage(0xFFFFFFF0u, WM_USER, 0, 0));
  // Windows answers ERROR_INVALID_THREAD_ID, Wine ERROR_INVALID_PARAMETER.
  const DWORD error = GetLastError();
  EXPECT_TRUE(error == ERROR_INVALID_THREAD_ID || error == ERROR_INVALID_PARAMETER) << error;
}

}  // namespace
}  // namespace kavex::platform::windows
