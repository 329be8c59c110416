// Announcing a sent email's first To recipient to Worldox with the case's profile fields.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "src/worldox/untSysWDforEmail.h"

namespace kavex::platform::outlook {
class MailItem;
}

namespace kavex {

// The case an email is filed under, as far as Worldox needs it.
struct TWDSeedCase {
  std::string ClientCode;
  std::string MatterCode;
};

// Makes the seeding object: the COM form when pUseCom is set, else the API library form.
using TWDSeedingFactory = std::function<std::shared_ptr<IWorldoxEmailMethods>(bool pUseCom)>;
std::shared_ptr<IWorldoxEmailMethods> CreateWorldoxEmailMethods(bool pUseCom);

// Builds the mapping from the server's state string, hands it to the seeding object, and, when the
// case is known (pCase not null), seeds the mail's first To recipient by its SMTP address. Errors
// of the seeding object and of Outlook propagate.
void SendMailInfoToWorldox(std::string_view pMappingState, bool pUseCom, const TWDSeedCase* pCase,
                           std::string_view pPersonID, platform::outlook::MailItem& pMail);
void SendMailInfoToWorldox(std::string_view pMappingState, bool pUseCom, const TWDSeedCase* pCase,
                           std::string_view pPersonID, platform::outlook::MailItem& pMail,
                           const TWDSeedingFactory& pFactory);

}  // namespace kavex
