// Journal parents: the objects a journal entry is filed under, and their list as a state string.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "src/itemdata/TSYSObjectList.h"

namespace kavex {

// The ordinal is what a state string holds; a number from another program is kept as its low byte.
enum TBOLinksType : std::uint8_t {
  blContacts,
  blCase,
  blEvent,
  blCollection,
  blCollContacts,
  blCollCase,
  blCollEvent
};

class TSYSJournalInfo {
 public:
  TSYSJournalInfo() = default;
  TSYSJournalInfo(std::int32_t aParentOID, TBOLinksType aParentType, std::string aParentDescription,
                  bool aShouldSave)
      : FParentOID(aParentOID),
        FParentType(aParentType),
        FParentDescription(std::move(aParentDescription)),
        FShouldSave(aShouldSave) {}

  std::int32_t ParentOID() const { return FParentOID; }
  void SetParentOID(std::int32_t aParentOID) { FParentOID = aParentOID; }
  TBOLinksType ParentType() const { return FParentType; }
  void SetParentType(TBOLinksType aParentType) { FParentType = aParentType; }
  const std::string& ParentDescription() const { return FParentDescription; }
  void SetParentDescription(std::string aParentDescription) {
    FParentDescription = std::move(aParentDescription);
  }
  // A journal is created for this parent only when set.
  bool ShouldSave() const { return FShouldSave; }
  void SetShouldSave(bool aShouldSave) { FShouldSave = aShouldSave; }

  std::string State() const;
  // Reads the newer names over the older IDString and Save; a field whose names are all absent
  // keeps its value. A value that does not convert raises EConvertError and changes nothing.
  void SetState(std::string_view aState);

 private:
  std::int32_t FParentOID = 0;
  TBOLinksType FParentType = blContacts;
  std::string FParentDescription;
  bool FShouldSave = false;
};

class TSYSJournalInfoList : public TSYSObjectList<TSYSJournalInfo> {
 public:
  using TSYSObjectList<TSYSJournalInfo>::Add;
  int Add(std::int32_t AParentOID, TBOLinksType AParentType, std::string ParentDescription,
          bool ShouldSave);
  int Add(std::string ParentDescription, std::int32_t AParentOID, TBOLinksType AParentType,
          bool ShouldSave);

  // AOID := the first entry's OID when that entry is a contact, else the first case's OID (and
  // AParentType the kind found); AOID := 0 and AParentType untouched when neither applies.
  void GetFirstContactOIDorCaseOID(std::int32_t& AOID, TBOLinksType& AParentType) const;
  // Keeps the earliest of every group with the same type and OID, in list order.
  void RemoveDuplicates();
  int ShouldSaveCount() const;
};

}  // namespace kavex
