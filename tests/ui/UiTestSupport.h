// Helpers of the dialog tests: one QApplication, controls found by their object names, presses
// and focus changes as a user makes them, and a stand-in server with a logged-in facade.
#pragma once

#include <QDialog>
#include <QWidget>
#include <memory>
#include <string>

#include "platform/ui/PromptService.h"
#include "server/filing/FilingFixture.h"
#include "ui/DialogControls.h"

class QAbstractButton;

namespace kavex::ui_test {

// The process's QApplication (offscreen under CTest), made on first use.
void EnsureApplication();

// Clicks the named button. OK when that closed the dialog accepted, Cancel when rejected, None
// while the dialog stays open.
platform::ui::ModalResult Press(QDialog& pDialog, const char* pButton);
// How the dialog stands now: OK or Cancel once closed, None while open.
platform::ui::ModalResult Outcome(QDialog& pDialog);

// A suite with its own kavex-appserver on a fresh demo firm; each test gets a facade logged in
// as jdoe and a scripted user.
class DialogTest : public filing_test::FilingTest {
 protected:
  static void StartServer(const std::string& pName);
  static void StopServer();
  static filing_test::TFilingServer& Server() { return *FServer; }

  void SetUp() override;
  void TearDown() override;

  std::unique_ptr<TAppServer> Facade;

 private:
  static inline filing_test::TFilingServer* FServer = nullptr;
};

}  // namespace kavex::ui_test
