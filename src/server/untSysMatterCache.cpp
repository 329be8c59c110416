// The case cache: entries made from the server's case records and the lookup by OID.
#include "src/server/untSysMatterCache.h"

#include "runtime/AnsiText.h"
#include "src/server/contract/AppServerLibrary_Intf.h"

namespace kavex {

namespace {

std::string ThroughAnsi(const std::string& text) { return AnsiToUtf8(Utf8ToAnsi(text)); }

}  // namespace

// The two OIDs are copied as they are; only the six texts go through the ANSI round trip.
TCachedCase::TCachedCase(const DTCase& pCase)
    : fName(ThroughAnsi(pCase.Name)),
      fClientCode(ThroughAnsi(pCase.ClientCode)),
      fNickname(ThroughAnsi(pCase.Nickname)),
      fClientOID(pCase.ClientOID),
      fDescription(ThroughAnsi(pCase.Description)),
      fOID(pCase.OID),
      fMatterCode(ThroughAnsi(pCase.MatterCode)),
      fClientName(ThroughAnsi(pCase.ClientName)) {}

// The entry lives on the heap under its unique_ptr, so the returned reference stays valid when
// later Adds grow the vector.
TCachedCase& TCachedCaseList::Add(std::unique_ptr<TCachedCase> pCase) {
  FItems.push_back(std::move(pCase));
  return *FItems.back();
}

// This is a linear scan, and with duplicate OIDs the earlier entry always wins.
TCachedCase* TCachedCaseList::FindCaseByOID(std::int32_t CaseOID) const {
  for (const auto& item : FItems) {
    if (item->OID() == CaseOID) return item.get();
  }
  return nullptr;
}

}  // namespace kavex
