// A journal filed under demo case 1001 without data, as the send handler saves it.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/DateTime.h"
#include "src/itemdata/untSYSJournalInfo.h"
#include "src/server/contract/intJournalEntry.h"

namespace kavex::bench {

// Each getter returns a fixed answer, so every saved journal is alike: action 501, parent case
// 1001 as a case link.
class TCaseJournal final : public IJournalSavable {
 public:
  std::int32_t GetActionOID() override { return 501; }
  std::string GetParty() override { return "Acme Corporation"; }
  // A default Currency and no billing mean the journal carries no billable time.
  Currency GetTime() override { return {}; }
  bool GetBillTime() override { return false; }
  std::string GetNotes() override { return "bench"; }
  std::string GetData() override { return {}; }
  // Read on each call, so two calls can give different times.
  TDateTime GetJournalDateTime() override { return Now(); }
  std::int32_t GetParentOID() override { return 1001; }
  TBOLinksType GetParentLinkType() override { return blCase; }
  // Clears first so that a reused list ends with exactly one entry, matching GetParentOID and
  // GetParentLinkType.
  void GetParents(TSYSJournalInfoList& pParents) override {
    pParents.Clear();
    pParents.Add(1001, blCase, "ACME-0001", true);
  }
};

}  // namespace kavex::bench
