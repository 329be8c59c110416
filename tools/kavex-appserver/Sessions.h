// Sessions of the stand-in server: one per message client id, ended after an idle time or, however
// busy, after an absolute lifetime.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>

namespace kavex::appserver {

class TSessionTable {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  explicit TSessionTable(
      std::chrono::milliseconds idleTimeout,
      Clock clock = [] { return std::chrono::steady_clock::now(); },
      std::chrono::milliseconds lifetime = std::chrono::hours(12));

  // Starts (or restarts) the session of clientID for a person. False, and nothing changes, while
  // the id's session is live for another person: nobody takes over a session by its id.
  [[nodiscard]] bool Open(const std::string& clientID, std::int32_t personOID);
  // The person of a live session, which counts as used now. A missing or idle session raises
  // EROSessionNotFound with the class name SessionNotFoundException.
  std::int32_t Use(const std::string& clientID);
  // Whether clientID has a live session, without counting as a use.
  bool Live(const std::string& clientID);
  std::size_t Count();

 private:
  struct Session {
    std::int32_t PersonOID = 0;
    std::chrono::steady_clock::time_point Opened;
    std::chrono::steady_clock::time_point LastUse;
  };
  void DropIdle(std::chrono::steady_clock::time_point now);

  std::chrono::milliseconds FIdleTimeout;
  std::chrono::milliseconds FLifetime;
  Clock FClock;
  std::mutex FLock;
  std::map<std::string, Session> FSessions;
};

}  // namespace kavex::appserver
