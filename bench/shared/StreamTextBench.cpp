// The email-data encoding of 25 MB beside OpenSSL's base64 (EVP_EncodeBlock) and memcpy of the
// same bytes. Each writes into a buffer it allocates per message, as the encoding must.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <cstring>
#include <random>
#include <string>

#include "src/shared/StreamText.h"

namespace {

// 25 MiB, or 26,214,400 bytes.
constexpr std::size_t kMessageSize = 25u * 1024 * 1024;

// Built once per process from a fixed seed, so every run and all three benchmarks see the same
// bytes.
const std::string& Message() {
  static const std::string bytes = [] {
    std::mt19937 random(7);
    std::string s(kMessageSize, '\0');
    for (char& c : s) c = static_cast<char>(random());
    return s;
  }();
  return bytes;
}

void BM_EncodeStreamText25MB(benchmark::State& state) {
  const std::string& in = Message();
  for (auto _ : state) {
    const std::string text = kavex::EncodeStreamText(in);
    benchmark::DoNotOptimize(text.data());
  }
  // Throughput counts input bytes, so the three encoders compare directly even though base64
  // output is a third longer.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * in.size()));
}
BENCHMARK(BM_EncodeStreamText25MB)->Unit(benchmark::kMillisecond);

void BM_OpenSslBase64Encode25MB(benchmark::State& state) {
  const std::string& in = Message();
  for (auto _ : state) {
    // Every 3 input bytes become 4 characters, rounded up: (26,214,400 + 2) / 3 = 8,738,134
    // groups, times 4 gives 34,952,536 characters, plus 1 for the NUL.
    std::string text(4 * ((in.size() + 2) / 3) + 1, '\0');  // EVP_EncodeBlock ends with a NUL
    // Returns the count of characters written without the trailing NUL; 25 MiB fits in an int.
    const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()),
                                        reinterpret_cast<const unsigned char*>(in.data()),
                                        static_cast<int>(in.size()));
    // Dropping the NUL leaves just the base64 text, the same shape as EncodeStreamText's result.
    text.resize(static_cast<std::size_t>(written));
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * in.size()));
}
BENCHMARK(BM_OpenSslBase64Encode25MB)->Unit(benchmark::kMillisecond);

void BM_Memcpy25MB(benchmark::State& state) {
  const std::string& in = Message();
  for (auto _ : state) {
    // Constructing the string zero-fills it, so this loop writes the buffer twice, and that fill
    // is timed along with the copy.
    std::string out(in.size(), '\0');
    std::memcpy(out.data(), in.data(), in.size());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * in.size()));
}
BENCHMARK(BM_Memcpy25MB)->Unit(benchmark::kMillisecond);

}  // namespace
