// The seeding of one sent email: mapping, seeding object, first To recipient.
#include "src/worldox/untSysWDSeeding.h"

#include "platform/outlook/OutlookEnums.h"
#include "platform/outlook/OutlookItem.h"
#include "platform/outlook/PropertyAccessor.h"
#include "platform/outlook/Recipients.h"
#include "platform/outlook/SchemaName.h"
#include "src/worldox/untSysWDComforEmail.h"

namespace kavex {

namespace {

constexpr std::uint32_t PR_SMTP_ADDRESS_A = 0x39FE001E;

}  // namespace

std::shared_ptr<IWorldoxEmailMethods> CreateWorldoxEmailMethods(bool pUseCom) {
  // true selects the COM interface, whose server is created through the registry on its first
  // SetMappings.
  if (pUseCom) return std::make_shared<TWDComEmailInterface>();
  return std::make_shared<TWDEmailInterface>();
}

void SendMailInfoToWorldox(std::string_view pMappingState, bool pUseCom, const TWDSeedCase* pCase,
                           std::string_view pPersonID, platform::outlook::MailItem& pMail) {
  // Passes CreateWorldoxEmailMethods as the factory.
  SendMailInfoToWorldox(pMappingState, pUseCom, pCase, pPersonID, pMail, CreateWorldoxEmailMethods);
}

void SendMailInfoToWorldox(std::string_view pMappingState, bool pUseCom, const TWDSeedCase* pCase,
                           std::string_view pPersonID, platform::outlook::MailItem& pMail,
                           const TWDSeedingFactory& pFactory) {
  TWorldoxMapping mapping;
  // A state holding a non-integer value raises here, before any seeding object exists.
  mapping.SetState(pMappingState);
  const std::shared_ptr<IWorldoxEmailMethods> seeding = pFactory(pUseCom);
  // Runs even when pCase is null, so the mapping is handed on, and with COM a server is created
  // and initialised, while no email is seeded.
  seeding->SetMappings(mapping);
  if (pCase == nullptr) return;
  const auto recipients = pMail.Recipients();
  const int count = recipients->Count();
  // The Recipients collection is indexed from 1 to Count.
  for (int i = 1; i <= count; ++i) {
    const auto recipient = recipients->Item(i);
    // Only To recipients count. The loop seeds the first one and stops, so an email with no To
    // recipient seeds nothing.
    if (recipient->Type() != platform::outlook::olTo) continue;
    const std::string name = recipient->Name();
    // The SMTP address is read through the recipient's property accessor, using the schema name
    // built from PR_SMTP_ADDRESS_A.
    const std::string address =
        recipient->PropertyAccessor()
            ->GetProperty(platform::outlook::ProptagSchemaName(PR_SMTP_ADDRESS_A))
            .ToText();
    // The case's client and matter codes and pPersonID go with the recipient, marked as rtTo.
    seeding->SeedWithInfo(name, address, rtTo, pCase->ClientCode, pCase->MatterCode, pPersonID);
    break;
  }
}

}  // namespace kavex
