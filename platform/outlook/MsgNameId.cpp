// Building the named-property mapping streams of an Outlook message file.
#include "platform/outlook/MsgNameId.h"

#include <array>
#include <cctype>
#include <cstdio>

#include "platform/outlook/OleError.h"
#include "platform/outlook/SchemaName.h"
#include "runtime/Utf16.h"

namespace kavex::platform::outlook {

namespace {

// Little-endian, low byte first.
void putU16(std::string& out, std::uint16_t value) {
  out.push_back(static_cast<char>(value & 0xFF));
  out.push_back(static_cast<char>(value >> 8));
}

void putU32(std::string& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>(value >> shift));
}

std::string streamName(std::uint32_t idAndType) {
  char name[32];
  std::snprintf(name, sizeof name, "__substg1.0_%08X", static_cast<unsigned>(idAndType));
  return name;
}

// Expects a hex digit, as GuidBytes ensures by filtering; 'a' and 'A' both give 10.
int hexValue(char c) {
  return std::isdigit(static_cast<unsigned char>(c)) != 0
             ? c - '0'
             : std::toupper(static_cast<unsigned char>(c)) - 'A' + 10;
}

}  // namespace

// Table-driven, bit-reflected CRC with the table built once on first call. It starts at 0 and has
// no final XOR, so empty input gives 0.
std::uint32_t NameIdCrc(std::string_view bytes) {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  std::uint32_t crc = 0;
  for (unsigned char b : bytes) crc = table[(crc ^ b) & 0xFF] ^ (crc >> 8);
  return crc;
}

// Counts every hex digit in the text and skips everything else, so braces and hyphens are
// optional. Exactly 32 digits are required.
std::string GuidBytes(std::string_view bracedGuid) {
  std::string digits;
  for (char c : bracedGuid) {
    if (std::isxdigit(static_cast<unsigned char>(c)) != 0) digits.push_back(c);
  }
  if (digits.size() != 32) {
    throw EOleException("Not a GUID: " + std::string(bracedGuid), hresult::InvalidArg);
  }
  std::array<std::uint8_t, 16> plain{};
  for (std::size_t i = 0; i < 16; ++i) {
    plain[i] =
        static_cast<std::uint8_t>(hexValue(digits[2 * i]) * 16 + hexValue(digits[2 * i + 1]));
  }
  // The first four bytes are reversed and so is each of the next two pairs, while the last eight
  // stay in order. "{01234567-89AB-CDEF-0123-456789ABCDEF}" gives 67 45 23 01 AB 89 EF CD 01 23 45
  // 67 89 AB CD EF.
  static constexpr int order[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
  std::string bytes;
  for (int index : order)
    bytes.push_back(static_cast<char>(plain[static_cast<std::size_t>(index)]));
  return bytes;
}

std::map<std::string, std::string> BuildNameIdStreams(const std::vector<NamedPropertyKey>& names) {
  std::string guids;
  std::vector<std::string> otherSets;
  std::string entries;
  std::string strings;
  std::map<std::uint16_t, std::string> lookup;
  // index is the property's position, the same n that gives it id 0x8000 + n in BuildMsgLayout.
  for (std::size_t index = 0; index < names.size(); ++index) {
    const NamedPropertyKey& key = names[index];
    std::uint16_t guidIndex = 0;
    if (key.PropertySet == kPSMapi) {
      guidIndex = kGuidIndexPSMapi;
    } else if (key.PropertySet == kPSPublicStrings) {
      guidIndex = kGuidIndexPublicStrings;
    } else {
      // Other property sets are numbered from 3 in order of first use, and each set's 16 bytes go
      // into the GUID stream only once.
      std::size_t position = 0;
      while (position < otherSets.size() && otherSets[position] != key.PropertySet) ++position;
      if (position == otherSets.size()) {
        otherSets.push_back(key.PropertySet);
        guids += GuidBytes(key.PropertySet);
      }
      guidIndex = static_cast<std::uint16_t>(3 + position);
    }
    // The low bit 1 marks a string name, with the set index above it.
    const std::uint16_t indexAndKind = static_cast<std::uint16_t>((guidIndex << 1) | 1);
    const std::string name = Utf8ToUtf16LE(key.Name);
    // Each entry is 8 bytes: the name's offset in the string stream, indexAndKind, then index.
    putU32(entries, static_cast<std::uint32_t>(strings.size()));
    putU16(entries, indexAndKind);
    putU16(entries, static_cast<std::uint16_t>(index));
    // Names are stored as a 4-byte byte length followed by UTF-16LE text, padded to a multiple of
    // 4. A one-character name takes 4 + 2 + 2 bytes.
    putU32(strings, static_cast<std::uint32_t>(name.size()));
    strings += name;
    while (strings.size() % 4 != 0) strings.push_back('\0');

    const std::uint32_t crc = NameIdCrc(name);
    // The bucket comes from the CRC of the UTF-16 name XOR indexAndKind, taken mod 0x1F, which
    // gives ids 0x1000 to 0x101E. Names that share a bucket are appended in order.
    const auto streamId = static_cast<std::uint16_t>(0x1000 + ((crc ^ indexAndKind) % 0x1F));
    std::string& bucket = lookup[streamId];
    putU32(bucket, crc);
    putU16(bucket, indexAndKind);
    putU16(bucket, static_cast<std::uint16_t>(index));
  }
  std::map<std::string, std::string> streams;
  // The three main streams are always present, empty when there are no names, while bucket streams
  // exist only when used.
  streams[streamName(0x00020102)] = guids;
  streams[streamName(0x00030102)] = entries;
  streams[streamName(0x00040102)] = strings;
  for (auto& [id, bytes] : lookup) {
    streams[streamName((static_cast<std::uint32_t>(id) << 16) | 0x0102)] = std::move(bytes);
  }
  return streams;
}

}  // namespace kavex::platform::outlook
