// Reading Outlook message files with libgsf for the tests.
#include "MsgFileReader.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-utils.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "platform/outlook/MsgNameId.h"
#include "platform/outlook/SchemaName.h"
#include "runtime/AnsiText.h"
#include "runtime/Utf16.h"

namespace kavex::platform::outlook::testing {

namespace {

struct Unref {
  void operator()(void* object) const { g_object_unref(object); }
};
using InfilePtr = std::unique_ptr<GsfInfile, Unref>;
using InputPtr = std::unique_ptr<GsfInput, Unref>;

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

std::string readStream(GsfInfile* storage, const std::string& name, bool required = true) {
  InputPtr input(gsf_infile_child_by_name(storage, name.c_str()));
  if (!input) {
    if (required) throw std::runtime_error("missing stream " + name);
    return {};
  }
  const auto size = static_cast<std::size_t>(gsf_input_size(input.get()));
  std::string bytes(size, '\0');
  if (size != 0 &&
      gsf_input_read(input.get(), size, reinterpret_cast<guint8*>(bytes.data())) == nullptr) {
    throw std::runtime_error("cannot read stream " + name);
  }
  return bytes;
}

std::string substg(std::uint32_t tag) {
  char name[32];
  std::snprintf(name, sizeof name, "__substg1.0_%08X", static_cast<unsigned>(tag));
  return name;
}

bool isVariable(std::uint16_t type) {
  return type == PT_UNICODE_TYPE || type == PT_STRING8_TYPE || type == PT_BINARY_TYPE ||
         (type & 0x1000) != 0;
}

MsgProperties readProperties(GsfInfile* storage, std::size_t headerSize,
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
    const std::uint32_t extra = type == PT_UNICODE_TYPE ? 2 : (type == PT_STRING8_TYPE ? 1 : 0);
    if (u32(stream, at + 8) != value.size() + extra) sizeErrors.push_back(substg(tag));
    props.Values[tag] = std::move(value);
  }
  return props;
}

std::string guidText(const std::string& bytes) {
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
  return found == Values.end() ? 0 : u32(found->second, 0);
}

bool MsgProperties::Has(std::uint16_t id) const {
  const auto found = Values.lower_bound(static_cast<std::uint32_t>(id) << 16);
  return found != Values.end() && (found->first >> 16) == id;
}

const MsgNamedValue* MsgFileContents::FindNamed(const std::string& name) const {
  for (const MsgNamedValue& named : Named) {
    if (named.Name == name) return &named;
  }
  return nullptr;
}

MsgFileContents ReadMsgFile(const std::string& path) {
  gsf_init();
  GError* error = nullptr;
  InputPtr source(gsf_input_stdio_new(path.c_str(), &error));
  if (!source) {
    const std::string reason = error != nullptr ? error->message : "cannot open";
    if (error != nullptr) g_error_free(error);
    throw std::runtime_error(path + ": " + reason);
  }
  InfilePtr root(gsf_infile_msole_new(source.get(), &error));
  if (!root) {
    const std::string reason = error != nullptr ? error->message : "not a compound file";
    if (error != nullptr) g_error_free(error);
    throw std::runtime_error(path + ": " + reason);
  }

  MsgFileContents file;
  std::string header;
  file.Message = readProperties(root.get(), 32, file.SizeErrors, &header);
  file.HeaderRecipientCount = u32(header, 16);
  for (std::uint32_t row = 0;; ++row) {
    char name[40];
    std::snprintf(name, sizeof name, "__recip_version1.0_#%08X", static_cast<unsigned>(row));
    InfilePtr recipient(GSF_INFILE(gsf_infile_child_by_name(root.get(), name)));
    if (!recipient) break;
    file.Recipients.push_back(readProperties(recipient.get(), 8, file.SizeErrors, nullptr));
  }

  InfilePtr nameId(GSF_INFILE(gsf_infile_child_by_name(root.get(), "__nameid_version1.0")));
  if (!nameId) throw std::runtime_error("missing __nameid_version1.0");
  const std::string guids = readStream(nameId.get(), substg(0x00020102));
  const std::string entries = readStream(nameId.get(), substg(0x00030102));
  const std::string strings = readStream(nameId.get(), substg(0x00040102));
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
      named.PropertySet = guidText(guids.substr(16u * (guidIndex - 3u), 16));
    }
    const std::uint32_t length = u32(strings, offset);
    const std::string utf16 = strings.substr(offset + 4, length);
    named.Name = Utf16LEToUtf8(utf16);
    const std::uint32_t id = 0x8000u + index;
    for (const auto& [tag, raw] : file.Message.Values) {
      if ((tag >> 16) == id) {
        named.Tag = tag;
        named.Value = decodeValue(tag, raw);
      }
    }
    const std::uint32_t crc = NameIdCrc(utf16);
    const std::string bucket = readStream(
        nameId.get(), substg(((0x1000u + ((crc ^ guidAndKind) % 0x1F)) << 16) | PT_BINARY_TYPE),
        false);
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
