// Connection settings in the registry, the endpoint text and the endpoint settings code.
#include <gtest/gtest.h>

#include "appserver/AppServerProcess.h"
#include "platform/windows/registry/Registry.h"
#include "platform/windows/system/LocaleFormat.h"
#include "runtime/Base64.h"
#include "runtime/DateTime.h"
#include "runtime/DateTimeFormat.h"
#include "runtime/Exceptions.h"
#include "src/server/untEndPointSettings.h"
#include "src/server/untSYSEncryption.h"
#include "src/server/untServerSecrets.h"
#include "src/shared/untAESEncryption.h"
#include "tests/server/session/SessionSupport.h"

namespace kavex::session_test {
namespace {

using platform::windows::TRegistry;

// Packs the seven dialog fields into one RConnectionInfo so each table row fits in a call;
// DllBitness keeps its default.
RConnectionInfo Values(std::string host, std::string port, bool osid, std::string user,
                       std::string password, bool fees, bool trace) {
  RConnectionInfo v;
  v.ServerIpAddress = std::move(host);
  v.ServerPort = std::move(port);
  v.UseOSID = osid;
  v.KavexUser = std::move(user);
  v.KavexPassword = std::move(password);
  v.CreateFeesOnMailSend = fees;
  v.TraceOn = trace;
  return v;
}

class SettingsTest : public ::testing::Test {
 protected:
  // Runs once for the suite, before any test reads or writes KavexW.
  static void SetUpTestSuite() { PrepareFirm(); }  // the stored-password key
  // Each test starts from a deleted settings key, so values one test writes never reach the next
  // test's TAppServer.
  void SetUp() override {
    TRegistry reg;
    reg.DeleteKey("\\Software\\Kavex\\KavexOffice");
  }
};

TEST_F(SettingsTest, SavedSettingsComeBackAsTheyWereEntered) {
  const RConnectionInfo rows[] = {
      Values("server.lawfirm.local", "8099", true, "jdoe", "pa\xC3\xA9ss, \"w\"", true, true),
      Values("10.0.0.5", "80", false, "", "", false, false),
  };
  for (const RConnectionInfo& entered : rows) {
    SCOPED_TRACE(entered.ServerIpAddress);
    TAppServer server;
    FakeSettingsView view;
    view.Edited = entered;
    view.Edited.DllBitness = "64";  // never saved
    server.ConnectionInfoSave(view);

    // A fresh TAppServer reads the registry, so comparing it with entered, only the password
    // swapped for the stored KavexW, proves every other field comes back unchanged.
    TAppServer reloaded;
    RConnectionInfo stored = entered;
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\Software\\Kavex\\KavexOffice", false));
    stored.KavexPassword = reg.ReadString("KavexW");
    EXPECT_EQ(reloaded.ConnectionInfo(), stored);
    EXPECT_FALSE(reg.ValueExists("AddInBitness"));
    // An empty password may be stored as empty, since empty text enciphers to empty; any other
    // password must differ from its plain text.
    if (!entered.KavexPassword.empty()) {
      EXPECT_NE(stored.KavexPassword, entered.KavexPassword);
    }
    EXPECT_EQ(DecryptPassword(stored.KavexPassword, ReadStoredPasswordKey()),
              entered.KavexPassword);
    // ConnectionInfoInit hands the loaded values to the view through SetValues, which Shown
    // records.
    reloaded.ConnectionInfoInit(view);
    EXPECT_EQ(view.Shown, entered);  // the view sees the password deciphered
  }
}

TEST_F(SettingsTest, APortThatIsNoPortIsRefusedWithNothingWritten) {
  TAppServer server;
  FakeSettingsView view;
  view.Edited = Values("first.host", "8099", true, "jdoe", "one", true, true);
  server.ConnectionInfoSave(view);
  const RConnectionInfo before = server.ConnectionInfo();
  // Each text is non-numeric, outside 1 to 65535 or holds a blank; every one must throw
  // EConvertError and leave both the object's values and the registry as the first save left them.
  for (const char* port : {"80a", "-1", "0", "65536", "99999999999", "8 099"}) {
    SCOPED_TRACE(port);
    view.Edited = Values("second.host", port, false, "rroe", "two", false, false);
    EXPECT_THROW(server.ConnectionInfoSave(view), EConvertError);
    EXPECT_EQ(server.ConnectionInfo(), before);
    EXPECT_EQ(TAppServer().ConnectionInfo(), before);  // the registry as it was
    EXPECT_NE(ServerPortProblem(port), "");
  }
}

TEST_F(SettingsTest, AnEmptyPortIsSavedAsNoPort) {
  TAppServer server;
  FakeSettingsView view;
  view.Edited = Values("first.host", "8099", false, "jdoe", "one", false, false);
  server.ConnectionInfoSave(view);
  // Blanks alone are no port problem and save as absent: ServerPort is removed from the key while
  // the other values, such as KavexUser, stay.
  view.Edited.ServerPort = " ";
  EXPECT_EQ(ServerPortProblem(view.Edited.ServerPort), "");
  server.ConnectionInfoSave(view);
  EXPECT_EQ(server.ConnectionInfo().ServerPort, "");
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("\\Software\\Kavex\\KavexOffice", false));
  EXPECT_FALSE(reg.ValueExists("ServerPort"));
  EXPECT_EQ(TAppServer().ConnectionInfo().ServerPort, "");
  EXPECT_EQ(TAppServer().ConnectionInfo().KavexUser, "jdoe");
}

TEST_F(SettingsTest, LoadingReadsOnlyTheValuesThatExist) {
  struct Row {
    const char* Name;
    std::string ServerIP;
    std::string Expected;
  } rows[] = {
      {"loopback means not configured", "127.0.0.1", ""},
      {"a name", "localhost", "localhost"},
  };
  // Only ServerIP and AddInBitness exist in the key; every other field must keep its default, and
  // AddInBitness is read back as DllBitness.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\Software\\Kavex\\KavexOffice", true));
    reg.WriteString("ServerIP", row.ServerIP);
    reg.WriteString("AddInBitness", "64");
    TAppServer server;
    EXPECT_EQ(server.ConnectionInfo().ServerIpAddress, row.Expected);
    EXPECT_EQ(server.ConnectionInfo().ServerPort, "");  // absent: unchanged
    EXPECT_EQ(server.ConnectionInfo().DllBitness, "64");
    // Loopback reads as unconfigured; then Connect(true) must fail at once, leave the facade
    // disabled and write nothing to its log.
    if (row.Expected.empty()) {
      EXPECT_FALSE(server.Connect(true));
      EXPECT_TRUE(server.IsDisabled());
      EXPECT_TRUE(server.InternalLog().empty());
    }
  }
}

TEST(EndPointTest, TheEndpointTextOmitsTheSchemesOwnPorts) {
  const std::pair<const char*, const char*> rows[] = {
      {"", "host"}, {"80", "host"}, {" 443 ", "host"}, {"8099", "host:8099"}, {"0443", "host:0443"},
  };
  // Blank, 80 and 443 after trimming give the bare host, while any other text, even 0443 with its
  // leading zero, is kept after a colon; the check is on the trimmed text, not the number.
  for (const auto& [port, expected] : rows) {
    TEndPointHelper::EndPointHost = "host";
    TEndPointHelper::EndPointPort = port;
    EXPECT_EQ(TEndPointHelper::GetEndPointInfo(), expected) << "port '" << port << "'";
  }
}

// A settings code made by the stand-in server's command, expiring at expires.
std::string MakeCode(TDateTime expires) {
  const auto settings = platform::windows::GetFormatSettings();
  // The password reaches the command on standard input, not as an argument, and the expiry as text
  // in the locale's date format.
  std::string output;
  const int rc = appserver_test::RunAppServer(
      {"settings-code", "--user", "jdoe", "--password-stdin", "--host", "law.example", "--port",
       "8099", "--expires", FormatDateTimeLocale(expires, settings)},
      output, "s3cret pw\n");
  EXPECT_EQ(rc, 0) << output;
  while (!output.empty() && (output.back() == '\n' || output.back() == '\r')) output.pop_back();
  return output;
}

TEST_F(SettingsTest, ASettingsCodeDecodesUntilItExpires) {
  // Now() + 1 is one day ahead in TDateTime units; the expired row below uses one hour back, 1.0 /
  // 24.
  const std::string valid = MakeCode(Now() + 1);
  ASSERT_EQ(valid.rfind("kavexlawikavex://", 0), 0u) << valid;
  // Blanks before and a newline after the code must be accepted.
  const TEndPointCode code = CheckEndPointSettingsCode("  " + valid + "\n");
  ASSERT_EQ(code.Status, TEndPointCodeStatus::ecsValid) << code.Reason;
  EXPECT_EQ(code.User, "jdoe");
  EXPECT_EQ(code.Password, "s3cret pw");
  EXPECT_EQ(code.Host, "law.example");
  EXPECT_EQ(code.Port, "8099");
  const auto fields =
      DecodeEndPointSettings(valid.substr(17), ReadServerSecrets().EndpointSettingsKey);
  EXPECT_EQ(fields.size(), 7u);

  std::string upper = valid;
  // Upper-casing the first five letters alone makes the prefix fail, so the prefix check is
  // case-sensitive.
  upper.replace(0, 5, "KAVEX");
  struct Row {
    const char* Name;
    std::string Text;
    TEndPointCodeStatus Expected;
  } rows[] = {
      {"expired", MakeCode(Now() - 1.0 / 24), TEndPointCodeStatus::ecsExpired},
      {"prefix in another case", upper, TEndPointCodeStatus::ecsNotACode},
      {"empty", "   ", TEndPointCodeStatus::ecsNotACode},
      {"not base64", "kavexlawikavex://***", TEndPointCodeStatus::ecsInvalid},
      {"length 4n+1", "kavexlawikavex://AAAAAAAAAAAAAAAAAAAAAAAAA",
       TEndPointCodeStatus::ecsInvalid},
  };
  for (const Row& row : rows) {
    const TEndPointCode refused = CheckEndPointSettingsCode(row.Text);
    EXPECT_EQ(refused.Status, row.Expected) << row.Name << ": " << refused.Reason;
    // Every refused code leaves all four credential fields empty.
    EXPECT_EQ(refused.User + refused.Password + refused.Host + refused.Port, "") << row.Name;
  }
}

TEST(SettingsCodeFieldsTest, FewerThanSevenFieldsOrABadDateAreRefused) {
  // A fixed key, IV, format settings and now make each row's outcome independent of the machine
  // and the clock.
  const std::string key(32, 'k');
  const std::string iv(16, 'v');
  const platform::windows::TFormatSettings us;
  // The just-past row's expiry is one second before this now, so a code expires to the second.
  const TDateTime now = EncodeDate(2026, 6, 1);
  struct Row {
    const char* Name;
    std::string Plain;
    // Fields are split at byte 3 and the seventh is the expiry; the six-field row fails on its
    // count alone, and the tomorrow row on an expiry that is no date.
    TEndPointCodeStatus Expected;
  } rows[] = {
      {"seven fields",
       "x\x03u\x03p\x03h\x03"
       "99\x03y\x03"
       "6/2/2026 10:00:00 AM",
       TEndPointCodeStatus::ecsValid},
      {"six fields",
       "x\x03u\x03p\x03h\x03"
       "99\x03"
       "6/2/2026 10:00:00 AM",
       TEndPointCodeStatus::ecsInvalid},
      {"no date",
       "x\x03u\x03p\x03h\x03"
       "99\x03y\x03tomorrow",
       TEndPointCodeStatus::ecsInvalid},
      {"just past",
       "x\x03u\x03p\x03h\x03"
       "99\x03y\x03"
       "5/31/2026 11:59:59 PM",
       TEndPointCodeStatus::ecsExpired},
  };
  // Each plain text is enciphered with AES, Base64Url-encoded and given the prefix, the path a
  // real code takes; a valid code checked with another key must then be refused as invalid.
  for (const Row& row : rows) {
    const std::string text = std::string(kEndPointSettingsPrefix) +
                             Base64UrlEncode(EncryptAESString(row.Plain, key, iv));
    EXPECT_EQ(CheckEndPointSettingsCode(text, key, us, now).Status, row.Expected) << row.Name;
    if (row.Expected == TEndPointCodeStatus::ecsValid) {
      EXPECT_EQ(CheckEndPointSettingsCode(text, std::string(32, 'K'), us, now).Status,
                TEndPointCodeStatus::ecsInvalid);
    }
  }
}

}  // namespace
}  // namespace kavex::session_test
