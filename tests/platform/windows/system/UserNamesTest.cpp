// The user name, the logon domain and the temp folder, with their environment overrides.
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include "SystemTestSupport.h"
#include "platform/windows/system/TempPath.h"
#include "platform/windows/system/UserNames.h"

namespace kavex::platform::windows {
namespace {

using testing::ScopedEnv;

TEST(UserNamesTest, userNameIsTheLoginNameUnlessOverridden) {
  SystemUserNames names;
  {
    // Without the override the name comes from the password entry of the real user, or is empty
    // when there is none.
    ScopedEnv user("KAVEX_USERNAME", std::nullopt);
    const passwd* entry = getpwuid(getuid());
    EXPECT_EQ(names.UserName(), entry != nullptr ? entry->pw_name : "");
  }
  {
    ScopedEnv user("KAVEX_USERNAME", "jdoe");
    EXPECT_EQ(names.UserName(), "jdoe");
  }
  {
    // An empty override gives an empty name, not the login name.
    ScopedEnv user("KAVEX_USERNAME", "");
    EXPECT_EQ(names.UserName(), "") << "a failing query gives an empty name";
  }
}

TEST(UserNamesTest, logonDomainIsEmptyWithoutOne) {
  SystemUserNames names;
  {
    ScopedEnv domain("KAVEX_USERDOMAIN", std::nullopt);
    // With no override the domain is empty; nothing else supplies one here.
    EXPECT_EQ(names.LogonDomain(), "");
  }
  ScopedEnv domain("KAVEX_USERDOMAIN", "LAWFIRM");
  EXPECT_EQ(names.LogonDomain(), "LAWFIRM");
}

TEST(TempPathTest, isTmpdirOrTmpWithOneTrailingSeparator) {
  struct Case {
    std::optional<std::string> Tmpdir;
    std::string Expected;
  };
  for (const auto& [tmpdir, expected] :
       {Case{"/var/kavex/tmp", "/var/kavex/tmp/"}, Case{"/var/kavex/tmp/", "/var/kavex/tmp/"},
        Case{"", "/tmp/"}, Case{std::nullopt, "/tmp/"}}) {
    ScopedEnv env("TMPDIR", tmpdir);
    EXPECT_EQ(GetTempPath(), expected) << tmpdir.value_or("(unset)");
  }
}

}  // namespace
}  // namespace kavex::platform::windows
