// TNetworkInfo: the login names the trusted login sends, from the user-name queries.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/windows/system/UserNames.h"
#include "src/server/untNetworkInfo.h"

namespace kavex {
namespace {

using platform::windows::FakeUserNames;

// One row per scenario: the two query results the fake returns and the two names TNetworkInfo must
// derive; PrintTo makes gtest print the row's name instead of its bytes.
struct NamesCase {
  const char* name;
  std::string userName;
  std::string logonDomain;
  std::string loginName;
  std::string shortLoginName;
  friend void PrintTo(const NamesCase& row, std::ostream* os) { *os << row.name; }
};

class NetworkInfoNames : public testing::TestWithParam<NamesCase> {};

// LoginName is the domain, a dot and the user; ShortLoginName is the user alone.
TEST_P(NetworkInfoNames, AreDomainDotUserAndUser) {
  const FakeUserNames names(GetParam().userName, GetParam().logonDomain);
  const TNetworkInfo info(names);
  EXPECT_EQ(info.LoginName(), GetParam().loginName);
  EXPECT_EQ(info.ShortLoginName(), GetParam().shortLoginName);
}

// 256 characters is the longest user name that must pass; with 257 the user query fails, giving an
// empty short name and the login name D followed by a dot.
const std::string k256(256, 'u');
const std::string k257(257, 'u');
// Each ë is two UTF-8 bytes, so the 200 of them exceed 256 bytes yet stay within 256 characters,
// and the name must pass.
const std::string kWide = [] {
  std::string name;
  for (int i = 0; i < 200; ++i) name += "ë";  // 400 bytes, 200 characters
  return name;
}();

// A failed query comes back empty yet is still joined with the dot, so when both fail the login
// name is a lone dot.
INSTANTIATE_TEST_SUITE_P(
    NetworkInfo, NetworkInfoNames,
    testing::Values(NamesCase{"user_of_a_domain", "jdoe", "LAWFIRM", "LAWFIRM.jdoe", "jdoe"},
                    NamesCase{"domain_query_failing", "jdoe", "", ".jdoe", "jdoe"},
                    NamesCase{"both_queries_failing", "", "", ".", ""},
                    NamesCase{"names_beyond_ascii", "zoë.müller", "KANZLEI", "KANZLEI.zoë.müller",
                              "zoë.müller"},
                    NamesCase{"name_of_256_characters", k256, "D", "D." + k256, k256},
                    NamesCase{"length_counted_in_characters_not_bytes", kWide, "D", "D." + kWide,
                              kWide},
                    NamesCase{"name_too_long_for_the_query", k257, "D", "D.", ""}),
    [](const auto& row) { return std::string(row.param.name); });

// Instance must always return the same object built on the real system names, so it must agree
// with a separate TNetworkInfo on SystemUserNames; the test needs a logged-in user.
TEST(NetworkInfo, ProcessInstanceIsOneObjectOnTheSystemNames) {
  const platform::windows::SystemUserNames system;
  const TNetworkInfo expected(system);
  ASSERT_FALSE(expected.ShortLoginName().empty()) << "the system names no user";
  EXPECT_EQ(&TNetworkInfo::Instance(), &TNetworkInfo::Instance());
  EXPECT_EQ(TNetworkInfo::Instance().LoginName(), expected.LoginName());
  EXPECT_EQ(TNetworkInfo::Instance().ShortLoginName(), expected.ShortLoginName());
}

}  // namespace
}  // namespace kavex
