// The current user's name and logon domain, from which the trusted login's names are built.
#pragma once

#include <string>

namespace kavex::platform::windows {

class IUserNames {
 public:
  virtual ~IUserNames() = default;
  // The user the process runs as (GetUserName); empty when the query fails.
  virtual std::string UserName() const = 0;
  // The user's logon domain; empty when there is none.
  virtual std::string LogonDomain() const = 0;
};

// On Linux the login name of the real user id, and no logon domain (a Linux login belongs to no
// Windows domain); on Windows GetUserName and the USERDOMAIN Windows sets at logon.
// $KAVEX_USERNAME and $KAVEX_USERDOMAIN, when set, override them on both.
class SystemUserNames final : public IUserNames {
 public:
  std::string UserName() const override;
  std::string LogonDomain() const override;
};

class FakeUserNames final : public IUserNames {
 public:
  FakeUserNames(std::string userName, std::string logonDomain)
      : FUserName(std::move(userName)), FLogonDomain(std::move(logonDomain)) {}
  std::string UserName() const override { return FUserName; }
  std::string LogonDomain() const override { return FLogonDomain; }

 private:
  std::string FUserName;
  std::string FLogonDomain;
};

}  // namespace kavex::platform::windows
