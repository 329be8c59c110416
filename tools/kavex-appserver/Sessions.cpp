// The session table under one lock; idle sessions are dropped whenever the table is touched.
#include "tools/kavex-appserver/Sessions.h"

#include "platform/remoting/RemotingErrors.h"

namespace kavex::appserver {

TSessionTable::TSessionTable(std::chrono::milliseconds idleTimeout, Clock clock,
                             std::chrono::milliseconds lifetime)
    : FIdleTimeout(idleTimeout), FLifetime(lifetime), FClock(std::move(clock)) {}

// The caller must hold FLock. Every public method calls this first, so an expired session is gone
// before it is looked up. Either limit ends a session: one idle longer than FIdleTimeout goes even
// if it was opened recently, and one opened longer than FLifetime ago goes however recently it was
// used.
void TSessionTable::DropIdle(std::chrono::steady_clock::time_point now) {
  std::erase_if(FSessions, [&](const auto& entry) {
    return now - entry.second.LastUse > FIdleTimeout || now - entry.second.Opened > FLifetime;
  });
}

bool TSessionTable::Open(const std::string& clientID, std::int32_t personOID) {
  const auto now = FClock();
  std::lock_guard lock(FLock);
  DropIdle(now);
  const auto found = FSessions.find(clientID);
  // Idle sessions were just dropped, so an expired id can be opened again by anyone, but a live
  // one only by its own person. Reopening resets both Opened and LastUse to now.
  if (found != FSessions.end() && found->second.PersonOID != personOID) return false;
  FSessions[clientID] = Session{personOID, now, now};
  return true;
}

std::int32_t TSessionTable::Use(const std::string& clientID) {
  const auto now = FClock();
  std::lock_guard lock(FLock);
  DropIdle(now);
  const auto found = FSessions.find(clientID);
  // An empty id is always rejected, before the found entry is looked at.
  if (clientID.empty() || found == FSessions.end())
    throw platform::remoting::EROSessionNotFound("SessionNotFoundException",
                                                 "Session " + clientID + " could not be found");
  found->second.LastUse = now;
  return found->second.PersonOID;
}

bool TSessionTable::Live(const std::string& clientID) {
  const auto now = FClock();
  std::lock_guard lock(FLock);
  DropIdle(now);
  return FSessions.contains(clientID);
}

std::size_t TSessionTable::Count() {
  const auto now = FClock();
  std::lock_guard lock(FLock);
  DropIdle(now);
  return FSessions.size();
}

}  // namespace kavex::appserver
