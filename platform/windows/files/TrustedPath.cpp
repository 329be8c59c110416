// Ownership and write rights of a path and the folders above it.
#include "platform/windows/files/TrustedPath.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kavex::platform::windows {

std::optional<std::string> UntrustedReason(unsigned ownerUid, unsigned mode,
                                           TTrustedOwners owners) {
  const unsigned user = ::geteuid();
  if (ownerUid != user && !(owners == TTrustedOwners::UserOrRoot && ownerUid == 0)) {
    return "belongs to user " + std::to_string(ownerUid) + ", not to the current user";
  }
  if ((mode & (S_IWGRP | S_IWOTH)) != 0) return std::string("can be written by other users");
  return std::nullopt;
}

void CheckTrustedPath(const std::filesystem::path& path, TTrustedOwners owners) {
  std::error_code error;
  const std::filesystem::path real = std::filesystem::canonical(path, error);
  if (error) {
    throw EUntrustedPathError("cannot check " + path.string() + ": " + error.message());
  }
  // A file is held to the rule together with its own folder, where names could be planted.
  std::filesystem::path strictUpTo = real;
  struct stat st {};
  if (::stat(real.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) strictUpTo = real.parent_path();
  for (std::filesystem::path entry = real;; entry = entry.parent_path()) {
    if (::stat(entry.c_str(), &st) != 0) {
      throw EUntrustedPathError("cannot check " + entry.string() + ": " + std::strerror(errno));
    }
    const bool above = entry != real;
    // Further up, root's folders are trusted, and a sticky folder lets nobody replace ours.
    const bool sticky =
        above && entry != strictUpTo && S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX) != 0;
    const unsigned mode =
        sticky ? st.st_mode & ~static_cast<unsigned>(S_IWGRP | S_IWOTH) : st.st_mode;
    if (const auto reason =
            UntrustedReason(st.st_uid, mode, above ? TTrustedOwners::UserOrRoot : owners)) {
      throw EUntrustedPathError(entry.string() + " " + *reason + "; refusing to use it");
    }
    if (entry == entry.root_path()) break;
  }
}

}  // namespace kavex::platform::windows
