// The user's data folder: $XDG_DATA_HOME when absolute, else ~/.local/share.
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/windows/files/DataFolder.h"

namespace kavex::platform::windows {
namespace {

// Sets or clears an environment variable for the test's span.
class ScopedEnv {
 public:
  // The previous value is captured before the change so the destructor can put it back. A nullopt
  // value removes the variable.
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }
  // The destructor restores the saved value, or removes the variable again if it did not exist at
  // construction.
  ~ScopedEnv() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  // Only the pointer is kept, so the name must outlive the object; string literals are passed
  // here.
  const char* name_;
  // This stays empty when the variable was unset at construction.
  std::optional<std::string> old_;
};

struct DataFolderCase {
  const char* Name;
  // nullopt leaves XDG_DATA_HOME unset, and Home does the same for HOME.
  std::optional<std::string> DataHome;
  std::optional<std::string> Home;
  std::string Expected;  // "~" stands for the user database's home folder
};

TEST(DataFolderTest, FollowsTheDataHomeElseTheHomeFolder) {
  // The user database entry supplies the home folder used when HOME is unset or relative.
  const passwd* user = ::getpwuid(::getuid());
  ASSERT_NE(user, nullptr);
  // Only an absolute XDG_DATA_HOME is taken as is. A relative or empty one falls back to
  // HOME/.local/share, and a relative or missing HOME falls back further to the database home.
  const DataFolderCase cases[] = {
      {"data home", "/srv/data", "/home/ada", "/srv/data"},
      {"relative data home", "data", "/home/ada", "/home/ada/.local/share"},
      {"no data home", std::nullopt, "/home/ada", "/home/ada/.local/share"},
      {"empty data home", "", "/home/ada", "/home/ada/.local/share"},
      {"relative home", std::nullopt, "ada", "~/.local/share"},
      {"no home", std::nullopt, std::nullopt, "~/.local/share"},
  };
  for (const DataFolderCase& c : cases) {
    // Both scopes end with each iteration and are destroyed in reverse order, so every case starts
    // from the original environment.
    ScopedEnv data("XDG_DATA_HOME", c.DataHome);
    ScopedEnv home("HOME", c.Home);
    std::string expected = c.Expected;
    // The ~ is replaced by pw_dir, so "~/.local/share" becomes pw_dir + "/.local/share".
    if (expected.starts_with("~")) expected = std::string(user->pw_dir) + expected.substr(1);
    EXPECT_EQ(UserDataFolder().string(), expected) << c.Name;
  }
}

}  // namespace
}  // namespace kavex::platform::windows
