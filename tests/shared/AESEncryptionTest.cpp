// untAESEncryption against NIST SP 800-38A vectors, fixed known answers of the mixed form, and the
// platform's CBC and CFB8 modes run one at a time.
#include <gtest/gtest.h>

#include "platform/windows/crypto/Crypto.h"
#include "runtime/Exceptions.h"
#include "src/shared/untAESEncryption.h"
#include "support/HexBytes.h"

namespace kavex {
namespace {

using test::FromHex;
using test::ToHex;

// Key and vector of the NIST SP 800-38A examples CBC-AES256 and CFB8-AES256.
const std::string kKey =
    FromHex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
const std::string kIV = FromHex("000102030405060708090a0b0c0d0e0f");

std::string Pattern(std::size_t size, int seed) {
  std::string s(size, '\0');
  for (std::size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 31 + seed * 7 + 3) & 0xFF);
  return s;
}

// One mode of the platform's cipher alone, without the unit's split into blocks and tail.
std::string EncryptOneMode(platform::windows::TAESMode mode, const std::string& iv,
                           const std::string& plain) {
  auto bytes = [](const std::string& s) {
    return std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
  };
  std::string out(plain.size(), '\0');
  platform::windows::AES256(mode, platform::windows::TCipherDirection::Encrypt, bytes(kKey),
                            bytes(iv), bytes(plain).data(), plain.size(),
                            reinterpret_cast<std::uint8_t*>(out.data()));
  return out;
}

TEST(AESEncryption, WholeBlocksAreCbc) {
  const std::string plain = FromHex(
      "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
      "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710");
  const std::string cipher = FromHex(
      "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"
      "39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b");
  EXPECT_EQ(EncryptAESString(plain, kKey, kIV), kIV + cipher);
  EXPECT_EQ(DecryptAESString(kIV + cipher, kKey), plain);
}

TEST(AESEncryption, LessThanABlockIsCfb8FromTheVector) {
  const std::string plain = FromHex("6bc1bee22e409f96e93d7e117393172aae2d");
  const std::string cipher = FromHex("dc1f1a8520a64db55fcc8ac554844e889700");
  // 18 bytes hold one whole block, so only the first 15 are a pure CFB8 case of the vector.
  EXPECT_EQ(EncryptAESString(plain.substr(0, 15), kKey, kIV), kIV + cipher.substr(0, 15));
  EXPECT_EQ(DecryptAESString(kIV + cipher.substr(0, 15), kKey), plain.substr(0, 15));
}

TEST(AESEncryption, TailContinuesFromTheLastCiphertextBlock) {
  using platform::windows::TAESMode;
  for (std::size_t size : {1u, 15u, 16u, 17u, 31u, 33u, 47u, 64u, 100u}) {
    SCOPED_TRACE(size);
    const std::string plain = Pattern(size, static_cast<int>(size));
    const std::size_t whole = size / 16 * 16;
    const std::string blocks = EncryptOneMode(TAESMode::Cbc, kIV, plain.substr(0, whole));
    const std::string feedback = whole == 0 ? kIV : blocks.substr(whole - 16);
    const std::string tail = EncryptOneMode(TAESMode::Cfb8, feedback, plain.substr(whole));
    const std::string expected = kIV + blocks + tail;
    EXPECT_EQ(EncryptAESString(plain, kKey, kIV), expected);
    EXPECT_EQ(DecryptAESString(expected, kKey), plain);
  }
}

// Ciphertexts made by OpenSSL's command line (aes-256-cbc and aes-256-cfb8, -nopad), so every
// build's cipher is held to the same bytes.
TEST(AESEncryption, KnownAnswersOfBlocksAndTail) {
  const std::pair<std::size_t, const char*> answers[] = {
      {17, "fd09b2c1c1fba46461f7135a27bb10f48e"},
      {33, "7e624a4b337371715ad393a5b10cf86758ce8c5d0acc0e915ba1d2f760f201992a"},
      {100,
       "ad3c29a42d642720bf35d637879a084faaa0d0eb23fb94b2676532819d081d5182132117e42fa10567fa62d4"
       "ee88f099df697e76325eab44da585b5016bfcd1ea517bdc2df6ce7f601629deea0eb514f945067564d329442"
       "f2c0a18c710a81bf5a750567"},
  };
  for (const auto& [size, cipher] : answers) {
    SCOPED_TRACE(size);
    const std::string plain = Pattern(size, static_cast<int>(size));
    EXPECT_EQ(ToHex(EncryptAESString(plain, kKey, kIV)), ToHex(kIV) + cipher);
    EXPECT_EQ(DecryptAESString(kIV + FromHex(cipher), kKey), plain);
  }
}

TEST(AESEncryption, RoundTripsEveryShortLength) {
  const std::string key = Pattern(32, 9);
  const std::string iv = Pattern(16, 4);
  for (std::size_t size = 0; size <= 40; ++size) {
    const std::string plain = Pattern(size, 1);
    const std::string sealed = EncryptAESString(plain, key, iv);
    EXPECT_EQ(sealed.size(), size + 16);
    EXPECT_EQ(DecryptAESString(sealed, key), plain) << "size " << size;
  }
}

TEST(AESEncryption, RefusesBadKeysVectorsAndData) {
  EXPECT_THROW(DecryptAESString(kIV + "x", kKey.substr(0, 31)), Exception);
  EXPECT_THROW(DecryptAESString(kIV + "x", kKey + "x"), Exception);
  EXPECT_THROW(EncryptAESString("x", "", kIV), Exception);
  EXPECT_THROW(EncryptAESString("x", kKey, kIV.substr(0, 15)), Exception);
  EXPECT_THROW(DecryptAESString(kIV.substr(0, 15), kKey), EConvertError);
  EXPECT_EQ(DecryptAESString(kIV, kKey), "");
}

}  // namespace
}  // namespace kavex
