// The Settings dialog: its values, the rights it shows, and what its buttons do.
#include "src/ui/frmTCConnectionSettings.h"

#include <QEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>

#include "platform/ui/PromptService.h"
#include "platform/ui/QtPromptService.h"
#include "runtime/Exceptions.h"
#include "src/diagnostics/untLogger.h"
#include "src/server/untAppServer.h"
#include "src/server/untEndPointSettings.h"
#include "src/ui/frmQRCodePaste.h"
#include "src/ui/untFormStyle.h"
#include "src/ui/untUserAction.h"
#include "ui_frmTCConnectionSettings.h"

namespace kavex {

namespace ui = platform::ui;

namespace {

// The facade shared by every Settings dialog. While it is null, DoEdit and the buttons do nothing
// and SetUpGui treats the person as no timekeeper.
TAppServer* gAppServer = nullptr;
// The logger behind the debug trace switch; while it is null, SetUpGui leaves the switch off and
// toggling it changes nothing.
ILogInterface* gLog = nullptr;
// Set by SetBuildTime and shown by SetValues after "Build Time: ".
std::string gBuildTime;

// The group's title once the facade reports a login; the next constant is its title before one.
constexpr const char* kOnNewMailSend = "On New Mail Send";
constexpr const char* kOnNewMailSendUnauthenticated = "On New Mail Send (Requires Authentication)";
constexpr const char* kRestartMessage =
    "You will need to restart this application for these settings to take effect.";
// Shown by WarnOfUnconfiguredAddress before a test or a save; it only warns and stops neither.
constexpr const char* kUnconfiguredAddressMessage =
    "The Server IP 127.0.0.1 counts as no server: saved, it leaves the add-in disconnected. Use "
    "\"localhost\" or the server's name instead.";
constexpr const char* kUnreadableCodeMessage = "Settings from the clipboard could not be read.";

// Converts between std::string and QString, treating the std::string as UTF-8.
QString ToQ(const std::string& text) { return QString::fromStdString(text); }
std::string FromQ(const QString& text) { return text.toStdString(); }

// Trim strips spaces, tabs, CR and LF from both ends; for example "  host\n" becomes "host", and
// an empty or all-blank text becomes empty.
std::string Trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

}  // namespace

TTCConnectionSettings::TTCConnectionSettings(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TTCConnectionSettings>()) {
  ui->setupUi(this);
  setObjectName("TTCConnectionSettings");
  ApplyDialogFont(*this);
  // The dialog cannot be resized; the fixed heights below are set to fit this size.
  setFixedSize(343, 433);
  // Windows' edit and button heights: everything fits the dialog's fixed size.
  for (QLineEdit* edit : findChildren<QLineEdit*>()) edit->setFixedHeight(23);
  for (QPushButton* button : findChildren<QPushButton*>()) button->setFixedHeight(25);
  // The log view lies over the settings, outside their layout.
  ui->lytMain->removeWidget(ui->mmoInternalLog);
  // The log view stays hidden until the debug trace label is clicked.
  ui->mmoInternalLog->hide();
  // The Close button appears only together with the log view (see ShowLogView).
  ui->btnClose->hide();
  // The label works as a button through the event filter's left-release check.
  ui->lblDebugTrace->installEventFilter(this);

  // Both toggles act as soon as they are clicked, not on OK.
  connect(ui->tglTrustedAuth, &QAbstractButton::clicked, this, [this] { tglTrustedAuthClick(); });
  connect(ui->tglDebugTrace, &QAbstractButton::clicked, this, [this] { tglDebugTraceClick(); });
  connect(ui->btnTestConnection, &QPushButton::clicked, this,
          [this] { RunUserAction([this] { btnTestConnectionClick(); }); });
  connect(ui->btnAuthenticate, &QPushButton::clicked, this,
          [this] { RunUserAction([this] { btnAuthenticateClick(); }); });
  connect(ui->btnLoadClipboardSettings, &QPushButton::clicked, this,
          [this] { RunUserAction([this] { btnLoadClipboardSettingsClick(); }); });
  connect(ui->btnClose, &QPushButton::clicked, this, [this] { btnCloseClick(); });
  // OK goes through done, which saves first and keeps the dialog open when the save fails.
  connect(ui->btnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TTCConnectionSettings::~TTCConnectionSettings() = default;

void TTCConnectionSettings::SetAppServer(TAppServer* pAppServer) { gAppServer = pAppServer; }
void TTCConnectionSettings::SetLog(ILogInterface* pLog) { gLog = pLog; }
void TTCConnectionSettings::SetBuildTime(std::string pBuildTime) {
  gBuildTime = std::move(pBuildTime);
}

void TTCConnectionSettings::DoEdit() {
  if (gAppServer == nullptr) return;
  // The dialog is on the stack and is handed to ConnectionInfoInit as the editable connection info
  // before it is shown.
  TTCConnectionSettings dialog;
  gAppServer->ConnectionInfoInit(dialog);
  // The restart message appears only when the dialog closed with OK and done recorded a successful
  // save.
  if (ui::ExecModal(dialog) == ui::ModalResult::OK && dialog.Saved())
    ui::MessageDlg(kRestartMessage, ui::PromptKind::Information, ui::Buttons::OK);
}

void TTCConnectionSettings::SetValues(const RConnectionInfo& pValues) {
  // The label is rebuilt each time the values are set, from whatever SetBuildTime stored.
  ui->lblBuildTimeStamp->setText(ToQ("Build Time: " + gBuildTime));
  ui->edtServerIP->setText(ToQ(pValues.ServerIpAddress));
  ui->edtServerPort->setText(ToQ(pValues.ServerPort));
  ui->edtKavexUser->setText(ToQ(pValues.KavexUser));
  ui->edtKavexPwd->setText(ToQ(pValues.KavexPassword));
  ui->tglTrustedAuth->setChecked(pValues.UseOSID);
  (pValues.CreateFeesOnMailSend ? ui->rbtCreateFee : ui->rbtCreateJournal)->setChecked(true);
  // SetUpGui, called next, replaces this with the logger's own active state.
  ui->tglDebugTrace->setChecked(pValues.TraceOn);
  SetUpGui();
}

RConnectionInfo TTCConnectionSettings::GetValues() {
  RConnectionInfo values;
  values.ServerIpAddress = FromQ(ui->edtServerIP->text());
  values.ServerPort = FromQ(ui->edtServerPort->text());
  values.KavexUser = FromQ(ui->edtKavexUser->text());
  values.KavexPassword = FromQ(ui->edtKavexPwd->text());
  values.UseOSID = ui->tglTrustedAuth->isChecked();
  // The journal radio is the only other choice, so unchecked here means a journal.
  values.CreateFeesOnMailSend = ui->rbtCreateFee->isChecked();
  values.TraceOn = ui->tglDebugTrace->isChecked();
  return values;
}

void TTCConnectionSettings::SetUpGui() {
  // SetUpGui's lines go to the facade's internal log, which the debug trace view shows; with no
  // facade they are dropped.
  const auto addLog = [](const std::string& line) {
    if (gAppServer != nullptr) gAppServer->AddLog(line);
  };
  addLog("--- SetUpGui --->");
  // Trusted authentication disables the user ID group, the user and password boxes and their
  // captions.
  const bool userIdentity = !ui->tglTrustedAuth->isChecked();
  for (QWidget* control : std::initializer_list<QWidget*>{
           ui->gbxUseUserId, ui->edtKavexUser, ui->edtKavexPwd, ui->lblKavexUser, ui->lblKavexPwd})
    control->setEnabled(userIdentity);
  // The switch shows whether the logger is active now, off when there is no logger.
  ui->tglDebugTrace->setChecked(gLog != nullptr && gLog->GetActive());
  const bool authenticated = gAppServer != nullptr && gAppServer->HasBeenAuthenticated();
  ui->rdgOnNewMailSend->setTitle(authenticated ? kOnNewMailSend : kOnNewMailSendUnauthenticated);

  // There are three cases. With no facade or no timekeeper, journals are forced. A practice
  // management user's choice depends on document management. Any other timekeeper is forced to
  // fees. Only one path leaves the choice open.
  if (gAppServer == nullptr || !gAppServer->IsPersonTimekeeper()) {
    addLog("Person is NOT a Timekeeper!");
    ui->rbtCreateJournal->setChecked(true);
    ui->rdgOnNewMailSend->setEnabled(false);
  } else if (gAppServer->IsPersonPM()) {
    addLog("Person is a Practice Management User.");
    TDocumentManagementType documentManagement = dmtNone;
    try {
      documentManagement = gAppServer->WhatDMisFirmUsing();
    } catch (const std::exception& e) {
      // The dialog must open even when the server cannot answer; the choice stays as stored.
      addLog(std::string("Document Management could not be read: ") + e.what());
      ui->rdgOnNewMailSend->setEnabled(false);
      addLog("<--- SetUpGui ---");
      return;
    }
    // With document management in use, fees are forced and the choice is locked.
    if (documentManagement != dmtNone) {
      addLog("Document Management is NOT \"None\".");
      addLog("It needs to be \"None\" for KWT to work correctly.");
      ui->rbtCreateFee->setChecked(true);
      ui->rdgOnNewMailSend->setEnabled(false);
    } else {
      addLog("Document Management is \"None\".");
      // This is the only path that lets the user choose between a fee and a journal.
      ui->rdgOnNewMailSend->setEnabled(true);
    }
  } else {
    addLog("Person is NOT Practice Management User!");
    ui->rbtCreateFee->setChecked(true);
    ui->rdgOnNewMailSend->setEnabled(false);
  }
  addLog("<--- SetUpGui ---");
}

// Toggling trusted authentication recomputes every enabled state, not only the login boxes.
void TTCConnectionSettings::tglTrustedAuthClick() { SetUpGui(); }

void TTCConnectionSettings::tglDebugTraceClick() {
  // Tracing starts or stops at once, even if the dialog is later cancelled.
  if (gLog != nullptr) gLog->SetActive(ui->tglDebugTrace->isChecked());
}

void TTCConnectionSettings::btnTestConnectionClick() {
  if (gAppServer == nullptr) return;
  // The warning comes first and the test still runs on the same address.
  WarnOfUnconfiguredAddress();
  // ConnectionInfoTest reads the values from this dialog; an empty name means the test failed.
  const std::string name = gAppServer->ConnectionInfoTest(*this);
  if (!name.empty()) {
    ui::ShowMessage("Connection Successful.\nServer/Database is " + name);
  } else {
    ui::ShowMessage("Connection was not Successful!");
  }
}

void TTCConnectionSettings::btnAuthenticateClick() {
  // The values are saved first, so the login uses what was typed; a failed save stops before any
  // connection attempt.
  if (gAppServer == nullptr || !SaveValues()) return;
  if (gAppServer->Connect(true)) {
    ui::MessageDlg("You are logged in!", ui::PromptKind::Information, ui::Buttons::OK);
  } else {
    ui::MessageDlg("Login Failed!", ui::PromptKind::Error, ui::Buttons::OK);
  }
  // The rights are worked out again after the attempt, which also updates the group's
  // authenticated title.
  SetUpGui();
}

bool TTCConnectionSettings::SaveValues() {
  if (gAppServer == nullptr) return false;
  // A port that cannot be saved is named before anything is written; the boxes keep the typing.
  if (const std::string problem = ServerPortProblem(FromQ(ui->edtServerPort->text()));
      !problem.empty()) {
    ui::MessageDlg(problem, ui::PromptKind::Error, ui::Buttons::OK);
    // Focus goes back to the port box so the user can correct it.
    ui->edtServerPort->setFocus();
    return false;
  }
  // The warning does not stop the save.
  WarnOfUnconfiguredAddress();
  try {
    gAppServer->ConnectionInfoSave(*this);
  } catch (const std::exception& e) {
    ui::MessageDlg(std::string("The settings were not saved: ") + e.what(), ui::PromptKind::Error,
                   ui::Buttons::OK);
    return false;
  }
  return true;
}

void TTCConnectionSettings::WarnOfUnconfiguredAddress() {
  if (IsUnconfiguredServerAddress(Trim(FromQ(ui->edtServerIP->text()))))
    ui::MessageDlg(kUnconfiguredAddressMessage, ui::PromptKind::Warning, ui::Buttons::OK);
}

void TTCConnectionSettings::done(int pResult) {
  if (pResult == QDialog::Accepted) {
    // FSaved is reset first, so a save that fails leaves Saved() false.
    FSaved = false;
    bool saved = false;
    // saved starts false, so anything that keeps SaveValues from returning true leaves the dialog
    // open.
    RunUserAction([this, &saved] { saved = SaveValues(); });
    // Returning without calling the base keeps the dialog open with the typed values.
    if (!saved) return;
    FSaved = true;
  }
  // The log view is put away on every close, OK and Cancel alike.
  ShowLogView(false);
  QDialog::done(pResult);
}

bool TTCConnectionSettings::eventFilter(QObject* pWatched, QEvent* pEvent) {
  // Only a left-button release on the label opens the log view; the event is consumed.
  if (pWatched == ui->lblDebugTrace && pEvent->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(pEvent)->button() == Qt::LeftButton) {
    lblDebugTraceClick();
    return true;
  }
  return QDialog::eventFilter(pWatched, pEvent);
}

void TTCConnectionSettings::lblDebugTraceClick() {
  // Each block is a line of dashes, the facade's internal log, a line of tildes, the logger's
  // contents and a closing line of tildes.
  std::string block = "\n" + std::string(32, '-') + "\n";
  if (gAppServer != nullptr)
    for (const std::string& line : gAppServer->InternalLog()) block += line + "\n";
  block += std::string(32, '~') + "\n";
  if (gLog != nullptr) {
    std::string contents = gLog->Contents();
    std::erase(contents, '\r');  // CR LF lines: one line each in the memo
    block += contents;
  }
  block += std::string(32, '~') + "\n";
  QPlainTextEdit& memo = *ui->mmoInternalLog;
  // Each click appends another block at the end, and the view scrolls to it.
  memo.moveCursor(QTextCursor::End);
  memo.insertPlainText(ToQ(block));
  memo.moveCursor(QTextCursor::End);
  const QWidget& panel = *ui->rpnlMain;
  // The memo covers the main panel from (5, 5) out to the panel's right and bottom edges.
  memo.setGeometry(5, 5, panel.width() - 5, panel.height() - 5);
  ShowLogView(true);
}

void TTCConnectionSettings::btnCloseClick() { ShowLogView(false); }

// The log view and Close swap with OK, Cancel and the clipboard button; the other controls keep
// their visibility.
void TTCConnectionSettings::ShowLogView(bool pShow) {
  ui->mmoInternalLog->setVisible(pShow);
  // raise puts the memo above the settings it overlaps, since it is outside their layout.
  if (pShow) ui->mmoInternalLog->raise();
  ui->btnClose->setVisible(pShow);
  ui->btnOK->setVisible(!pShow);
  ui->btnCancel->setVisible(!pShow);
  ui->btnLoadClipboardSettings->setVisible(!pShow);
}

void TTCConnectionSettings::btnLoadClipboardSettingsClick() {
  std::string pasted;
  {
    // The paste window is scoped, so it is gone before any message below appears.
    TUIQRCodePaste paste;
    ui::ExecModal(paste);  // however it closes, its text counts
    pasted = paste.Text();
  }
  // The status picks the single outcome below; each case returns.
  const TEndPointCode code = CheckEndPointSettingsCode(pasted);
  switch (code.Status) {
    case TEndPointCodeStatus::ecsNotACode:
      // Text that is not a settings code is dropped without a message.
      return;
    case TEndPointCodeStatus::ecsInvalid:
      ui::MessageDlg(kUnreadableCodeMessage, ui::PromptKind::Error, ui::Buttons::OK);
      return;
    case TEndPointCodeStatus::ecsExpired:
      ui::MessageDlg("Settings from the clipboard are no longer valid.", ui::PromptKind::Error,
                     ui::Buttons::OK);
      return;
    case TEndPointCodeStatus::ecsValid:
      // Only the user, password, host and port boxes change; nothing is saved until OK.
      ui->edtKavexUser->setText(ToQ(code.User));
      ui->edtKavexPwd->setText(ToQ(code.Password));
      ui->edtServerIP->setText(ToQ(code.Host));
      ui->edtServerPort->setText(ToQ(code.Port));
      ui::MessageDlg("Settings updated!", ui::PromptKind::Information, ui::Buttons::OK);
      return;
  }
}

}  // namespace kavex
