// base64 and base64url: RFC 4648 vectors, strict decoding, and the endpoint code's padding rule.
#include <gtest/gtest.h>

#include <random>

#include "runtime/Base64.h"
#include "runtime/Exceptions.h"

namespace kavex {
namespace {

TEST(Base64, Rfc4648Vectors) {
  const std::pair<std::string, std::string> vectors[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
  };
  // Each vector is checked in both alphabets; the URL form is the standard text with its padding
  // removed.
  for (const auto& [bytes, text] : vectors) {
    SCOPED_TRACE(bytes);
    EXPECT_EQ(Base64Encode(bytes), text);
    EXPECT_EQ(Base64Decode(text), bytes);
    std::string url = text;
    // For the empty text find_last_not_of returns npos, npos + 1 is 0, and erase(0) leaves it
    // empty.
    url.erase(url.find_last_not_of('=') + 1);
    EXPECT_EQ(Base64UrlEncode(bytes), url);
    EXPECT_EQ(Base64UrlDecode(url), bytes);
    // URL decoding accepts padded text as well.
    EXPECT_EQ(Base64UrlDecode(text), bytes);
  }
}

TEST(Base64, UrlAlphabetReplacesPlusAndSlash) {
  using namespace std::string_literals;
  const std::string bytes = "\xFB\xFF\xBF\xFB\xFF"s;
  EXPECT_EQ(Base64Encode(bytes), "+/+/+/8=");
  EXPECT_EQ(Base64UrlEncode(bytes), "-_-_-_8");
  EXPECT_EQ(Base64UrlDecode("-_-_-_8"), bytes);
  // Each decoder refuses the characters of the other alphabet.
  EXPECT_THROW(Base64UrlDecode("+/+/+/8"), EConvertError);
  EXPECT_THROW(Base64Decode("-_-_-_8="), EConvertError);
}

TEST(Base64, RefusesMalformedText) {
  // Refused: missing or extra padding, padding not at the end, whitespace anywhere, a character
  // outside the alphabet, and a length of 4n+1.
  const char* cases[] = {"Zg",    "Zg=",      "Z===", "====", "Zm9v\n", "Zm9v Zg==",
                         " Zm9v", "Zg==Zg==", "=Zg=", "Zm=v", "Zm9*",   "Zm9vY"};
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    EXPECT_THROW(Base64Decode(text), EConvertError);
  }
}

TEST(Base64, EveryByteValueAndUnusedBitsOfTheLastGroup) {
  std::string bytes;
  for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
  const std::string text = Base64Encode(bytes);
  EXPECT_EQ(text.substr(0, 12), "AAECAwQFBgcI");
  // 256 bytes make 85 whole groups and one leftover byte, so the text ends in "==".
  EXPECT_EQ(text.substr(text.size() - 20), "8/T19vf4+fr7/P3+/w==");
  EXPECT_EQ(Base64Decode(text), bytes);
  // Bits beyond the last whole byte are not checked to be zero.
  EXPECT_EQ(Base64Decode("Zh=="), "f");
  EXPECT_EQ(Base64Decode("Zm9="), "fo");
}

TEST(Base64, LargeDataRoundTrips) {
  // Fixed seed, so every run uses the same data.
  std::mt19937 random(42);
  std::string bytes(100'001, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  const std::string text = Base64Encode(bytes);
  // 100001 bytes need ceil(100001 / 3) = 33334 groups of four characters, 133336 in all, including
  // the padding.
  EXPECT_EQ(text.size(), 133'336u);
  EXPECT_EQ(Base64Decode(text), bytes);
  EXPECT_EQ(Base64UrlDecode(Base64UrlEncode(bytes)), bytes);
}

TEST(Base64, UrlToBase64PadsByLengthModuloFour) {
  struct Case {
    const char* name;
    const char* url;
    const char* base64;
  };
  const Case cases[] = {
      {"empty", "", ""},
      {"length 4n", "Zm9v", "Zm9v"},
      {"length 4n+2 gets two", "Zg", "Zg=="},
      {"length 4n+3 gets one", "Zm8", "Zm8="},
      {"length 4n+1 gets none", "Zm9vY", "Zm9vY"},
      {"alphabet", "-_8", "+/8="},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Base64UrlToBase64(c.url), c.base64);
  }
  EXPECT_EQ(Base64Decode(Base64UrlToBase64("Zm8")), "fo");
  EXPECT_THROW(Base64Decode(Base64UrlToBase64("Zm9vY")), EConvertError);
  EXPECT_THROW(Base64UrlDecode("Zm9vY"), EConvertError);
}

}  // namespace
}  // namespace kavex
