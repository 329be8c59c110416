// base64 encoding and decoding of 1 MB against a plain memcpy of the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <string>

#include "runtime/Base64.h"

namespace {

// Built once, on the first call, from a fixed seed so that every run encodes the same 1 << 20 =
// 1,048,576 bytes; a function-local static makes that first call thread-safe.
const std::string& OneMegabyte() {
  static const std::string bytes = [] {
    std::mt19937 random(7);
    std::string s(1 << 20, '\0');
    for (char& c : s) c = static_cast<char>(random());
    return s;
  }();
  return bytes;
}

void BM_Memcpy(benchmark::State& state) {
  const std::string& in = OneMegabyte();
  // Allocated once outside the loop, so only the copy itself is timed.
  std::string out(in.size(), '\0');
  for (auto _ : state) {
    std::memcpy(out.data(), in.data(), in.size());
    // Together with ClobberMemory, this keeps the compiler from dropping a copy whose result is
    // never read.
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * in.size()));
}
BENCHMARK(BM_Memcpy);

void BM_Base64Encode(benchmark::State& state) {
  const std::string& in = OneMegabyte();
  for (auto _ : state) benchmark::DoNotOptimize(kavex::Base64Encode(in));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * in.size()));
}
BENCHMARK(BM_Base64Encode);

void BM_Base64Decode(benchmark::State& state) {
  // The input is encoded once before the loop, so only decoding is timed.
  const std::string text = kavex::Base64Encode(OneMegabyte());
  for (auto _ : state) benchmark::DoNotOptimize(kavex::Base64Decode(text));
  // Counted on the 1 MiB of decoded bytes rather than the longer text, so that decode, encode and
  // memcpy report the same throughput basis.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * OneMegabyte().size()));
}
BENCHMARK(BM_Base64Decode);

}  // namespace
