// Writing and reading the state string of a 100-parent list, against plain comma joining and
// splitting of the same text.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "src/itemdata/untSYSJournalInfo.h"

namespace {

kavex::TSYSJournalInfoList HundredParents() {
  kavex::TSYSJournalInfoList list;
  for (int i = 0; i < 100; ++i) {
    list.Add(100000 + i, i % 2 == 0 ? kavex::blCase : kavex::blContacts,
             "Client: C" + std::to_string(i) + " Acme Lease " + std::to_string(i), i % 3 == 0);
  }
  return list;
}

void BM_WriteState(benchmark::State& state) {
  const kavex::TSYSJournalInfoList list = HundredParents();
  for (auto _ : state) benchmark::DoNotOptimize(list.State());
  state.SetItemsProcessed(state.iterations() * 100);
}

void BM_ReadState(benchmark::State& state) {
  const std::string text = HundredParents().State();
  for (auto _ : state) {
    kavex::TSYSJournalInfoList list;
    list.SetState(text);
    benchmark::DoNotOptimize(list.Count());
  }
  state.SetItemsProcessed(state.iterations() * 100);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

// Peer: the same text split at every comma and joined again, with no quoting or records.
void BM_PlainSplitAndJoin(benchmark::State& state) {
  const std::string text = HundredParents().State();
  for (auto _ : state) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (std::size_t comma; (comma = text.find(',', start)) != std::string::npos;
         start = comma + 1) {
      pieces.emplace_back(text, start, comma - start);
    }
    pieces.emplace_back(text, start);
    std::string joined;
    for (const std::string& piece : pieces) joined += piece + ',';
    benchmark::DoNotOptimize(joined);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

}  // namespace

BENCHMARK(BM_WriteState);
BENCHMARK(BM_ReadState);
BENCHMARK(BM_PlainSplitAndJoin);
