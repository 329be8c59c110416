// The endpoint settings cipher through OpenSSL EVP (AES-256-CBC without padding, AES-256-CFB8).
#include "src/shared/untAESEncryption.h"

#include <openssl/evp.h>

#include <limits>
#include <memory>

#include "runtime/Exceptions.h"

namespace kavex {

namespace {

struct CipherContextFree {
  void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};

const unsigned char* Bytes(std::string_view s) {
  return reinterpret_cast<const unsigned char*>(s.data());
}

// Runs one cipher over input without padding.
std::string RunCipher(const EVP_CIPHER* cipher, bool encrypt, std::string_view key,
                      std::string_view iv, std::string_view input) {
  if (input.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()) - kAESBlockSize) {
    throw Exception("AES data is too long");
  }
  std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree> ctx(EVP_CIPHER_CTX_new());
  if (!ctx ||
      EVP_CipherInit_ex(ctx.get(), cipher, nullptr, Bytes(key), Bytes(iv), encrypt ? 1 : 0) != 1 ||
      EVP_CIPHER_CTX_set_padding(ctx.get(), 0) != 1) {
    throw Exception("AES cipher could not be set up");
  }
  std::string out(input.size() + kAESBlockSize, '\0');
  int written = 0;
  int finalWritten = 0;
  auto* dest = reinterpret_cast<unsigned char*>(out.data());
  if (EVP_CipherUpdate(ctx.get(), dest, &written, Bytes(input), static_cast<int>(input.size())) !=
          1 ||
      EVP_CipherFinal_ex(ctx.get(), dest + written, &finalWritten) != 1) {
    throw Exception("AES cipher failed");
  }
  out.resize(static_cast<std::size_t>(written + finalWritten));
  return out;
}

void CheckKey(std::string_view key) {
  if (key.size() != kAESKeySize) {
    throw Exception("AES key must be 32 bytes, not " + std::to_string(key.size()));
  }
}

// The feedback for the partial tail: the last whole ciphertext block, else the vector.
std::string_view TailFeedback(std::string_view iv, std::string_view ciphertextBlocks) {
  return ciphertextBlocks.empty()
             ? iv
             : ciphertextBlocks.substr(ciphertextBlocks.size() - kAESBlockSize);
}

}  // namespace

std::string DecryptAESString(std::string_view pData, std::string_view pKey) {
  CheckKey(pKey);
  if (pData.size() < kAESBlockSize) {
    throw EConvertError("AES data is shorter than its 16-byte initialisation vector");
  }
  const std::string_view iv = pData.substr(0, kAESBlockSize);
  const std::string_view body = pData.substr(kAESBlockSize);
  const std::string_view blocks = body.substr(0, body.size() / kAESBlockSize * kAESBlockSize);
  const std::string_view tail = body.substr(blocks.size());

  std::string plain;
  if (!blocks.empty()) plain = RunCipher(EVP_aes_256_cbc(), false, pKey, iv, blocks);
  if (!tail.empty()) {
    plain += RunCipher(EVP_aes_256_cfb8(), false, pKey, TailFeedback(iv, blocks), tail);
  }
  return plain;
}

std::string EncryptAESString(std::string_view pPlain, std::string_view pKey, std::string_view pIV) {
  CheckKey(pKey);
  if (pIV.size() != kAESBlockSize) {
    throw Exception("AES initialisation vector must be 16 bytes, not " +
                    std::to_string(pIV.size()));
  }
  const std::size_t wholeSize = pPlain.size() / kAESBlockSize * kAESBlockSize;
  std::string out(pIV);
  if (wholeSize > 0)
    out += RunCipher(EVP_aes_256_cbc(), true, pKey, pIV, pPlain.substr(0, wholeSize));
  if (wholeSize < pPlain.size()) {
    const std::string_view blocks = std::string_view(out).substr(kAESBlockSize);
    const std::string tail = RunCipher(EVP_aes_256_cfb8(), true, pKey, TailFeedback(pIV, blocks),
                                       pPlain.substr(wholeSize));
    out += tail;
  }
  return out;
}

}  // namespace kavex
