// The add-in module on the in-memory Outlook, filing against a real kavex-appserver: the settings
// pointed at it, mails composed as their compose pane leaves them, the Journal Entry dialog
// confirmed by the scripted user.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AddinModuleFixture.h"
#include "platform/outlook/Outlook.h"
#include "src/addin/untDOTimer.h"

namespace kavex::test {

// The temporary message files the controller left in the temporary folder.
std::vector<std::string> LeftoverMsgFiles();

class SentEmailFixture : public AddinModuleFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Settings pointing at the server on port, then the module connected at that level.
  void StartFilingAt(int port, bool wantFees = false, std::optional<int> level = std::nullopt);

  // A mail being composed, marked and timed as its compose pane leaves it.
  std::shared_ptr<platform::outlook::MailItem> ComposedMail(std::int32_t caseOID,
                                                            std::int32_t contactOID,
                                                            std::int32_t seconds);
  TTimerObj& TimerOf(const std::shared_ptr<platform::outlook::MailItem>& mail);

  // Presses OK in the Journal Entry dialog, keeping what it showed as the possible party.
  void ConfirmJournal(std::string* party = nullptr);
};

}  // namespace kavex::test
