// Runs of failures by name and by address under one lock; the wait itself is outside it.
#include "tools/kavex-appserver/LoginThrottle.h"

#include <algorithm>
#include <thread>

namespace kavex::appserver {
namespace {

// User names are matched without regard to ASCII case, as the store matches them.
std::string NameKey(const std::string& userName) {
  std::string key = userName;
  // Only ASCII A–Z is folded to lower case; every other byte is kept as it is.
  for (char& c : key)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return key;
}

}  // namespace

// A null Sleep or Clock is replaced by the real one, so tests can inject fakes.
TLoginThrottle::TLoginThrottle(TLoginPolicy policy, Sleep sleep, Clock clock)
    : FPolicy(policy),
      FSleep(sleep ? std::move(sleep) : Sleep([](std::chrono::milliseconds wait) {
        std::this_thread::sleep_for(wait);
      })),
      FClock(clock ? std::move(clock) : Clock([] { return std::chrono::steady_clock::now(); })) {}

std::chrono::milliseconds TLoginThrottle::DelayAfter(int failures, int free) const {
  // With 3 free failures, FirstDelay 1s and MaxDelay 30s: 3 failures wait 0, 4 wait 1s, 5 wait 2s
  // and 6 wait 4s. Doubling stops once the delay reaches the cap, and the result is clamped to it.
  if (failures <= free) return std::chrono::milliseconds(0);
  std::chrono::milliseconds delay = FPolicy.FirstDelay;
  for (int i = free + 1; i < failures && delay < FPolicy.MaxDelay; ++i) delay *= 2;
  return std::min(delay, FPolicy.MaxDelay);
}

int TLoginThrottle::FailuresOf(TRuns& runs, const std::string& key,
                               std::chrono::steady_clock::time_point now) {
  const auto found = runs.find(key);
  if (found == runs.end()) return 0;
  // A run whose last failure is older than Forget is erased when it is read and counts as 0.
  if (now - found->second.Last > FPolicy.Forget) {
    runs.erase(found);
    return 0;
  }
  return found->second.Failures;
}

void TLoginThrottle::Count(TRuns& runs, const std::string& key,
                           std::chrono::steady_clock::time_point now) {
  // When the map is full and the key is new, stale runs are swept first. If it is still full, this
  // failure is not recorded under that key.
  if (runs.size() >= FPolicy.MaxKeys && !runs.contains(key)) {
    std::erase_if(runs, [&](const auto& run) { return now - run.second.Last > FPolicy.Forget; });
    // Still full of fresh runs: a flood of made-up names. The address's run still counts them.
    if (runs.size() >= FPolicy.MaxKeys) return;
  }
  const int failures = FailuresOf(runs, key, now);
  // A failure after a forgotten run starts again at 1.
  runs[key] = TRun{failures + 1, now};
}

std::chrono::milliseconds TLoginThrottle::Delay(const std::string& userName,
                                                const std::string& address) {
  const auto now = FClock();
  std::lock_guard lock(FLock);
  // The stricter of the name's delay and the address's delay wins.
  return std::max(
      DelayAfter(FailuresOf(FNames, NameKey(userName), now), FPolicy.FreeFailuresPerName),
      DelayAfter(FailuresOf(FAddresses, address, now), FPolicy.FreeFailuresPerAddress));
}

void TLoginThrottle::Wait(const std::string& userName, const std::string& address) {
  // Delay takes the lock and releases it before the sleep, so a waiting login never blocks others.
  const std::chrono::milliseconds delay = Delay(userName, address);
  if (delay.count() > 0) FSleep(delay);
}

void TLoginThrottle::Failed(const std::string& userName, const std::string& address) {
  const auto now = FClock();
  std::lock_guard lock(FLock);
  Count(FNames, NameKey(userName), now);
  Count(FAddresses, address, now);
}

void TLoginThrottle::Succeeded(const std::string& userName, const std::string& address) {
  std::lock_guard lock(FLock);
  // A success clears the runs of both the name and the address.
  FNames.erase(NameKey(userName));
  FAddresses.erase(address);
}

}  // namespace kavex::appserver
