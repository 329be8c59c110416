// TNetworkInfo on the platform's user-name queries.
#include "src/server/untNetworkInfo.h"

#include "platform/windows/system/UserNames.h"
#include "runtime/Utf16.h"

namespace kavex {
namespace {

constexpr std::size_t kMaxUserNameLength = 256;

}  // namespace

TNetworkInfo::TNetworkInfo(const platform::windows::IUserNames& userNames)
    : FUserNames(userNames) {}

TNetworkInfo& TNetworkInfo::Instance() {
  // systemNames is declared first, so it is built before instance and destroyed after it, which
  // keeps the reference instance holds valid; the language initialises both once, even under
  // concurrent first calls.
  static const platform::windows::SystemUserNames systemNames;
  static TNetworkInfo instance(systemNames);
  return instance;
}

std::string TNetworkInfo::LoginName() const {
  return FUserNames.LogonDomain() + "." + ShortLoginName();
}

std::string TNetworkInfo::ShortLoginName() const {
  std::string name = FUserNames.UserName();
  // The limit counts UTF-16 units, not UTF-8 bytes, so a 200-character accented name that takes
  // 400 bytes still passes.
  if (Utf16Length(name) > kMaxUserNameLength) return {};
  return name;
}

}  // namespace kavex
