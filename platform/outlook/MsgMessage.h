// What an Outlook message file holds, as the .msg writer takes it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/outlook/Variant.h"

namespace kavex::platform::outlook {

// PR_MESSAGE_FLAGS bits.
inline constexpr std::uint32_t MSGFLAG_READ_BIT = 0x1;
inline constexpr std::uint32_t MSGFLAG_SUBMIT_BIT = 0x4;
inline constexpr std::uint32_t MSGFLAG_UNSENT_BIT = 0x8;

struct MsgRecipient {
  std::string Name;
  std::string Address;
  int Type = 1;  // OlMailRecipientType
};

// A named property in a property set (braced GUID) by its string name. Text, Integer, Double and
// Boolean values are written; empty and error values are left out.
struct MsgNamedProperty {
  std::string PropertySet;
  std::string Name;
  Variant Value;
};

struct MsgMessage {
  std::string MessageClass;
  std::string Subject;
  std::string Body;
  std::string HTMLBody;  // written as PR_HTML when not empty
  std::string SenderName;
  std::string SenderEmailAddress;
  std::vector<MsgRecipient> Recipients;
  // FILETIME values (100 ns since 1601-01-01 UTC); left out when not set.
  std::optional<std::uint64_t> ClientSubmitTime;
  std::optional<std::uint64_t> DeliveryTime;
  std::optional<std::uint64_t> CreationTime;
  std::optional<std::uint64_t> LastModificationTime;
  std::uint32_t MessageFlags = 0;
  std::vector<MsgNamedProperty> NamedProperties;
};

// The text of 8-bit files (olMSG) is Windows-1252; Unicode files (olMSGUnicode) hold UTF-16.
enum class MsgStrings { Ansi, Unicode };

}  // namespace kavex::platform::outlook
