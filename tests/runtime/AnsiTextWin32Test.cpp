// Code page 1252 against Windows' own table of it, which gives every byte a character (the five
// bytes 1252 leaves undefined are the C1 controls of the same number).
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "runtime/AnsiText.h"
#include "runtime/Utf16.h"

namespace kavex {
namespace {

std::string WindowsToUtf8(unsigned char byte) {
  const char in[1] = {static_cast<char>(byte)};
  wchar_t out[4] = {};
  const int units = MultiByteToWideChar(1252, MB_ERR_INVALID_CHARS, in, 1, out, 4);
  EXPECT_EQ(units, 1) << "byte " << int{byte};
  return Utf16ToUtf8(std::u16string(out, out + units));
}

TEST(AnsiText, AgreesWithWindowsCodePageTable) {
  for (int b = 0; b < 256; ++b) {
    const std::string expected = WindowsToUtf8(static_cast<unsigned char>(b));
    EXPECT_EQ(AnsiToUtf8(std::string(1, static_cast<char>(b))), expected) << "byte " << b;
    EXPECT_EQ(Utf8ToAnsi(expected), std::string(1, static_cast<char>(b))) << "byte " << b;
  }
}

}  // namespace
}  // namespace kavex
