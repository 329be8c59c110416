// Which owners and modes make a file or folder trusted.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/windows/files/TrustedPath.h"

namespace kavex::platform::windows {
namespace {

TEST(TrustedPathTest, onlyTheUserAndWhereAllowedRootOwnTrustedEntries) {
  const unsigned me = ::geteuid();
  // An owner number that differs from the current user.
  const unsigned other = me + 4242u;
  struct Row {
    const char* Label;
    unsigned Owner;
    TTrustedOwners Owners;
    bool Trusted;
  };
  for (const Row& row : {Row{"user", me, TTrustedOwners::User, true},
                         Row{"rootForLibraries", 0, TTrustedOwners::UserOrRoot, true},
                         Row{"rootNotAsTheUser", 0, TTrustedOwners::User, me == 0},
                         Row{"otherUser", other, TTrustedOwners::UserOrRoot, false}}) {
    // Mode 0700 gives nobody else any right, so only ownership decides; root is refused under User
    // except when the test itself runs as root.
    EXPECT_EQ(UntrustedReason(row.Owner, S_IFDIR | 0700, row.Owners) == std::nullopt, row.Trusted)
        << row.Label;
  }
  // The reason names the owner by number.
  EXPECT_EQ(*UntrustedReason(other, S_IFDIR | 0700, TTrustedOwners::User),
            "belongs to user " + std::to_string(other) + ", not to the current user");
}

TEST(TrustedPathTest, writeRightsOfGroupOrOthersAreNeverTrusted) {
  const unsigned me = ::geteuid();
  // Read rights for group and others (0644) are accepted; group write (0664) is not.
  EXPECT_EQ(UntrustedReason(me, S_IFREG | 0644, TTrustedOwners::User), std::nullopt);
  EXPECT_EQ(*UntrustedReason(me, S_IFREG | 0664, TTrustedOwners::User),
            "can be written by other users");
  // A world-writable directory with the sticky bit is refused even where root is allowed.
  EXPECT_NE(UntrustedReason(me, S_IFDIR | 01777, TTrustedOwners::UserOrRoot), std::nullopt);
}

TEST(TrustedPathTest, aMissingPathIsRefused) {
  // A path that cannot be checked throws instead of passing.
  EXPECT_THROW(CheckTrustedPath("/nonexistent/kavex/library.so", TTrustedOwners::UserOrRoot),
               EUntrustedPathError);
}

}  // namespace
}  // namespace kavex::platform::windows
