// untAESEncryption against NIST SP 800-38A vectors and against OpenSSL's own CBC and CFB8 modes.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <memory>

#include "runtime/Exceptions.h"
#include "src/shared/untAESEncryption.h"

namespace kavex {
namespace {

std::string FromHex(std::string_view hex) {
  std::string bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
  }
  return bytes;
}

// Key and vector of the NIST SP 800-38A examples CBC-AES256 and CFB8-AES256.
const std::string kKey =
    FromHex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
const std::string kIV = FromHex("000102030405060708090a0b0c0d0e0f");

std::string Pattern(std::size_t size, int seed) {
  std::string s(size, '\0');
  for (std::size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 31 + seed * 7 + 3) & 0xFF);
  return s;
}

// OpenSSL used directly, one mode at a time, independent of the unit under test.
std::string OpenSSLEncrypt(const EVP_CIPHER* cipher, const std::string& key, const std::string& iv,
                           const std::string& plain) {
  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                      &EVP_CIPHER_CTX_free);
  std::string out(plain.size() + 32, '\0');
  int n = 0, f = 0;
  auto u = [](const std::string& s) { return reinterpret_cast<const unsigned char*>(s.data()); };
  EXPECT_EQ(EVP_EncryptInit_ex(ctx.get(), cipher, nullptr, u(key), u(iv)), 1);
  EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
  EXPECT_EQ(EVP_EncryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &n, u(plain),
                              static_cast<int>(plain.size())),
            1);
  EXPECT_EQ(EVP_EncryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()) + n, &f),
            1);
  out.resize(static_cast<std::size_t>(n + f));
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
  for (std::size_t size : {1u, 15u, 16u, 17u, 31u, 33u, 47u, 64u, 100u}) {
    SCOPED_TRACE(size);
    const std::string plain = Pattern(size, static_cast<int>(size));
    const std::size_t whole = size / 16 * 16;
    const std::string blocks = OpenSSLEncrypt(EVP_aes_256_cbc(), kKey, kIV, plain.substr(0, whole));
    const std::string feedback = whole == 0 ? kIV : blocks.substr(whole - 16);
    const std::string tail =
        whole == size ? ""
                      : OpenSSLEncrypt(EVP_aes_256_cfb8(), kKey, feedback, plain.substr(whole));
    const std::string expected = kIV + blocks + tail;
    EXPECT_EQ(EncryptAESString(plain, kKey, kIV), expected);
    EXPECT_EQ(DecryptAESString(expected, kKey), plain);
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
