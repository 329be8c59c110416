// User and logon-domain names from the password database and the environment.
#include "platform/windows/system/UserNames.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace kavex::platform::windows {

std::string SystemUserNames::UserName() const {
  if (const char* name = std::getenv("KAVEX_USERNAME")) return name;
  const long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
  // Starts at the size the system suggests, or 4096 when it suggests none.
  std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 4096);
  passwd entry{};
  passwd* found = nullptr;
  int error;
  // Doubles the buffer while the entry does not fit and stops at 1 MiB; from 4096 that is at most
  // eight doublings.
  while ((error = getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found)) == ERANGE &&
         buffer.size() < (1u << 20)) {
    buffer.resize(buffer.size() * 2);
  }
  // An unknown uid or a failed lookup gives an empty name, as the interface asks.
  if (error != 0 || found == nullptr || found->pw_name == nullptr) return {};
  return found->pw_name;
}

std::string SystemUserNames::LogonDomain() const {
  const char* domain = std::getenv("KAVEX_USERDOMAIN");
  return domain != nullptr ? domain : "";
}

}  // namespace kavex::platform::windows
