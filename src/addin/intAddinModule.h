// The running add-in module as the email read pane reaches it, without linking the module.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/outlook/OutlookFwd.h"

namespace kavex {

class TTimerObj;

class IAddinModule {
 public:
  // A fee, or a journal, for the mail from its timer; the new record's OID, 0 when none was made.
  virtual std::int32_t CreateFee(TTimerObj* pTimerObj,
                                 const std::shared_ptr<platform::outlook::MailItem>& pMail) = 0;
  virtual std::int32_t CreateJournalForIncomingEmail(
      TTimerObj* pTimerObj, const std::shared_ptr<platform::outlook::MailItem>& pMail) = 0;

 protected:
  ~IAddinModule() = default;
};

// The running module: set first thing in its start-up, cleared last thing in its finalisation;
// nullptr while none runs.
IAddinModule* RunningAddinModule();
void SetRunningAddinModule(IAddinModule* aModule);

}  // namespace kavex
