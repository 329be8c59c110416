// The endpoint settings cipher on the platform's AES-256 (CBC without padding, CFB8 for the tail).
#include "src/shared/untAESEncryption.h"

#include "platform/windows/crypto/Crypto.h"
#include "runtime/Exceptions.h"

namespace kavex {

namespace {

using platform::windows::TAESMode;
using platform::windows::TCipherDirection;

static_assert(kAESKeySize == platform::windows::kAES256KeySize);
static_assert(kAESBlockSize == platform::windows::kAESBlockSize);

std::span<const std::uint8_t> Bytes(std::string_view s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// Runs one mode over input without padding, appending the result to out.
void AppendCipher(std::string& out, TAESMode mode, TCipherDirection direction, std::string_view key,
                  std::string_view iv, std::string_view input) {
  const std::size_t start = out.size();
  out.resize(start + input.size());
  platform::windows::AES256(mode, direction, Bytes(key), Bytes(iv), Bytes(input).data(),
                            input.size(), reinterpret_cast<std::uint8_t*>(out.data() + start));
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
  plain.reserve(body.size());
  AppendCipher(plain, TAESMode::Cbc, TCipherDirection::Decrypt, pKey, iv, blocks);
  AppendCipher(plain, TAESMode::Cfb8, TCipherDirection::Decrypt, pKey, TailFeedback(iv, blocks),
               tail);
  return plain;
}

std::string EncryptAESString(std::string_view pPlain, std::string_view pKey, std::string_view pIV) {
  CheckKey(pKey);
  if (pIV.size() != kAESBlockSize) {
    throw Exception("AES initialisation vector must be 16 bytes, not " +
                    std::to_string(pIV.size()));
  }
  const std::size_t wholeSize = pPlain.size() / kAESBlockSize * kAESBlockSize;
  std::string out;
  out.reserve(kAESBlockSize + pPlain.size());
  out = pIV;
  AppendCipher(out, TAESMode::Cbc, TCipherDirection::Encrypt, pKey, pIV,
               pPlain.substr(0, wholeSize));
  // The feedback is read from out before the tail is appended to it.
  const std::string feedback(TailFeedback(pIV, std::string_view(out).substr(kAESBlockSize)));
  AppendCipher(out, TAESMode::Cfb8, TCipherDirection::Encrypt, pKey, feedback,
               pPlain.substr(wholeSize));
  return out;
}

}  // namespace kavex
