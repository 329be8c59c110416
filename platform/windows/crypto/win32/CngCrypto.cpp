// The cipher, digest and random source of Windows' CNG (bcrypt): AES with CBC or 8-bit CFB
// chaining, SHA-256, the system's preferred random generator.
#include <windows.h>
// bcrypt.h needs the types of windows.h first.
#include <bcrypt.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>

#include "platform/windows/crypto/Crypto.h"
#include "platform/windows/crypto/CryptoBackend.h"
#include "runtime/Exceptions.h"

namespace kavex::platform::windows {

namespace {

bool Succeeded(NTSTATUS status) { return status >= 0; }

[[noreturn]] void Fail(const char* what, NTSTATUS status) {
  char code[16];
  std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(status));
  throw Exception(std::string(what) + " (CNG status " + code + ")");
}

// An algorithm provider opened once for the process; CNG lets every thread use it.
class TProvider {
 public:
  TProvider(const wchar_t* algorithm, const wchar_t* chainingMode) {
    const NTSTATUS opened = BCryptOpenAlgorithmProvider(&FHandle, algorithm, nullptr, 0);
    if (!Succeeded(opened)) {
      FHandle = nullptr;
      FStatus = opened;
      return;
    }
    if (chainingMode != nullptr) {
      FStatus = BCryptSetProperty(
          FHandle, BCRYPT_CHAINING_MODE,
          reinterpret_cast<PUCHAR>(const_cast<wchar_t*>(chainingMode)),
          static_cast<ULONG>((std::wcslen(chainingMode) + 1) * sizeof(wchar_t)), 0);
    }
  }
  ~TProvider() {
    if (FHandle != nullptr) BCryptCloseAlgorithmProvider(FHandle, 0);
  }
  TProvider(const TProvider&) = delete;
  TProvider& operator=(const TProvider&) = delete;

  BCRYPT_ALG_HANDLE Handle(const char* what) const {
    if (FHandle == nullptr || !Succeeded(FStatus)) Fail(what, FStatus);
    return FHandle;
  }

 private:
  BCRYPT_ALG_HANDLE FHandle = nullptr;
  NTSTATUS FStatus = 0;
};

BCRYPT_ALG_HANDLE AESProvider(TAESMode mode) {
  static const TProvider cbc(BCRYPT_AES_ALGORITHM, BCRYPT_CHAIN_MODE_CBC);
  // CNG's cipher feedback moves one byte at a time unless told otherwise: CFB8.
  static const TProvider cfb(BCRYPT_AES_ALGORITHM, BCRYPT_CHAIN_MODE_CFB);
  return (mode == TAESMode::Cbc ? cbc : cfb).Handle("AES cipher could not be set up");
}

BCRYPT_ALG_HANDLE SHA256Provider() {
  static const TProvider sha(BCRYPT_SHA256_ALGORITHM, nullptr);
  return sha.Handle("SHA-256 could not be set up");
}

// A handle destroyed however the scope ends.
template <typename Handle, NTSTATUS(WINAPI* Destroy)(Handle)>
class TOwned {
 public:
  TOwned() = default;
  ~TOwned() {
    if (FHandle != nullptr) Destroy(FHandle);
  }
  TOwned(const TOwned&) = delete;
  TOwned& operator=(const TOwned&) = delete;
  Handle* Out() { return &FHandle; }
  Handle Get() const { return FHandle; }

 private:
  Handle FHandle = nullptr;
};

// One call of CNG's cipher over whole blocks.
void RunCng(TAESMode mode, TCipherDirection direction, const std::uint8_t* key,
            const std::uint8_t* iv, const std::uint8_t* in, std::size_t size, std::uint8_t* out) {
  TOwned<BCRYPT_KEY_HANDLE, BCryptDestroyKey> keyHandle;
  // CNG keeps the key schedule in memory it allocates itself when given none.
  NTSTATUS status =
      BCryptGenerateSymmetricKey(AESProvider(mode), keyHandle.Out(), nullptr, 0,
                                 const_cast<PUCHAR>(key), static_cast<ULONG>(kAES256KeySize), 0);
  if (!Succeeded(status)) Fail("AES cipher could not be set up", status);
  // CNG writes the chain's next vector back into the one it is given: a copy keeps the caller's.
  std::uint8_t vector[kAESBlockSize];
  std::memcpy(vector, iv, kAESBlockSize);
  ULONG written = 0;
  const auto length = static_cast<ULONG>(size);
  auto* input = const_cast<PUCHAR>(in);
  status = direction == TCipherDirection::Encrypt
               ? BCryptEncrypt(keyHandle.Get(), input, length, nullptr, vector, kAESBlockSize, out,
                               length, &written, 0)
               : BCryptDecrypt(keyHandle.Get(), input, length, nullptr, vector, kAESBlockSize, out,
                               length, &written, 0);
  if (!Succeeded(status) || written != length) Fail("AES cipher failed", status);
}

}  // namespace

namespace crypto_backend {

void AES256Slice(TAESMode mode, TCipherDirection direction, const std::uint8_t* key,
                 const std::uint8_t* iv, const std::uint8_t* in, std::size_t size,
                 std::uint8_t* out) {
  const std::size_t whole = size / kAESBlockSize * kAESBlockSize;
  if (whole == size) {
    RunCng(mode, direction, key, iv, in, size, out);
    return;
  }
  // Only CFB8 gets here. Wine's CNG takes whole blocks in CFB too; in cipher feedback each byte
  // depends only on the bytes before it, so the last part block goes through padded to a whole
  // block and only its own bytes are kept. Its chain is the 16 bytes of ciphertext before it.
  std::uint8_t chain[kAESBlockSize];
  std::memcpy(chain, iv, kAESBlockSize);
  if (whole > 0) {
    const bool encrypt = direction == TCipherDirection::Encrypt;
    // Deciphering in place overwrites the ciphertext the chain is read from.
    if (!encrypt) std::memcpy(chain, in + whole - kAESBlockSize, kAESBlockSize);
    RunCng(mode, direction, key, iv, in, whole, out);
    if (encrypt) std::memcpy(chain, out + whole - kAESBlockSize, kAESBlockSize);
  }
  std::uint8_t block[kAESBlockSize] = {};
  std::memcpy(block, in + whole, size - whole);
  RunCng(mode, direction, key, chain, block, kAESBlockSize, block);
  std::memcpy(out + whole, block, size - whole);
  SecureZeroMemory(block, sizeof block);
}

void RandomSlice(std::uint8_t* bytes, std::size_t size) {
  const NTSTATUS status =
      BCryptGenRandom(nullptr, bytes, static_cast<ULONG>(size), BCRYPT_USE_SYSTEM_PREFERRED_RNG);
  if (!Succeeded(status)) Fail("The system has no random bytes to give", status);
}

}  // namespace crypto_backend

std::array<std::uint8_t, kSHA256Size> SHA256Digest(std::string_view data) {
  TOwned<BCRYPT_HASH_HANDLE, BCryptDestroyHash> hash;
  NTSTATUS status = BCryptCreateHash(SHA256Provider(), hash.Out(), nullptr, 0, nullptr, 0, 0);
  if (!Succeeded(status)) Fail("SHA-256 could not be set up", status);
  auto* bytes = reinterpret_cast<PUCHAR>(const_cast<char*>(data.data()));
  for (std::size_t done = 0; done < data.size();) {
    const std::size_t slice = std::min(crypto_backend::kMaxSlice, data.size() - done);
    status = BCryptHashData(hash.Get(), bytes + done, static_cast<ULONG>(slice), 0);
    if (!Succeeded(status)) Fail("SHA-256 failed", status);
    done += slice;
  }
  std::array<std::uint8_t, kSHA256Size> digest{};
  status = BCryptFinishHash(hash.Get(), digest.data(), static_cast<ULONG>(digest.size()), 0);
  if (!Succeeded(status)) Fail("SHA-256 failed", status);
  return digest;
}

}  // namespace kavex::platform::windows
