// The AES envelope (wrap + unwrap of 25 MB) beside raw OpenSSL AES-256-CBC on the same bytes.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <string>

#include "platform/remoting/Envelope.h"

namespace {

constexpr std::size_t kMessageSize = 25u * 1024 * 1024;
constexpr char kBenchPassword[] = "benchmark envelope password";

std::string Message() {
  std::string message(kMessageSize, '\0');
  for (std::size_t i = 0; i < message.size(); ++i) message[i] = static_cast<char>('A' + i % 53);
  return message;
}

// The copying forms: two fresh 25 MB buffers per message, which glibc returns to the system and
// faults in again; most of the gap to the cipher alone is there.
void BM_EnvelopeWrapUnwrap(benchmark::State& state) {
  const kavex::platform::remoting::TROAESEncryptionEnvelope envelope(kBenchPassword);
  const std::string message = Message();
  for (auto _ : state) {
    const std::string body = envelope.Wrap(message);
    const std::string back = envelope.Unwrap(body);
    benchmark::DoNotOptimize(back.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kMessageSize * 2));
}
BENCHMARK(BM_EnvelopeWrapUnwrap)->Unit(benchmark::kMillisecond);

// The channel's path: the body is made once (the message copied in behind the header and
// enciphered where it lies) and the answer deciphered where it lies.
void BM_EnvelopeWrapUnwrapInPlace(benchmark::State& state) {
  const kavex::platform::remoting::TROAESEncryptionEnvelope envelope(kBenchPassword);
  const std::string message = Message();
  for (auto _ : state) {
    std::string body = envelope.Wrap(message);
    const std::string_view back = envelope.UnwrapInPlace(body);
    benchmark::DoNotOptimize(back.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kMessageSize * 2));
}
BENCHMARK(BM_EnvelopeWrapUnwrapInPlace)->Unit(benchmark::kMillisecond);

// The peer: one EVP pass each way over the same bytes, no framing, no padding. With fresh
// buffers it allocates its output per message as the envelope must; with reused buffers it shows
// the cipher alone.
void RawOpenSslAes256Cbc(benchmark::State& state, bool freshBuffers) {
  unsigned char key[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(kBenchPassword), sizeof kBenchPassword - 1, key);
  unsigned char iv[16];
  RAND_bytes(iv, sizeof iv);
  const std::string message = Message();
  std::string cipher(message.size(), '\0');
  std::string plain(message.size(), '\0');
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  for (auto _ : state) {
    if (freshBuffers) {
      cipher = std::string(message.size(), '\0');
      plain = std::string(message.size(), '\0');
    }
    int n = 0;
    EVP_EncryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr, key, iv);
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    EVP_EncryptUpdate(ctx, reinterpret_cast<unsigned char*>(cipher.data()), &n,
                      reinterpret_cast<const unsigned char*>(message.data()),
                      static_cast<int>(message.size()));
    EVP_DecryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr, key, iv);
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char*>(plain.data()), &n,
                      reinterpret_cast<const unsigned char*>(cipher.data()),
                      static_cast<int>(cipher.size()));
    benchmark::DoNotOptimize(plain.data());
  }
  EVP_CIPHER_CTX_free(ctx);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kMessageSize * 2));
}
BENCHMARK_CAPTURE(RawOpenSslAes256Cbc, FreshBuffers, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RawOpenSslAes256Cbc, ReusedBuffers, false)->Unit(benchmark::kMillisecond);

}  // namespace
