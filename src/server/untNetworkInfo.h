// TNetworkInfo: the Windows names of the current user that the trusted login sends.
#pragma once

#include <string>

namespace kavex {

namespace platform::windows {
class IUserNames;
}  // namespace platform::windows

class TNetworkInfo {
 public:
  // The names come from userNames, which must outlive this object.
  explicit TNetworkInfo(const platform::windows::IUserNames& userNames);

  // The process's one instance on the system's user names, made on first use.
  static TNetworkInfo& Instance();

  // The logon domain, "." and ShortLoginName: "LAWFIRM.jdoe", or ".jdoe" without a domain.
  std::string LoginName() const;
  // The user the process runs as; empty when the query fails or the name exceeds 256 characters,
  // as the Windows query with its 256-character buffer does.
  std::string ShortLoginName() const;

 private:
  const platform::windows::IUserNames& FUserNames;
};

}  // namespace kavex
