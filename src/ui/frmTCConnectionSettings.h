// TTCConnectionSettings: the modal "Settings" dialog of the ribbon: where the server is, how to
// log in, what a sent mail becomes and the debug trace; tests the connection, logs in at once,
// takes endpoint settings from a pasted code and shows the login log and the trace.
#pragma once

#include <QDialog>
#include <memory>
#include <string>

#include "src/server/contract/intConnectionInfo.h"

namespace Ui {
class TTCConnectionSettings;
}

namespace kavex {

class TAppServer;
class ILogInterface;

class TTCConnectionSettings final : public QDialog, public IConnectionInfoEditable {
  Q_OBJECT

 public:
  explicit TTCConnectionSettings(QWidget* parent = nullptr);
  ~TTCConnectionSettings() override;

  // The facade and the logger every Settings dialog works with; null leaves them out.
  static void SetAppServer(TAppServer* pAppServer);
  static void SetLog(ILogInterface* pLog);
  // The build's date and time (string resource 1001), shown after "Build Time: ".
  static void SetBuildTime(std::string pBuildTime);
  // Shows the stored settings modally; on a saved OK tells the user to restart.
  static void DoEdit();

  // IConnectionInfoEditable
  void SetValues(const RConnectionInfo& pValues) override;
  RConnectionInfo GetValues() override;

  // The switches, the login rights and the fee-or-journal choice as the facade stands.
  void SetUpGui();
  // Whether the last close with OK saved the values.
  bool Saved() const { return FSaved; }

  // OK saves first and stays open, with what was typed, when the values cannot be saved.
  void done(int pResult) override;

 protected:
  bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

 private:
  void tglTrustedAuthClick();
  void tglDebugTraceClick();
  void btnTestConnectionClick();
  void btnAuthenticateClick();
  void lblDebugTraceClick();
  void btnCloseClick();
  void btnLoadClipboardSettingsClick();
  // ConnectionInfoSave with the user told why not; true when saved.
  bool SaveValues();
  // The address that would leave the add-in unconfigured is named before it is tested or saved.
  void WarnOfUnconfiguredAddress();
  void ShowLogView(bool pShow);

  std::unique_ptr<Ui::TTCConnectionSettings> ui;
  bool FSaved = false;
};

}  // namespace kavex
