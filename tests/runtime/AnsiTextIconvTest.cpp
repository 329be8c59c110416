// Code page 1252 against glibc's table of it.
#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

#include "runtime/AnsiText.h"

namespace kavex {
namespace {

// glibc's own CP1252 table, which leaves the five undefined bytes out.
std::string IconvToUtf8(unsigned char byte) {
  iconv_t cd = iconv_open("UTF-8", "CP1252");
  // A failed open is only recorded; the conversion below is still tried.
  EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1));
  char in[1] = {static_cast<char>(byte)};
  char out[8] = {};
  char* inPtr = in;
  char* outPtr = out;
  std::size_t inLeft = 1, outLeft = sizeof out;
  // iconv returns (size_t)-1 for a byte its table leaves out, which gives an empty string; one
  // character takes at most four UTF-8 bytes, within the eight available.
  const std::size_t done = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
  iconv_close(cd);
  return done == static_cast<std::size_t>(-1) ? std::string() : std::string(out, outPtr);
}

TEST(AnsiText, AgreesWithTheSystemsCodePageTable) {
  int undefined = 0;
  for (int b = 0; b < 256; ++b) {
    const std::string expected = IconvToUtf8(static_cast<unsigned char>(b));
    // Only bytes without a mapping give an empty string, so these are counted and skipped here.
    if (expected.empty()) {
      ++undefined;
      continue;
    }
    EXPECT_EQ(AnsiToUtf8(std::string(1, static_cast<char>(b))), expected) << "byte " << b;
    EXPECT_EQ(Utf8ToAnsi(expected), std::string(1, static_cast<char>(b))) << "byte " << b;
  }
  // Exactly five bytes lack a mapping in this table; AnsiTextTest covers how AnsiText reads them.
  EXPECT_EQ(undefined, 5);
}

}  // namespace
}  // namespace kavex
