// A reader of Outlook message files for the tests: property streams, recipients and the named
// properties through the name-id mapping, written apart from the writer to check it.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/outlook/Variant.h"

namespace kavex::platform::outlook::testing {

struct MsgProperties {
  // Property tag to its bytes: the 8 value bytes of a fixed-size type, the stream of a
  // variable-size one.
  std::map<std::uint32_t, std::string> Values;
  // Text of a string property of either type (UTF-16LE or Windows-1252), "" when absent.
  std::string Text(std::uint16_t id) const;
  std::uint32_t Long(std::uint16_t id) const;  // 0 when absent
  bool Has(std::uint16_t id) const;
};

struct MsgNamedValue {
  std::string PropertySet;  // braced upper-case GUID
  std::string Name;
  std::uint32_t Tag = 0;
  Variant Value;
  bool InLookup = false;  // listed in its hash bucket stream as the mapping requires
};

struct MsgFileContents {
  MsgProperties Message;
  std::vector<MsgProperties> Recipients;
  std::vector<MsgNamedValue> Named;
  std::uint32_t HeaderRecipientCount = 0;
  // Entries whose size field does not match their stream (empty when the file is sound).
  std::vector<std::string> SizeErrors;

  const MsgNamedValue* FindNamed(const std::string& name) const;
};

// Raises std::runtime_error when the file is no compound file or lacks a required stream.
MsgFileContents ReadMsgFile(const std::string& path);

}  // namespace kavex::platform::outlook::testing
