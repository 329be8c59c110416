// The AES envelope against OpenSSL's own CBC, which only the Linux build has.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <string>

#include "platform/remoting/Envelope.h"

namespace kavex::platform::remoting {
namespace {

// AES-256-CBC without padding straight from OpenSSL, independent of the envelope code.
std::string OpenSslCbcEncrypt(const std::string& plain, const unsigned char* key,
                              const unsigned char* iv) {
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  std::string out(plain.size(), '\0');
  int n = 0;
  EVP_EncryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr, key, iv);
  EVP_CIPHER_CTX_set_padding(ctx, 0);
  EVP_EncryptUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &n,
                    reinterpret_cast<const unsigned char*>(plain.data()),
                    static_cast<int>(plain.size()));
  EVP_CIPHER_CTX_free(ctx);
  return out;
}

TEST(EnvelopeTest, UnwrapsAVectorMadeWithOpenSslCbcAndTheCodePage1252Key) {
  // "\u20ac" is one byte (0x80) in code page 1252; the key hashes those bytes, not UTF-8.
  const std::string ansiPassword = "pass\x80word";
  unsigned char key[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(ansiPassword.data()), ansiPassword.size(), key);
  unsigned char iv[16];
  for (int i = 0; i < 16; ++i) iv[i] = static_cast<unsigned char>(0xA0 + i);

  const std::string message = "A message of 37 bytes, not 16-whole.";
  std::string padded = message;
  padded.resize(48, '\0');
  std::string body = std::string(
      "ROENV\x03"
      "AES",
      9);
  body += std::string("\x24\x00\x00\x00", 4);
  body += std::string(reinterpret_cast<const char*>(iv), 16);
  body += OpenSslCbcEncrypt(padded, key, iv);

  ASSERT_EQ(message.size(), 0x24u);
  EXPECT_EQ(TROAESEncryptionEnvelope("pass\u20acword").Unwrap(body), message);
}

}  // namespace
}  // namespace kavex::platform::remoting
