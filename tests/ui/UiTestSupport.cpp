// The dialog tests' application, controls and server.
#include "ui/UiTestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFocusEvent>
#include <stdexcept>

#include "src/server/untAppServer.h"

namespace kavex::ui_test {

// Creates one QApplication for the process, with argc and argv kept static because Qt needs them
// to outlive the application. Outcome reads whether a dialog is still open or was accepted or
// rejected, and Press clicks a named button the way a user would before reporting that outcome.
// DialogTest shares one server per suite: StartServer must run before any SetUp, which reads its
// port.
void EnsureApplication() {
  static int argc = 1;
  static char name[] = "kavex_ui_test";
  static char* argv[] = {name, nullptr};
  // Never freed: widgets of a test may outlive the suite's fixtures.
  if (QApplication::instance() == nullptr) new QApplication(argc, argv);
}

platform::ui::ModalResult Outcome(QDialog& pDialog) {
  // While the dialog is shown, result() has not been settled yet.
  if (pDialog.isVisible()) return platform::ui::ModalResult::None;
  return pDialog.result() == QDialog::Accepted ? platform::ui::ModalResult::OK
                                               : platform::ui::ModalResult::Cancel;
}

platform::ui::ModalResult Press(QDialog& pDialog, const char* pButton) {
  QAbstractButton& button = Find<QAbstractButton>(pDialog, pButton);
  // Throws rather than clicking, so a test cannot press what a user could not reach.
  if (!button.isEnabled() || !button.isVisible())
    throw std::runtime_error(std::string(pButton) + " cannot be pressed now");
  button.click();
  return Outcome(pDialog);
}

void DialogTest::StartServer(const std::string& pName) {
  EnsureApplication();
  FServer = new filing_test::TFilingServer(pName);
}

void DialogTest::StopServer() {
  delete FServer;
  FServer = nullptr;
}

void DialogTest::SetUp() {
  FilingTest::SetUp();
  Facade = filing_test::MakeFacade("localhost", FServer->Port());
}

void DialogTest::TearDown() {
  // The facade goes first, before the base fixture tears down what it uses.
  Facade.reset();
  FilingTest::TearDown();
}

}  // namespace kavex::ui_test
