// The named-property mapping of an Outlook message file (storage "__nameid_version1.0").
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace kavex::platform::outlook {

// Property-set indexes of the mapping; sets other than these two are numbered from 3 in the GUID
// stream.
inline constexpr std::uint16_t kGuidIndexPSMapi = 1;
inline constexpr std::uint16_t kGuidIndexPublicStrings = 2;

// CRC-32 (reflected polynomial 0xEDB88320, initial value 0, no final XOR) of the bytes, as the
// mapping hashes string names (their UTF-16LE bytes).
std::uint32_t NameIdCrc(std::string_view bytes);

// The 16 bytes of a braced GUID text as MAPI stores a GUID (first three groups little-endian).
std::string GuidBytes(std::string_view bracedGuid);

struct NamedPropertyKey {
  std::string PropertySet;  // braced GUID
  std::string Name;
};

// The streams of the mapping for these string-named properties; property n (from 0) gets the
// property id 0x8000 + n. Keys are stream names ("__substg1.0_00020102", ...).
std::map<std::string, std::string> BuildNameIdStreams(const std::vector<NamedPropertyKey>& names);

}  // namespace kavex::platform::outlook
