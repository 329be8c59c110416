// State strings of recipients and the operations on their list.
#include "src/itemdata/untSYSRecipient.h"

#include "src/itemdata/untSYSSettingManager.h"

namespace kavex {

namespace {

// Every byte up to 32 counts, so space, tab and line breaks are trimmed, but bytes of 128 and
// above are kept.
bool IsSpaceOrControl(char c) { return static_cast<unsigned char>(c) <= 32; }

// Without leading and trailing spaces and control characters.
std::string_view Trim(std::string_view aText) {
  while (!aText.empty() && IsSpaceOrControl(aText.front())) aText.remove_prefix(1);
  while (!aText.empty() && IsSpaceOrControl(aText.back())) aText.remove_suffix(1);
  return aText;
}

}  // namespace

std::string TSYSRecipient::State() const {
  TSYSSettingStorageList list;
  list.AddValue("Name", Variant(FName));
  list.AddValue("Address", Variant(FAddress));
  list.AddValue("RecipientType", Variant(static_cast<std::uint8_t>(FRecipientType)));
  // The key carries an F prefix, and SetState reads the same spelling, so both must change
  // together.
  list.AddValue("FContactOID", Variant(FContactOID));
  return list.AsString();
}

// Both numbers are converted before any field is assigned, so a conversion failure leaves the
// recipient as it was.
void TSYSRecipient::SetState(std::string_view aState) {
  TSYSSettingStorageList list;
  list.SetAsString(aState);
  const auto recipientType = static_cast<TRecipientType>(
      static_cast<std::uint8_t>(list.GetValues("RecipientType").AsInteger()));
  const std::int32_t contactOID = list.GetValues("FContactOID").AsInteger();
  FName = list.ValueAsString("Name");
  FAddress = list.ValueAsString("Address");
  FRecipientType = recipientType;
  FContactOID = contactOID;
}

int TSYSRecipients::Add(std::string Name, std::string Address, TRecipientType RecipientType,
                        std::int32_t ContactOID) {
  // Trim only decides the type; an address of only spaces is stored untrimmed with rtNone.
  const TRecipientType type = Trim(Address).empty() ? rtNone : RecipientType;
  return Add(TSYSRecipient(std::move(Name), std::move(Address), type, ContactOID));
}

void TSYSRecipients::AddAddresses(std::string_view pItems, TRecipientType pType) {
  if (pItems.empty()) return;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = pItems.find(';', start);
    // On the last piece end is npos, so the length is huge and substr stops at the end of pItems.
    // For example, "a@x; ;b@y" adds a@x, an empty rtNone entry and b@y.
    const std::string_view piece = pItems.substr(start, end - start);
    Add(std::string(), std::string(Trim(piece)), pType, 0);
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
}

int TSYSRecipients::CountForType(TRecipientType aRecipientType) const {
  int count = 0;
  for (int i = 0; i < Count(); ++i) {
    if (GetItem(i).RecipientType() == aRecipientType) ++count;
  }
  return count;
}

}  // namespace kavex
