// What the server holds of its journals, written for a person: the record, and the email data as
// stored and read back as the mail's message file.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>

namespace kavex::appserver {

class TAppServerStore;
class TBOEMailStore;

struct TJournalSelection {
  std::optional<std::int32_t> OID;  // this journal alone
  std::int32_t After = 0;           // otherwise every journal with a greater OID, oldest first
};

// Raises EServerError for a selected OID the store does not hold.
void WriteJournalReport(std::ostream& pOut, TAppServerStore& pStore,
                        const TBOEMailStore& pEMailStore, const TJournalSelection& pSelection);

}  // namespace kavex::appserver
