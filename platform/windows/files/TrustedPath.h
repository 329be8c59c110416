// Whether a file or folder can be trusted: only its owner (the user, or root where allowed) can
// change it, so nobody else can put code or settings in the user's way.
#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

namespace kavex::platform::windows {

class EUntrustedPathError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Who may own a trusted file or folder besides nobody else: the user alone, or the user or root.
enum class TTrustedOwners { User, UserOrRoot };

// Why an entry with this owner and mode (as stat gives them) is not trusted, or nothing when it is:
// another owner, or writable by the group or others. Linux only; on Windows the owner and access
// list of each entry are held to the same rule, with SYSTEM, the administrators and
// TrustedInstaller where root stands.
std::optional<std::string> UntrustedReason(unsigned ownerUid, unsigned mode, TTrustedOwners owners);

// Checks path (links followed) and every folder above it. path itself is held to owners, and a
// file's own folder to the same rule with root allowed; the folders further up may also be root's,
// or shared with the sticky bit (as /tmp), where nobody can replace what another owns. Raises
// EUntrustedPathError naming the entry at fault.
void CheckTrustedPath(const std::filesystem::path& path, TTrustedOwners owners);

}  // namespace kavex::platform::windows
