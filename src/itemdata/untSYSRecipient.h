// Email recipients and their list as a state string.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "src/itemdata/TSYSObjectList.h"

namespace kavex {

// Ordinals 0 to 3 are Outlook's own recipient-type numbers; a number from another program is kept
// as its low byte.
enum TRecipientType : std::uint8_t { rtOriginator, rtTo, rtCC, rtBcc, rtNone };

class TSYSRecipient {
 public:
  TSYSRecipient() = default;
  TSYSRecipient(std::string aName, std::string aAddress, TRecipientType aRecipientType,
                std::int32_t aContactOID)
      : FName(std::move(aName)),
        FAddress(std::move(aAddress)),
        FRecipientType(aRecipientType),
        FContactOID(aContactOID) {}

  const std::string& Name() const { return FName; }
  void SetName(std::string aName) { FName = std::move(aName); }
  const std::string& Address() const { return FAddress; }
  void SetAddress(std::string aAddress) { FAddress = std::move(aAddress); }
  TRecipientType RecipientType() const { return FRecipientType; }
  void SetRecipientType(TRecipientType aRecipientType) { FRecipientType = aRecipientType; }
  // The server contact, 0 when there is none.
  std::int32_t ContactOID() const { return FContactOID; }
  void SetContactOID(std::int32_t aContactOID) { FContactOID = aContactOID; }

  std::string State() const;
  // Overwrites every field (absent names read as empty or 0). A value that does not convert
  // raises EConvertError and changes nothing.
  void SetState(std::string_view aState);

 private:
  std::string FName;
  std::string FAddress;
  TRecipientType FRecipientType = rtOriginator;
  std::int32_t FContactOID = 0;
};

class TSYSRecipients : public TSYSObjectList<TSYSRecipient> {
 public:
  using TSYSObjectList<TSYSRecipient>::Add;
  // The address is kept as given; the type becomes rtNone when the address is blank.
  int Add(std::string Name, std::string Address, TRecipientType RecipientType,
          std::int32_t ContactOID);
  // One recipient per semicolon-separated piece of pItems (empty pieces included), each with an
  // empty name, the trimmed address and contact OID 0; an empty pItems adds nothing.
  void AddAddresses(std::string_view pItems, TRecipientType pType);
  int CountForType(TRecipientType aRecipientType) const;
};

}  // namespace kavex
