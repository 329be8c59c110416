// One tick on the bus to many task-pane endpoints, against calling the same handlers directly.
#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <vector>

#include "src/diagnostics/MsgTransceiver.h"

namespace kavex {
namespace {

void OnTick(TorMsgGroup, TorMessage msg, TorSender, const TorVariant& data) {
  benchmark::DoNotOptimize(msg);
  benchmark::DoNotOptimize(&data);
}

void BM_TickThroughTheBus(benchmark::State& state) {
  TorBroadcaster bus;
  std::vector<std::unique_ptr<TorMsgTransceiver>> panes;
  for (int i = 0; i < state.range(0); ++i) {
    panes.push_back(std::make_unique<TorMsgTransceiver>(nullptr, bus));
    panes.back()->SetOnReceiveMessage(OnTick);
  }
  TorMsgTransceiver module(nullptr, bus);
  module.SetGroup(mgpApplicationUI);
  for (auto _ : state) module.SendMessage(msgDataChange, &module, "TIMERTICK");
}
BENCHMARK(BM_TickThroughTheBus)->Arg(50);

// The peer: the same handlers in a plain list, called with one copy of the payload.
void BM_TickByDirectCalls(benchmark::State& state) {
  std::vector<TorReceiveMessage> handlers(static_cast<std::size_t>(state.range(0)), OnTick);
  for (auto _ : state) {
    const TorVariant data("TIMERTICK");
    for (const auto& handler : handlers) handler(mgpApplicationUI, msgDataChange, nullptr, data);
  }
}
BENCHMARK(BM_TickByDirectCalls)->Arg(50);

}  // namespace
}  // namespace kavex
