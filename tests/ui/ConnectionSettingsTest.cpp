// The Settings dialog and its paste window driven through the scripted user against a real
// kavex-appserver: the rights it shows, testing, logging in, the log view, pasted codes, and the
// settings' round trip through the registry.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <algorithm>
#include <stdexcept>

#include "appserver/AppServerProcess.h"
#include "platform/logkit/LogKit.h"
#include "platform/windows/registry/Registry.h"
#include "platform/windows/system/LocaleFormat.h"
#include "runtime/Base64.h"
#include "runtime/DateTime.h"
#include "runtime/DateTimeFormat.h"
#include "src/diagnostics/untLogger.h"
#include "src/server/untAppServer.h"
#include "src/server/untSYSEncryption.h"
#include "src/server/untServerSecrets.h"
#include "src/shared/untAESEncryption.h"
#include "src/ui/frmTCConnectionSettings.h"
#include "src/ui/untToggleSwitch.h"
#include "ui/UiTestSupport.h"

namespace kavex::ui_test {
namespace {

using platform::ui::ModalDialog;
using platform::ui::ModalResult;
using platform::ui::PromptKind;
using platform::windows::TRegistry;
using Lines = std::vector<std::string>;

// The name under which User.drive finds the settings dialog.
constexpr const char* kDialog = "TTCConnectionSettings";
// The notice expected after an accepted OK.
constexpr const char* kRestart =
    "You will need to restart this application for these settings to take effect.";

// The lines of the last SetUpGui, between its markers.
Lines LastSetUpGui(const TAppServer& pFacade) {
  const Lines& log = pFacade.InternalLog();
  // Searches from the newest line back for the last start marker.
  const auto begin = std::find(log.rbegin(), log.rend(), "--- SetUpGui --->");
  // The placeholder lines returned on failure differ from every expected list, so the comparison
  // fails and shows the reason.
  if (begin == log.rend()) return {"no SetUpGui"};
  // Then searches from the newest line back to that start marker for an end marker after it.
  const auto end = std::find(log.rbegin(), begin, "<--- SetUpGui ---");
  if (end == begin) return {"SetUpGui not finished"};
  // begin.base() is the line after the start marker and end.base() - 1 is the end marker. For [a,
  // start, x, y, end, b] this gives [x, y].
  return Lines(begin.base(), end.base() - 1);
}

void Type(QDialog& pDialog, const char* pBox, const std::string& pText) {
  // Replaces the whole text of the box.
  Find<QLineEdit>(pDialog, pBox).setText(QString::fromStdString(pText));
}
std::string Text(QDialog& pDialog, const char* pBox) {
  return Find<QLineEdit>(pDialog, pBox).text().toStdString();
}

// A settings code for rroe at pasted.example:8443 expiring at pExpires, as the firm's server makes
// it.
std::string ServerCode(TDateTime pExpires) {
  std::string output;
  // The password goes in on standard input, and the expiry is written in the system's locale
  // format. The printed output is the code itself.
  const int rc = appserver_test::RunAppServer(
      {"settings-code", "--user", "rroe", "--password-stdin", "--host", "pasted.example", "--port",
       "8443", "--expires", FormatDateTimeLocale(pExpires, platform::windows::GetFormatSettings())},
      output, "pasted pw\n");
  // A failed run stops the test with the tool's own output in the message.
  if (rc != 0) throw std::runtime_error("settings-code failed: " + output);
  return output;
}

// The same code made with another firm's key.
std::string ForeignCode(TDateTime pExpires) {
  // The same user, password, host, port and expiry, joined by \x03 separators.
  const std::string plain = std::string("x\x03") + "rroe\x03" + "pasted pw\x03" +
                            "pasted.example\x03" + "8443\x03y\x03" +
                            FormatDateTimeLocale(pExpires, platform::windows::GetFormatSettings());
  // Encrypted with a fixed key and IV that are not the server's, then base64url-encoded after the
  // prefix. The dialog must therefore fail to read it rather than find it expired.
  return "kavexlawikavex://" +
         Base64UrlEncode(EncryptAESString(plain, std::string(32, 'K'), std::string(16, 'v')));
}

// One appserver runs for the whole suite. Each test points the dialog's static app server, log and
// build time at this fixture and unhooks them afterwards.
class ConnectionSettingsTest : public DialogTest {
 protected:
  static void SetUpTestSuite() { StartServer("settings"); }
  static void TearDownTestSuite() { StopServer(); }
  void SetUp() override {
    DialogTest::SetUp();
    TTCConnectionSettings::SetAppServer(Facade.get());
    TTCConnectionSettings::SetLog(&Logger);
    TTCConnectionSettings::SetBuildTime("2026-12-15 09:05");
  }
  void TearDown() override {
    TTCConnectionSettings::SetAppServer(nullptr);
    TTCConnectionSettings::SetLog(nullptr);
    // Restores the document-management setting that TheRightsShownFollowTheLogin changes row by
    // row.
    Server().Exec("UPDATE firm_settings SET uses_worldox = 1");
    DialogTest::TearDown();
  }
  // The stored settings as a new facade reads them.
  static RConnectionInfo Stored() { return TAppServer().ConnectionInfo(); }
  // The running server's port as text, as the port box shows it.
  std::string Port() const { return std::to_string(Server().Port()); }

  platform::logkit::Manager Kit;
  TLogger Logger{Kit};
};

// Each row sets the firm's document management, logs in as a user or not at all, and checks the
// SetUpGui log lines, the fee or journal choice and whether the new-mail group may be changed.
TEST_F(ConnectionSettingsTest, TheRightsShownFollowTheLogin) {
  struct Row {
    const char* Name;
    const char* User;  // null: not logged in
    bool DocumentManagement;
    Lines Log;
    bool Fee, GroupEnabled;
  } rows[] = {
      {"not logged in", nullptr, true, {"Person is NOT a Timekeeper!"}, false, false},
      {"not a timekeeper", "pmanager", true, {"Person is NOT a Timekeeper!"}, false, false},
      {"PM user, Worldox",
       "jdoe",
       true,
       {"Person is a Practice Management User.", "Document Management is NOT \"None\".",
        "It needs to be \"None\" for KWT to work correctly."},
       true,
       false},
      {"PM user, no document management",
       "jdoe",
       false,
       {"Person is a Practice Management User.", "Document Management is \"None\"."},
       false,
       true},
      {"timekeeper, not PM",
       "rroe",
       true,
       {"Person is NOT Practice Management User!"},
       true,
       false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    // uses_worldox is set per row before the facade logs in.
    Server().Exec("UPDATE firm_settings SET uses_worldox = ?1",
                  {row.DocumentManagement ? "1" : "0"});
    // Rows that are not logged in still need a user name, so they get "x" and never call Connect.
    auto facade = filing_test::MakeFacade("localhost", Server().Port(), row.User ? row.User : "x");
    if (row.User != nullptr) {
      ASSERT_TRUE(facade->Connect(false));
    }
    TTCConnectionSettings::SetAppServer(facade.get());
    TTCConnectionSettings dialog;
    facade->ConnectionInfoInit(dialog);  // stored: a journal for a new mail
    EXPECT_EQ(LastSetUpGui(*facade), row.Log);
    EXPECT_EQ(Find<QRadioButton>(dialog, "rbtCreateFee").isChecked(), row.Fee);
    EXPECT_EQ(Find<QRadioButton>(dialog, "rbtCreateJournal").isChecked(), !row.Fee);
    EXPECT_EQ(Find<QGroupBox>(dialog, "rdgOnNewMailSend").isEnabled(), row.GroupEnabled);
    // The title mentions authentication only when nobody is logged in.
    EXPECT_EQ(Find<QGroupBox>(dialog, "rdgOnNewMailSend").title().toStdString(),
              row.User ? "On New Mail Send" : "On New Mail Send (Requires Authentication)");
    // The label shows the build time set in SetUp.
    EXPECT_EQ(Find<QLabel>(dialog, "lblBuildTimeStamp").text().toStdString(),
              "Build Time: 2026-12-15 09:05");
  }
}

TEST_F(ConnectionSettingsTest, TheTrustedSwitchTurnsTheUserIdentityOffAndOn) {
  TTCConnectionSettings dialog;
  Facade->ConnectionInfoInit(dialog);
  dialog.show();
  auto& trusted = Find<TToggleSwitch>(dialog, "tglTrustedAuth");
  const char* identity[] = {"gbxUseUserId", "edtKavexUser", "edtKavexPwd", "lblKavexUser",
                            "lblKavexPwd"};
  EXPECT_FALSE(trusted.isChecked());  // stored: user name and password
  // The first click turns trusted login on and the second turns it off. Each time, the five
  // identity widgets are enabled exactly while it is off, and the values read back carry the same
  // choice.
  for (bool on : {true, false}) {
    trusted.click();
    EXPECT_EQ(trusted.isChecked(), on);
    for (const char* name : identity)
      EXPECT_EQ(Find<QWidget>(dialog, name).isEnabled(), !on) << name << " trusted " << on;
    EXPECT_EQ(dialog.GetValues().UseOSID, on);
  }
}

TEST_F(ConnectionSettingsTest, TestConnectionTriesTheTypedValuesOnly) {
  const RConnectionInfo before = Facade->ConnectionInfo();
  User.drive(kDialog, [&](ModalDialog& d) {
    QDialog& dialog = AsDialog(d);
    EXPECT_EQ(Text(dialog, "edtServerIP"), "localhost");
    EXPECT_EQ(Text(dialog, "edtKavexPwd"), filing_test::kPassword);  // deciphered for the view
    Press(dialog, "btnTestConnection");
    Type(dialog, "edtServerPort", "1");
    TEndPointHelper::ResetForTesting();  // a kept probe result would skip the probe
    Press(dialog, "btnTestConnection");
    Type(dialog, "edtServerIP", "127.0.0.1");
    Type(dialog, "edtServerPort", Port());
    Press(dialog, "btnTestConnection");
    return ModalResult::Cancel;
  });
  // The queued answers match the prompts in the order the dialog raises them: success, failure,
  // the loopback warning, then success again.
  User.answer(PromptKind::Plain, "Connection Successful.\nServer/Database is KavexDemo",
              ModalResult::OK);
  User.answer(PromptKind::Plain, "Connection was not Successful!", ModalResult::OK);
  User.answer(PromptKind::Warning,
              "The Server IP 127.0.0.1 counts as no server: saved, it leaves the add-in "
              "disconnected. Use \"localhost\" or the server's name instead.",
              ModalResult::OK);
  User.answer(PromptKind::Plain, "Connection Successful.\nServer/Database is KavexDemo",
              ModalResult::OK);
  // DoEdit opens the dialog modally, which runs the script above.
  TTCConnectionSettings::DoEdit();
  // No answer is left unused, so every expected prompt did appear.
  EXPECT_EQ(User.pending(), 0u);
  // Testing connects with the typed values without changing the facade's settings or the stored
  // ones.
  EXPECT_EQ(Facade->ConnectionInfo(), before);  // Cancel: the running add-in as it was
  EXPECT_EQ(Stored(), before);
}

TEST_F(ConnectionSettingsTest, AuthenticateSavesAndLogsInAtOnce) {
  struct Row {
    const char* Name;
    std::string Host, Password;
    bool Loopback;
    PromptKind Kind;
    const char* Message;
  } rows[] = {
      {"right password", "localhost", filing_test::kPassword, false, PromptKind::Information,
       "You are logged in!"},
      {"wrong password", "localhost", "wrong", false, PromptKind::Error, "Login Failed!"},
      {"127.0.0.1", "127.0.0.1", filing_test::kPassword, true, PromptKind::Error, "Login Failed!"},
  };
  // Each row starts with a fresh, unauthenticated facade and a cleared probe cache.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    TEndPointHelper::ResetForTesting();
    TAppServer facade;  // not logged in yet
    TTCConnectionSettings::SetAppServer(&facade);
    User.drive(kDialog, [&](ModalDialog& d) {
      QDialog& dialog = AsDialog(d);
      Type(dialog, "edtServerIP", row.Host);
      Type(dialog, "edtKavexUser", "rroe");
      Type(dialog, "edtKavexPwd", row.Password);
      Press(dialog, "btnAuthenticate");
      // A successful login shows rroe as a timekeeper but not a practice-management user. A failed
      // one shows nobody as a timekeeper.
      EXPECT_EQ(LastSetUpGui(facade), Lines{row.Kind == PromptKind::Information
                                                ? "Person is NOT Practice Management User!"
                                                : "Person is NOT a Timekeeper!"});
      return ModalResult::Cancel;  // the save stands
    });
    if (row.Loopback)
      User.answer(PromptKind::Warning,
                  "The Server IP 127.0.0.1 counts as no server: saved, it leaves the add-in "
                  "disconnected. Use \"localhost\" or the server's name instead.",
                  ModalResult::OK);
    User.answer(row.Kind, row.Message, ModalResult::OK);
    TTCConnectionSettings::DoEdit();
    EXPECT_EQ(User.pending(), 0u);
    EXPECT_EQ(facade.HasBeenAuthenticated(), row.Kind == PromptKind::Information);
    const RConnectionInfo stored = Stored();
    EXPECT_EQ(stored.KavexUser, "rroe");
    EXPECT_EQ(stored.ServerIpAddress, row.Loopback ? "" : row.Host);
    // The typed password is saved, encrypted with the stored key, even when the login failed.
    EXPECT_EQ(DecryptPassword(stored.KavexPassword, ReadStoredPasswordKey()), row.Password);
  }
}

TEST_F(ConnectionSettingsTest, DebugTraceSwitchesTheLoggerAndItsLabelShowsTheLogs) {
  // Logging in first puts a Login block in the log that the view must show.
  ASSERT_TRUE(Facade->Connect(false));
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\Software\\Kavex\\KavexOffice", true));
    reg.WriteBool("KavexTracer", true);  // the lines the log view shows are the tracer copy's
  }
  platform::logkit::Manager kit;
  TLogger logger(kit);
  TTCConnectionSettings::SetLog(&logger);
  TTCConnectionSettings dialog;
  Facade->ConnectionInfoInit(dialog);
  dialog.show();
  auto& trace = Find<TToggleSwitch>(dialog, "tglDebugTrace");
  EXPECT_FALSE(trace.isChecked());
  // Turning the switch on activates this test's own logger, so the line logged next is traced.
  trace.click();
  EXPECT_TRUE(logger.GetActive());
  logger.Log("a traced line");

  auto& label = Find<QLabel>(dialog, "lblDebugTrace");
  auto& memo = Find<QPlainTextEdit>(dialog, "mmoInternalLog");
  // Each click on the label refreshes the log view. The number of 32-dash separator runs must then
  // equal the number of clicks, and the view must hold both the login and the traced line.
  for (int click = 1; click <= 2; ++click) {
    // A synthetic left-button press and release at (2, 2) in the label's own coordinates.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&label, &press);
    QApplication::sendEvent(&label, &release);
    const std::string text = memo.toPlainText().toStdString();
    std::size_t blocks = 0;
    for (std::size_t at = text.find(std::string(32, '-')); at != std::string::npos;
         at = text.find(std::string(32, '-'), at + 1))
      ++blocks;
    EXPECT_EQ(blocks, static_cast<std::size_t>(click));
    EXPECT_NE(text.find("<--- Login ---"), std::string::npos);
    EXPECT_NE(text.find("a traced line"), std::string::npos);
  }
  EXPECT_TRUE(memo.isVisible());
  // The log view fills the main panel except for 5 pixels at the left and top.
  EXPECT_EQ(memo.geometry(), QRect(5, 5, Find<QWidget>(dialog, "rpnlMain").width() - 5,
                                   Find<QWidget>(dialog, "rpnlMain").height() - 5));
  // While the log is shown, OK, Cancel and the paste button are hidden. Close reverses this and
  // hides itself.
  for (const char* hidden : {"btnOK", "btnCancel", "btnLoadClipboardSettings"})
    EXPECT_FALSE(Find<QWidget>(dialog, hidden).isVisible()) << hidden;
  Press(dialog, "btnClose");
  EXPECT_FALSE(memo.isVisible());
  EXPECT_FALSE(Find<QWidget>(dialog, "btnClose").isVisible());
  for (const char* shown : {"btnOK", "btnCancel", "btnLoadClipboardSettings"})
    EXPECT_TRUE(Find<QWidget>(dialog, shown).isVisible()) << shown;
  // The second click turns tracing off again.
  trace.click();
  EXPECT_FALSE(logger.GetActive());
}

// The valid code is padded with spaces and a newline, yet must still fill the boxes. The expired
// one ran out an hour ago (1/24 of a day) and the others expire a day ahead.
TEST_F(ConnectionSettingsTest, APastedCodeFillsTheFourBoxesOnlyWhileValid) {
  struct Row {
    const char* Name;
    std::string Pasted;
    const char* Message;  // null: nothing said
    PromptKind Kind;
    bool Fills;
  } rows[] = {
      {"valid", "  " + ServerCode(Now() + 1) + "\n", "Settings updated!", PromptKind::Information,
       true},
      {"expired", ServerCode(Now() - 1.0 / 24), "Settings from the clipboard are no longer valid.",
       PromptKind::Error, false},
      {"another firm's key", ForeignCode(Now() + 1),
       "Settings from the clipboard could not be read.", PromptKind::Error, false},
      {"no code", "server=law.example", nullptr, PromptKind::Plain, false},
  };
  const RConnectionInfo before = Stored();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    User.drive(kDialog, [&](ModalDialog& d) {
      QDialog& dialog = AsDialog(d);
      Press(dialog, "btnLoadClipboardSettings");
      // When nothing is filled, the boxes keep the stored jdoe, its password, localhost and the
      // server's port.
      EXPECT_EQ(Text(dialog, "edtKavexUser"), row.Fills ? "rroe" : "jdoe");
      EXPECT_EQ(Text(dialog, "edtKavexPwd"), row.Fills ? "pasted pw" : filing_test::kPassword);
      EXPECT_EQ(Text(dialog, "edtServerIP"), row.Fills ? "pasted.example" : "localhost");
      EXPECT_EQ(Text(dialog, "edtServerPort"), row.Fills ? "8443" : Port());
      EXPECT_FALSE(Find<TToggleSwitch>(dialog, "tglTrustedAuth").isChecked());
      return ModalResult::Cancel;
    });
    // Closed with its window button: the text counts all the same.
    User.drive("TUIQRCodePaste", [&](ModalDialog& d) {
      Find<QPlainTextEdit>(AsDialog(d), "mmoQRCode")
          .setPlainText(QString::fromStdString(row.Pasted));
      return ModalResult::Cancel;
    });
    // Text that is no code brings no message, so nothing is queued for it.
    if (row.Message != nullptr) User.answer(row.Kind, row.Message, ModalResult::OK);
    TTCConnectionSettings::DoEdit();
    EXPECT_EQ(User.pending(), 0u);
    // Filling the boxes alone saves nothing; only OK does.
    EXPECT_EQ(Stored(), before);  // Cancel after the paste: nothing saved
  }
}

TEST_F(ConnectionSettingsTest, OKSavesEverythingOrNothingAndAsksForARestart) {
  User.drive(kDialog, [&](ModalDialog& d) {
    QDialog& dialog = AsDialog(d);
    Type(dialog, "edtServerIP", "law.example");
    Type(dialog, "edtKavexUser", "rroe");
    Type(dialog, "edtKavexPwd", "new pw");
    Find<QRadioButton>(dialog, "rbtCreateJournal").setChecked(true);
    // A port that is not a number makes OK refuse with the error queued below. The dialog stays
    // open with the typing kept.
    Type(dialog, "edtServerPort", "80a");
    EXPECT_EQ(Press(dialog, "btnOK"), ModalResult::None);  // refused, the typing stays
    EXPECT_EQ(Text(dialog, "edtKavexPwd"), "new pw");
    // An empty port is accepted and means the standard port.
    Type(dialog, "edtServerPort", "");
    return ModalResult::OK;
  });
  User.answer(PromptKind::Error,
              "Server Port must be a number from 1 to 65535, or empty for the standard port.",
              ModalResult::OK);
  User.answer(PromptKind::Information, kRestart, ModalResult::OK);
  const RConnectionInfo before = Stored();
  TTCConnectionSettings::DoEdit();
  EXPECT_EQ(User.pending(), 0u);

  // Besides the typed changes, the saved settings have the fee choice and trace off and DllBitness
  // empty.
  RConnectionInfo expected = before;
  expected.ServerIpAddress = "law.example";
  expected.ServerPort = "";
  expected.KavexUser = "rroe";
  expected.CreateFeesOnMailSend = false;
  expected.TraceOn = false;
  expected.DllBitness.clear();
  RConnectionInfo stored = Stored();
  EXPECT_EQ(DecryptPassword(stored.KavexPassword, ReadStoredPasswordKey()), "new pw");
  // The password was compared in decrypted form above, so its ciphertext is copied over to leave
  // the other fields to the comparison.
  stored.KavexPassword = expected.KavexPassword;
  EXPECT_EQ(stored, expected);
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("\\Software\\Kavex\\KavexOffice", false));
  // An empty port is saved by leaving out the ServerPort value.
  EXPECT_FALSE(reg.ValueExists("ServerPort"));
}

}  // namespace
}  // namespace kavex::ui_test
