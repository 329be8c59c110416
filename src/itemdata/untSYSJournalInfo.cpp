// State strings of journal parents and the operations on their list.
#include "src/itemdata/untSYSJournalInfo.h"

#include "src/itemdata/untSYSSettingManager.h"

namespace kavex {

// Each field is written under its newer name, with the parent type as its one-byte ordinal, so
// SetState reads it back by the same names.
std::string TSYSJournalInfo::State() const {
  TSYSSettingStorageList list;
  list.AddValue("ParentDescription", Variant(FParentDescription));
  list.AddValue("ParentOID", Variant(FParentOID));
  list.AddValue("ParentType", Variant(static_cast<std::uint8_t>(FParentType)));
  list.AddValue("ShouldSave", Variant(FShouldSave));
  return list.AsString();
}

// Parses into a throwaway list and works on local copies, so the object is written only after
// every read below has succeeded.
void TSYSJournalInfo::SetState(std::string_view aState) {
  TSYSSettingStorageList list;
  list.SetAsString(aState);
  std::string description = FParentDescription;
  bool shouldSave = FShouldSave;
  // ParentDescription is read after IDString, so when a string holds both the newer name wins.
  if (list.ValueExists("IDString")) description = list.ValueAsString("IDString");
  if (list.ValueExists("ParentDescription")) description = list.ValueAsString("ParentDescription");
  const std::int32_t parentOID = list.GetValues("ParentOID").AsInteger();
  const auto parentType = static_cast<TBOLinksType>(
      static_cast<std::uint8_t>(list.GetValues("ParentType").AsInteger()));
  // Same order rule: ShouldSave overrides Save, and with neither present the current flag is kept.
  if (list.ValueExists("Save")) shouldSave = list.GetValues("Save").AsBoolean();
  if (list.ValueExists("ShouldSave")) shouldSave = list.GetValues("ShouldSave").AsBoolean();
  // Every conversion has passed: only now is the parent changed.
  FParentDescription = std::move(description);
  FParentOID = parentOID;
  FParentType = parentType;
  FShouldSave = shouldSave;
}

int TSYSJournalInfoList::Add(std::int32_t AParentOID, TBOLinksType AParentType,
                             std::string ParentDescription, bool ShouldSave) {
  return Add(TSYSJournalInfo(AParentOID, AParentType, std::move(ParentDescription), ShouldSave));
}

// Same as the other overload, with the description moved to the front of the arguments.
int TSYSJournalInfoList::Add(std::string ParentDescription, std::int32_t AParentOID,
                             TBOLinksType AParentType, bool ShouldSave) {
  return Add(AParentOID, AParentType, std::move(ParentDescription), ShouldSave);
}

// Only entry 0 is checked for a contact. For example, [case 7, contact 3] gives case 7, because a
// contact anywhere but first is ignored.
void TSYSJournalInfoList::GetFirstContactOIDorCaseOID(std::int32_t& AOID,
                                                      TBOLinksType& AParentType) const {
  AOID = 0;
  if (Count() > 0 && GetItem(0).ParentType() == blContacts) {
    AOID = GetItem(0).ParentOID();
    AParentType = blContacts;
    return;
  }
  for (int i = 0; i < Count(); ++i) {
    if (GetItem(i).ParentType() == blCase) {
      AOID = GetItem(i).ParentOID();
      AParentType = blCase;
      return;
    }
  }
}

// Walks a down from the end and deletes it on the first earlier match; deleting at a leaves the
// indexes below it intact. For example, [A,B,A,A] loses positions 3 then 2, leaving [A,B].
void TSYSJournalInfoList::RemoveDuplicates() {
  for (int a = Count() - 1; a >= 1; --a) {
    for (int b = a - 1; b >= 0; --b) {
      if (GetItem(a).ParentType() == GetItem(b).ParentType() &&
          GetItem(a).ParentOID() == GetItem(b).ParentOID()) {
        Delete(a);
        break;
      }
    }
  }
}

int TSYSJournalInfoList::ShouldSaveCount() const {
  int count = 0;
  for (int i = 0; i < Count(); ++i) {
    if (GetItem(i).ShouldSave()) ++count;
  }
  return count;
}

}  // namespace kavex
