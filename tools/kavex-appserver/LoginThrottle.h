// Consecutive failed logins slow the next ones, per user name and per client address, so that
// passwords cannot be guessed at the server's speed.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>

namespace kavex::appserver {

// How failed logins are slowed.
struct TLoginPolicy {
  // Failures in a row that cost nothing: a person mistyping. An address is shared by an office.
  int FreeFailuresPerName = 3;
  int FreeFailuresPerAddress = 10;
  // The wait after the free failures, doubled with each further failure up to MaxDelay.
  std::chrono::milliseconds FirstDelay{500};
  std::chrono::milliseconds MaxDelay{4000};
  // Failures this long ago are forgotten, and at most MaxKeys names or addresses are kept.
  std::chrono::milliseconds Forget{std::chrono::minutes(15)};
  std::size_t MaxKeys = 10'000;
};

class TLoginThrottle {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  using Sleep = std::function<void(std::chrono::milliseconds)>;

  // Without sleep and clock, the thread sleeps and the steady clock tells the time.
  explicit TLoginThrottle(TLoginPolicy policy = {}, Sleep sleep = {}, Clock clock = {});

  // What a login of userName (in any case) from address waits before it is checked: the longer of
  // the two.
  std::chrono::milliseconds Delay(const std::string& userName, const std::string& address);
  // Waits that long on the caller's thread alone; other logins go on meanwhile.
  void Wait(const std::string& userName, const std::string& address);
  void Failed(const std::string& userName, const std::string& address);
  // A right password ends the runs of failures of its name and address.
  void Succeeded(const std::string& userName, const std::string& address);

 private:
  struct TRun {
    int Failures = 0;
    std::chrono::steady_clock::time_point Last;
  };
  using TRuns = std::map<std::string, TRun>;
  std::chrono::milliseconds DelayAfter(int failures, int free) const;
  int FailuresOf(TRuns& runs, const std::string& key, std::chrono::steady_clock::time_point now);
  void Count(TRuns& runs, const std::string& key, std::chrono::steady_clock::time_point now);

  TLoginPolicy FPolicy;
  Sleep FSleep;
  Clock FClock;
  std::mutex FLock;
  TRuns FNames, FAddresses;
};

}  // namespace kavex::appserver
