// The server's parts without a process: sessions on a fake clock, fault modes, secrets, hashes.
#include <gtest/gtest.h>

#include "platform/remoting/RemotingErrors.h"
#include "platform/windows/registry/MemoryRegistryStore.h"
#include "platform/windows/registry/Registry.h"
#include "tools/kavex-appserver/HttpServer.h"
#include "tools/kavex-appserver/PasswordHash.h"
#include "tools/kavex-appserver/Secrets.h"
#include "tools/kavex-appserver/Sessions.h"
#include "tools/kavex-appserver/SettingsCode.h"

namespace kavex::appserver {
namespace {

using namespace std::chrono_literals;

// The table reads time through the lambda given as its second argument, so the test moves a clock
// by hand instead of sleeping. With a 10 s idle limit, two gaps of 9 s that each end in a Use keep
// the session alive, while a silent gap of 11 s goes past the limit.
TEST(SessionTableTest, ASessionLivesWhileUsedAndEndsWhenIdle) {
  auto now = std::chrono::steady_clock::time_point{};
  TSessionTable sessions(10s, [&] { return now; });
  ASSERT_TRUE(sessions.Open("{A}", 7));
  now += 9s;
  EXPECT_EQ(sessions.Use("{A}"), 7);  // use restarts the idle time
  now += 9s;
  EXPECT_EQ(sessions.Use("{A}"), 7);
  now += 11s;
  // An expired session throws the same exception as an unknown one, and Count then reports zero,
  // so the expired entry is no longer held; an empty id is likewise never a session.
  EXPECT_THROW(sessions.Use("{A}"), platform::remoting::EROSessionNotFound);
  EXPECT_EQ(sessions.Count(), 0u);
  EXPECT_THROW(sessions.Use(""), platform::remoting::EROSessionNotFound);
}

// A live id stays bound to the person number it was opened with: opening it again for another
// number fails, for the same number succeeds, and once the session has ended the id can be opened
// for anyone.
TEST(SessionTableTest, NobodyTakesOverALiveSessionAndNoSessionOutlivesItsLifetime) {
  auto now = std::chrono::steady_clock::time_point{};
  // The third argument caps a session's whole life at 30 s, however busy it stays.
  TSessionTable sessions(
      10s, [&] { return now; }, 30s);
  ASSERT_TRUE(sessions.Open("{A}", 7));
  EXPECT_FALSE(sessions.Open("{A}", 8));  // another person under a live session's id
  EXPECT_EQ(sessions.Use("{A}"), 7);
  EXPECT_TRUE(sessions.Open("{A}", 7));  // the same person logging in again
  // Uses at 9, 18 and 27 s each come within the 10 s idle limit, so at the next step only the 30 s
  // lifetime can end the session.
  for (int i = 0; i < 3; ++i) {
    now += 9s;
    EXPECT_EQ(sessions.Use("{A}"), 7);
  }
  now += 9s;  // busy all along, but 36 s after it was opened
  EXPECT_THROW(sessions.Use("{A}"), platform::remoting::EROSessionNotFound);
  EXPECT_TRUE(sessions.Open("{A}", 8));  // the id is free again once its session is gone
}

// Mode names must match exactly, case included, so "HTTP500" fails. A delay needs "delay:"
// followed by a plain non-negative whole number, so an empty, negative or exponent form is
// refused. The empty text means no fault.
TEST(ParseFaultTest, ReadsEachModeAndRefusesOthers) {
  using K = TFault::TKind;
  struct Row {
    const char* Text;
    K Kind;
  } rows[] = {{"", K::None},
              {"http500", K::Http500},
              {"garbage", K::Garbage},
              {"wrong-envelope", K::WrongEnvelope},
              {"drop-sessions", K::DropSessions},
              {"delay:250", K::Delay}};
  for (const Row& row : rows) EXPECT_EQ(ParseFault(row.Text).Kind, row.Kind) << row.Text;
  // The number after the colon becomes the Delay in milliseconds: "delay:250" gives 250ms.
  EXPECT_EQ(ParseFault("delay:250").Delay, 250ms);
  for (const char* bad : {"delay:", "delay:-5", "delay:1e3", "HTTP500", "slow"})
    EXPECT_THROW(ParseFault(bad), std::invalid_argument) << bad;
}

// A hash verifies only the exact password, so a trailing space or an empty text fails. Each call
// draws a new salt, so two hashes of one password differ. A default hash matches nothing, and an
// empty password cannot be hashed at all.
TEST(PasswordHashTest, VerifiesOnlyTheSamePassword) {
  const TPasswordHash hash = HashPassword("s3cret", 1000);
  EXPECT_TRUE(VerifyPassword("s3cret", hash));
  EXPECT_FALSE(VerifyPassword("s3cret ", hash));
  EXPECT_FALSE(VerifyPassword("", hash));
  EXPECT_NE(HashPassword("s3cret", 1000).Salt, hash.Salt);  // salted afresh
  EXPECT_FALSE(VerifyPassword("s3cret", TPasswordHash{}));
  EXPECT_THROW(HashPassword(""), std::invalid_argument);
}

// Each test installs its own in-memory store, starting empty, as the registry default. The default
// is reset to null afterwards so that nothing reads through the store once the fixture is
// destroyed.
class SecretsTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::windows::SetDefaultRegistryStore(&FStore); }
  void TearDown() override { platform::windows::SetDefaultRegistryStore(nullptr); }
  platform::windows::MemoryRegistryStore FStore;
};

// Before init, ReadSecrets fails with a message that names the "secrets init" command. The first
// init writes six values; a second writes none and leaves them as they were.
TEST_F(SecretsTest, MissingSecretsAreAClearErrorUntilGenerated) {
  try {
    ReadSecrets();
    FAIL() << "secrets read from an empty registry";
  } catch (const ESecretMissing& e) {
    EXPECT_NE(std::string(e.what()).find("secrets init"), std::string::npos) << e.what();
  }
  EXPECT_EQ(InitSecrets().size(), 6u);
  const TAppServerSecrets first = ReadSecrets();
  EXPECT_TRUE(InitSecrets().empty());  // never overwritten
  EXPECT_EQ(ReadSecrets().EnvelopePassword, first.EnvelopePassword);
  // The expected shapes are a 32-character settings key, a 14-character trusted-login password,
  // and two markers of two characters each, every byte below 0x20.
  EXPECT_EQ(first.EndpointSettingsKey.size(), 32u);
  EXPECT_EQ(first.TrustedLoginPassword.size(), 14u);
  for (const std::string& marker : {first.TrustedLoginMarkerBegin, first.TrustedLoginMarkerEnd}) {
    ASSERT_EQ(marker.size(), 2u);
    for (unsigned char c : marker) EXPECT_LT(c, 0x20);
  }

  // A settings key of the wrong length, here four characters, is reported as missing. So is a
  // deleted envelope password, and that error names the value.
  platform::windows::TRegistry reg;
  reg.SetRootKey(platform::windows::RegistryRoot::LocalMachine);
  ASSERT_TRUE(reg.OpenKey(kSecurityKey, false));
  reg.WriteString("EndpointSettingsKey", "ABCD");
  EXPECT_THROW(ReadSecrets(), ESecretMissing);
  reg.DeleteValue("EnvelopePassword");
  try {
    ReadSecrets();
    FAIL() << "read without the envelope password";
  } catch (const ESecretMissing& e) {
    EXPECT_NE(std::string(e.what()).find("EnvelopePassword"), std::string::npos) << e.what();
  }
}

// Each refused row would give a code whose fields the reading side could not use: an expiry that
// is not a date, a port with a letter or beyond range, no host, or a field holding the '\x03'
// character that the decoded text is split on.
TEST(SettingsCodeTest, RefusesFieldsTheDialogCouldNotRead) {
  const std::string key(32, 'k');
  const platform::windows::TFormatSettings us;
  TEndpointSettings good{"jdoe", "pw", "host", "8080", "1/2/2031 3:04:05 PM"};
  EXPECT_EQ(MakeEndpointSettingsCode(good, key, us).rfind("kavexlawikavex://", 0), 0u);
  // Encoding the same fields with the same key twice gives different codes, so a code is not a
  // fixed function of its fields.
  EXPECT_NE(MakeEndpointSettingsCode(good, key, us), MakeEndpointSettingsCode(good, key, us));
  struct Row {
    const char* Name;
    TEndpointSettings Fields;
  } rows[] = {
      {"expiry not a date", {"jdoe", "pw", "host", "8080", "tomorrow"}},
      {"port not a number", {"jdoe", "pw", "host", "80a", "1/2/2031 3:04:05 PM"}},
      {"port out of range", {"jdoe", "pw", "host", "70000", "1/2/2031 3:04:05 PM"}},
      {"no host", {"jdoe", "pw", "", "80", "1/2/2031 3:04:05 PM"}},
      {"separator in a field", {"jd\x03oe", "pw", "host", "80", "1/2/2031 3:04:05 PM"}},
  };
  for (const Row& row : rows)
    EXPECT_THROW(MakeEndpointSettingsCode(row.Fields, key, us), std::invalid_argument) << row.Name;
}

}  // namespace
}  // namespace kavex::appserver
