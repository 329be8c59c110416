// Reading Outlook message files for the tests, from the tree of the build's compound-file reader.
#include "MsgFileReader.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "CompoundFileReader.h"

#include "platform/outlook/MsgNameId.h"
#include "platform/outlook/SchemaName.h"
#include "runtime/AnsiText.h"
#include "runtime/Utf16.h"

namespace kavex::platform::outlook::testing {

namespace {

// Reads four bytes little-endian, so bytes 78 56 34 12 give 0x12345678; with fewer than four bytes
// left it throws "truncated stream".
std::uint32_t u32(const std::string& bytes, std::size_t at) {
  if (at + 4 > bytes.size()) throw std::runtime_error("truncated stream");
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

std::uint16_t u16(const std::string& bytes, std::size_t at) {
  if (at + 2 > bytes.size()) throw std::runtime_error("truncated stream");
  return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                    (static_cast<unsigned char>(bytes[at + 1]) << 8));
}

// A missing stream throws when required; otherwise it yields an empty string, which cannot be told
// apart from an empty stream.
std::string readStream(const CompoundStorage& storage, const std::string& name,
                       bool required = true) {
  const auto found = storage.Streams.find(name);
  if (found == storage.Streams.end()) {
    if (required) throw std::runtime_error("missing stream " + name);
    return {};
  }
  return found->second;
}

// The tag is written as eight upper-case hex digits, so tag 0x0037001F gives
// "__substg1.0_0037001F".
std::string substg(std::uint32_t tag) {
  char name[32];
  std::snprintf(name, sizeof name, "__substg1.0_%08X", static_cast<unsigned>(tag));
  return name;
}

// These types keep their value in a separate stream instead of the 8 inline bytes, and so does any
// type with the 0x1000 bit set.
bool isVariable(std::uint16_t type) {
  return type == PT_UNICODE_TYPE || type == PT_STRING8_TYPE || type == PT_BINARY_TYPE ||
         (type & 0x1000) != 0;
}

// Entries follow a header of headerSize bytes (32 for the message, 8 for a recipient) and take 16
// bytes each, with the tag first and the value or size at offset 8.
MsgProperties readProperties(const CompoundStorage& storage, std::size_t headerSize,
                             std::vector<std::string>& sizeErrors, std::string* header) {
  const std::string stream = readStream(storage, "__properties_version1.0");
  if (stream.size() < headerSize || (stream.size() - headerSize) % 16 != 0) {
    throw std::runtime_error("malformed property stream");
  }
  if (header != nullptr) *header = stream.substr(0, headerSize);
  MsgProperties props;
  for (std::size_t at = headerSize; at < stream.size(); at += 16) {
    const std::uint32_t tag = u32(stream, at);
    const auto type = static_cast<std::uint16_t>(tag & 0xFFFF);
    if (!isVariable(type)) {
      props.Values[tag] = stream.substr(at + 8, 8);
      continue;
    }
    std::string value = readStream(storage, substg(tag));
    // The size field counts a terminator that the stream lacks: "Hi" in UTF-16 is a 4-byte stream,
    // so its size field must be 6. A mismatch is recorded instead of thrown, so one read reports
    // every bad entry.
    const std::uint32_t extra = type == PT_UNICODE_TYPE ? 2 : (type == PT_STRING8_TYPE ? 1 : 0);
    if (u32(stream, at + 8) != value.size() + extra) sizeErrors.push_back(substg(tag));
    props.Values[tag] = std::move(value);
  }
  return props;
}

std::string guidText(const std::string& bytes) {
  // The first three GUID fields are stored little-endian, so each one has its bytes reversed and
  // the last eight keep their order; bytes 01 02 03 04 05 06 07 08 start the text as
  // {04030201-0605-0807-.
  static constexpr int order[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
  std::string hex;
  for (int index : order) {
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02X",
                  static_cast<unsigned char>(bytes[static_cast<std::size_t>(index)]));
    hex += digits;
  }
  return "{" + hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" +
         hex.substr(16, 4) + "-" + hex.substr(20) + "}";
}

// Types not listed here give an empty Variant; the double case copies 8 bytes, the size a
// fixed-size entry holds.
Variant decodeValue(std::uint32_t tag, const std::string& raw) {
  switch (tag & 0xFFFF) {
    case PT_UNICODE_TYPE:
      return Variant(Utf16LEToUtf8(raw));
    case PT_STRING8_TYPE:
      return Variant(AnsiToUtf8(raw));
    case PT_LONG_TYPE:
      return Variant(static_cast<std::int32_t>(u32(raw, 0)));
    case PT_BOOLEAN_TYPE:
      return Variant(raw[0] != 0);
    case PT_DOUBLE_TYPE: {
      double value = 0;
      std::memcpy(&value, raw.data(), sizeof value);
      return Variant(value);
    }
    default:
      return Variant();
  }
}

}  // namespace

std::string MsgProperties::Text(std::uint16_t id) const {
  const std::uint32_t base = static_cast<std::uint32_t>(id) << 16;
  // When both string types are present, the UTF-16 one wins.
  if (auto found = Values.find(base | PT_UNICODE_TYPE); found != Values.end()) {
    return Utf16LEToUtf8(found->second);
  }
  if (auto found = Values.find(base | PT_STRING8_TYPE); found != Values.end()) {
    return AnsiToUtf8(found->second);
  }
  return {};
}

std::uint32_t MsgProperties::Long(std::uint16_t id) const {
  const auto found = Values.find((static_cast<std::uint32_t>(id) << 16) | PT_LONG_TYPE);
  // A stored 0 and an absent property both give 0.
  return found == Values.end() ? 0 : u32(found->second, 0);
}

bool MsgProperties::Has(std::uint16_t id) const {
  // Tags sort by id and then by type, so the first tag at or above id<<16 is the smallest one with
  // that id, if there is one; id 0x0037 may land on 0x0037001F.
  const auto found = Values.lower_bound(static_cast<std::uint32_t>(id) << 16);
  return found != Values.end() && (found->first >> 16) == id;
}

const MsgNamedValue* MsgFileContents::FindNamed(const std::string& name) const {
  // Linear, exact and case-sensitive search; the first match wins, and nullptr means no match.
  for (const MsgNamedValue& named : Named) {
    if (named.Name == name) return &named;
  }
  return nullptr;
}

MsgFileContents ReadMsgFile(const std::string& path) {
  const CompoundStorage root = ReadCompoundFile(path);
  MsgFileContents file;
  std::string header;
  file.Message = readProperties(root, 32, file.SizeErrors, &header);
  // The recipient count stored at offset 16 of the message header is kept apart from the recipient
  // storages actually found.
  file.HeaderRecipientCount = u32(header, 16);
  // Recipient storages are numbered from 0, and the loop stops at the first missing number, so
  // rows after a gap are never read.
  for (std::uint32_t row = 0;; ++row) {
    char name[40];
    std::snprintf(name, sizeof name, "__recip_version1.0_#%08X", static_cast<unsigned>(row));
    const auto recipient = root.Storages.find(name);
    if (recipient == root.Storages.end()) break;
    file.Recipients.push_back(readProperties(recipient->second, 8, file.SizeErrors, nullptr));
  }

  const auto nameIdFound = root.Storages.find("__nameid_version1.0");
  if (nameIdFound == root.Storages.end()) throw std::runtime_error("missing __nameid_version1.0");
  const CompoundStorage& nameId = nameIdFound->second;
  const std::string guids = readStream(nameId, substg(0x00020102));
  const std::string entries = readStream(nameId, substg(0x00030102));
  const std::string strings = readStream(nameId, substg(0x00040102));
  // Each entry is 8 bytes: a string offset, then a 16-bit word whose low bit marks a string name
  // and whose other bits hold the GUID index, then the property index. A trailing partial entry is
  // skipped.
  for (std::size_t at = 0; at + 8 <= entries.size(); at += 8) {
    const std::uint32_t offset = u32(entries, at);
    const std::uint16_t guidAndKind = u16(entries, at + 4);
    const std::uint16_t index = u16(entries, at + 6);
    if ((guidAndKind & 1) == 0) continue;  // a numeric name; the stand-in writes none
    MsgNamedValue named;
    const std::uint16_t guidIndex = guidAndKind >> 1;
    if (guidIndex == kGuidIndexPSMapi) {
      named.PropertySet = std::string(kPSMapi);
    } else if (guidIndex == kGuidIndexPublicStrings) {
      named.PropertySet = std::string(kPSPublicStrings);
    } else {
      // Other GUIDs come from the GUID stream, 16 bytes each, starting at index 3, so index 4
      // reads bytes 16 to 31.
      named.PropertySet = guidText(guids.substr(16u * (guidIndex - 3u), 16));
    }
    // Each name in the string stream is preceded by its 4-byte length in bytes; an offset past the
    // end of the stream throws.
    const std::uint32_t length = u32(strings, offset);
    const std::string utf16 = strings.substr(offset + 4, length);
    named.Name = Utf16LEToUtf8(utf16);
    // The property id is 0x8000 plus the index; if several tags share that id the last in tag
    // order wins, and with none Tag stays 0 and Value stays empty.
    const std::uint32_t id = 0x8000u + index;
    for (const auto& [tag, raw] : file.Message.Values) {
      if ((tag >> 16) == id) {
        named.Tag = tag;
        named.Value = decodeValue(tag, raw);
      }
    }
    const std::uint32_t crc = NameIdCrc(utf16);
    const std::string bucket = readStream(
        nameId, substg(((0x1000u + ((crc ^ guidAndKind) % 0x1F)) << 16) | PT_BINARY_TYPE), false);
    for (std::size_t b = 0; b + 8 <= bucket.size(); b += 8) {
      if (u32(bucket, b) == crc && u16(bucket, b + 4) == guidAndKind &&
          u16(bucket, b + 6) == index) {
        named.InLookup = true;
      }
    }
    file.Named.push_back(std::move(named));
  }
  return file;
}

}  // namespace kavex::platform::outlook::testing
