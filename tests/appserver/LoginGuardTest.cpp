// Logins without a process: failures slowed per name and address, unknown names at full cost.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <future>
#include <thread>
#include <vector>

#include "tools/kavex-appserver/LoginThrottle.h"
#include "tools/kavex-appserver/Services.h"

namespace kavex::appserver {
namespace {

using namespace std::chrono_literals;
using ms = std::chrono::milliseconds;

// Names get 3 free failures and addresses 5; past that a name with 4 failures waits 100ms, with 5
// waits 200ms, with 6 waits 400ms, and with 7 would wait 800ms but is capped at 500ms, while 60
// seconds later a run is forgotten.
TLoginPolicy Policy() {
  TLoginPolicy policy;
  policy.FreeFailuresPerName = 3;
  policy.FreeFailuresPerAddress = 5;
  policy.FirstDelay = 100ms;
  policy.MaxDelay = 500ms;
  policy.Forget = 60s;
  return policy;
}

TEST(LoginThrottleTest, FailuresInARowWaitLongerUpToTheCapAndASuccessEndsThem) {
  // The clock returns now, which the test moves by hand, and the sleeper only records the wait, so
  // no real time passes.
  auto now = std::chrono::steady_clock::time_point{};
  std::vector<ms> slept;
  TLoginThrottle throttle(
      Policy(), [&](ms wait) { slept.push_back(wait); }, [&] { return now; });
  // Each from its own address, so only the name's run counts.
  std::vector<ms> delays;
  for (int i = 0; i < 8; ++i) {
    const std::string address = "10.0.0." + std::to_string(i);
    // Delay is read before each attempt; Wait hands only the non-zero delays to the sleeper, which
    // is why slept has four entries against delays' eight.
    delays.push_back(throttle.Delay("jdoe", address));
    throttle.Wait("jdoe", address);
    // Alternating the case shows that failures of "JDoe" and "jdoe" add to one run.
    throttle.Failed(i % 2 ? "JDoe" : "jdoe", address);  // one name in any case
  }
  EXPECT_EQ(delays, (std::vector<ms>{0ms, 0ms, 0ms, 0ms, 100ms, 200ms, 400ms, 500ms}));
  EXPECT_EQ(slept, (std::vector<ms>{100ms, 200ms, 400ms, 500ms}));
  EXPECT_EQ(throttle.Delay("rroe", "10.0.1.1"), 0ms);  // another person is not slowed
  // A success clears the run whatever the case of the name.
  throttle.Succeeded("JDOE", "10.0.1.1");
  EXPECT_EQ(throttle.Delay("jdoe", "10.0.1.1"), 0ms);

  // An address trying many names is slowed after its own free failures; quiet time forgets them.
  for (int i = 0; i < 7; ++i) throttle.Failed("name" + std::to_string(i), "10.9.9.9");
  EXPECT_EQ(throttle.Delay("someone", "10.9.9.9"), 200ms);
  // A neighbouring address keeps its own count.
  EXPECT_EQ(throttle.Delay("someone", "10.9.9.8"), 0ms);
  // 61 seconds exceeds Forget, so the address's run is gone.
  now += 61s;
  EXPECT_EQ(throttle.Delay("someone", "10.9.9.9"), 0ms);
}

// One login waiting does not hold up the others: the wait is outside the lock.
TEST(LoginThrottleTest, AWaitingLoginHoldsUpNoOtherLogin) {
  // entered tells the test the sleeper has been reached; the shared released future keeps the
  // sleeper blocked until the test lets it go.
  std::promise<void> entered, release;
  std::shared_future<void> released = release.get_future().share();
  TLoginPolicy policy = Policy();
  // With no free failures, one failure already gives jdoe a 100ms delay, so Wait reaches the
  // sleeper.
  policy.FreeFailuresPerName = 0;
  TLoginThrottle throttle(policy, [&](ms) {
    entered.set_value();
    released.wait();
  });
  throttle.Failed("jdoe", "10.0.0.1");
  std::thread waiting([&] { throttle.Wait("jdoe", "10.0.0.1"); });
  // From here the other thread is blocked inside the sleeper; if Wait held the throttle's lock
  // while sleeping, these calls would block and the test would hang.
  entered.get_future().wait();
  throttle.Failed("rroe", "10.0.0.2");
  throttle.Succeeded("rroe", "10.0.0.2");
  EXPECT_EQ(throttle.Delay("rroe", "10.0.0.2"), 0ms);
  // Being in a wait neither adds a failure nor clears jdoe's run.
  EXPECT_EQ(throttle.Delay("jdoe", "10.0.0.1"), 100ms);
  // Released before join, or join would wait forever.
  release.set_value();
  waiting.join();
}

class LoginServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tmp = std::getenv("TMPDIR");
    FFolder = std::filesystem::path(tmp ? tmp : "/tmp") / "appserver-login";
    std::filesystem::remove_all(FFolder);
    std::filesystem::create_directories(FFolder);
    FStore = std::make_unique<TAppServerStore>(FFolder / "firm.db");
    // Only jdoe gets a password; rroe stays without one for the no-password row.
    FStore->SetPassword("jdoe", kPassword);
    FEMail = std::make_unique<TBOEMailStore>(FFolder / "emaildata");
    FSecrets.TrustedLoginMarkerBegin = "<<";
    FSecrets.TrustedLoginMarkerEnd = ">>";
    FSecrets.TrustedLoginPassword = "trusted";
    FContext =
        std::make_unique<TServerContext>(TServerContext{*FStore, *FEMail, FSessions, FSecrets, {}});
  }
  void TearDown() override { std::filesystem::remove_all(FFolder); }
  ETLoginResult LogIn(const std::string& id, const std::string& password,
                      const std::string& peer = "10.0.0.1") {
    std::optional<DTLoginInfo> info;
    // Each call builds a fresh service whose session id is the login id in braces, with peer as
    // the caller's address.
    return TLoginServiceImpl(*FContext, "{" + id + "}", peer)
        .AdvancedServerLogin(id, password, ETClientType_KWT, TDateTime(), "", "", info);
  }
  static constexpr const char* kPassword = "correct horse 7";
  std::filesystem::path FFolder;
  std::unique_ptr<TAppServerStore> FStore;
  std::unique_ptr<TBOEMailStore> FEMail;
  TSessionTable FSessions{30min};
  TAppServerSecrets FSecrets;
  std::unique_ptr<TServerContext> FContext;
};

// A name nobody has costs one check against a hash as costly as a person's.
TEST_F(LoginServiceTest, AnUnknownNameCostsWhatAWrongPasswordCosts) {
  std::vector<int> iterations;
  // Records each stored hash's iteration count, then checks the password as usual.
  FContext->PasswordCheck = [&](const std::string& password, const TPasswordHash& stored) {
    iterations.push_back(stored.Iterations);
    return VerifyPassword(password, stored);
  };
  struct Row {
    const char* Name;
    std::string ID, Password;
    ETLoginResult Expected;
  } rows[] = {{"wrong password", "jdoe", "wrong", ETLoginResult_Invalid},
              {"unknown name", "nobody", "wrong", ETLoginResult_Invalid},
              {"unknown name, a person's password", "nobody", kPassword, ETLoginResult_Invalid},
              {"no password set", "rroe", kPassword, ETLoginResult_Invalid},
              {"right password", "jdoe", kPassword, ETLoginResult_Validated}};
  for (const Row& row : rows) {
    iterations.clear();
    EXPECT_EQ(LogIn(row.ID, row.Password), row.Expected) << row.Name;
    // Every row, name found or not, makes exactly one check against a hash of kPasswordIterations,
    // so an unknown name costs as much as a wrong password.
    EXPECT_EQ(iterations, std::vector<int>{kPasswordIterations}) << row.Name;
  }
}

TEST_F(LoginServiceTest, FailedLoginsWaitByNameAndByTheCallersAddress) {
  std::vector<ms> slept;
  // The context keeps the address of this local throttle, which outlives every login below.
  TLoginThrottle throttle(Policy(), [&](ms wait) { slept.push_back(wait); });
  FContext->Throttle = &throttle;
  // Attempts one to four find at most three earlier failures of jdoe, all free; the fifth finds
  // four and waits 100ms.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(LogIn("jdoe", "wrong", "10.0.0.1"), ETLoginResult_Invalid);
  EXPECT_EQ(slept, (std::vector<ms>{100ms}));
  // The trusted path and unknown names count as failures too.
  EXPECT_EQ(LogIn("<<DOMAIN.jdoe>>jdoe", "wrong", "10.0.0.1"), ETLoginResult_Invalid);
  EXPECT_EQ(LogIn("nobody", "wrong", "10.0.0.1"), ETLoginResult_Invalid);
  EXPECT_EQ(throttle.Delay("anyone", "10.0.0.1"), 200ms);  // the address's 7th failure
  EXPECT_EQ(throttle.Delay("anyone", "10.0.0.2"), 0ms);
  slept.clear();
  // The address's 200ms still applies before the password is checked; the 0ms that follows shows
  // the success cleared both the name's and the address's runs.
  EXPECT_EQ(LogIn("jdoe", kPassword, "10.0.0.1"), ETLoginResult_Validated);
  EXPECT_EQ(slept, (std::vector<ms>{200ms}));  // the right password waits its turn as well
  EXPECT_EQ(throttle.Delay("jdoe", "10.0.0.1"), 0ms);
}

}  // namespace
}  // namespace kavex::appserver
