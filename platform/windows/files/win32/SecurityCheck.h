// The trust rule on one entry's security descriptor (Windows build only): its owner, and who else
// its access list lets change it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/windows/files/TrustedPath.h"

namespace kavex::platform::windows {

// Where the entry stands in the checked path: the path itself, the file's own folder (where names
// could be planted), or a folder further up (where others may add entries but not replace ours).
enum class TEntryLevel { Entry, OwnFolder, FolderAbove };

// Why the entry is not trusted, or nothing when it is. descriptor is a SECURITY_DESCRIPTOR with
// owner and access list, user the current user's SID. The system's own owners (SYSTEM, the
// administrators, TrustedInstaller) stand where root does on Linux.
// The current user's SID (from the process token); empty when it cannot be read.
std::vector<unsigned char> CurrentUserSid();

std::optional<std::string> UntrustedSecurityReason(const void* descriptor, const void* user,
                                                   TTrustedOwners owners, TEntryLevel level);

}  // namespace kavex::platform::windows
